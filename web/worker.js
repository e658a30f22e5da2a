// The page's worker: moves the fields' texts into the engine and its result back, and wipes
// the key and the texts it copied. It runs one command at a time.
"use strict";

let engine = null;

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The text's UTF-8 in the engine's memory: [address, bytes], or [0, 0] without memory.
function put(text) {
  const room = text.length * 3 + 1;
  const at = engine._malloc(room);
  if (!at) {
    return [0, 0];
  }
  return [at, encoder.encodeInto(text, engine.HEAPU8.subarray(at, at + room)).written];
}

function take(at, length) {
  return decoder.decode(engine.HEAPU8.subarray(at, at + length));
}

// Decrypt is given the other field too: the engine looks there for a block pasted into the
// wrong field when its own is empty.
function run({ op, text, other, key, simple, english }) {
  engine._tw_language(english ? 1 : 0);
  const [textAt, textBytes] = put(text);
  const [otherAt, otherBytes] = put(op === "encrypt" ? "" : other);
  const [keyAt, keyBytes] = put(key);
  let result = 0;
  try {
    if (textAt && otherAt && keyAt) {
      result = op === "encrypt"
        ? engine._tw_encrypt(textAt, textBytes, keyAt, keyBytes, simple ? 1 : 0)
        : engine._tw_decrypt(textAt, textBytes, otherAt, otherBytes, keyAt, keyBytes);
    }
  } finally {
    for (const [at, bytes] of [[textAt, textBytes], [otherAt, otherBytes], [keyAt, keyBytes]]) {
      if (at) {
        engine._tw_wipe(at, bytes);
        engine._free(at);
      }
    }
  }
  if (!result) {
    return { kind: 0, field: "", message: null, next: "", moved: false };
  }
  try {
    // The words in both languages, so that the page can say them again in the other one.
    const said = (language) => ({
      message: take(engine._tw_message_in(result, language), engine._tw_message_in_length(result, language)),
      next: take(engine._tw_next_in(result, language), engine._tw_next_in_length(result, language)),
    });
    return {
      kind: engine._tw_kind(result),
      field: take(engine._tw_field(result), engine._tw_field_length(result)),
      message: take(engine._tw_message(result), engine._tw_message_length(result)),
      next: take(engine._tw_next(result), engine._tw_next_length(result)),
      words: { de: said(0), en: said(1) },
      mendKey: engine._tw_mend_key(result) === 1,
      moved: engine._tw_moved(result) === 1,
    };
  } finally {
    engine._tw_free(result);
  }
}

self.onmessage = async ({ data }) => {
  if (data.type === "start") {
    engine = await TarnwortEngine({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(data.module, imports).then((instance) => receive(instance));
        return {};
      },
      onDeriving() {
        self.postMessage({ type: "deriving" });
      },
    });
    // The key field's refusal in both languages, for the page to say at once.
    const keyLineBreak = {};
    for (const [language, english] of [["de", 0], ["en", 1]]) {
      engine._tw_language(english);
      keyLineBreak[language] =
        take(engine._tw_key_line_break(), engine._tw_key_line_break_length());
    }
    self.postMessage({ type: "ready", keyLineBreak });
  } else if (data.type === "run") {
    let answer;
    try {
      answer = run(data);
    } catch (failure) {
      answer = { kind: 0, field: "", message: null };
    }
    self.postMessage({ type: "result", ...answer });
  }
};
