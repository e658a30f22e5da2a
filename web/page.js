// The page: the fields and buttons, and a worker that runs the engine so that the page never
// freezes. Every rule and every message of a command comes from the engine; the page's own
// words (labels, help, the state of the page) are here, in German and English.
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const eingabe = $("eingabe");
  const ausgabe = $("ausgabe");
  const schluessel = $("schluessel");
  const meldung = $("meldung");
  const buttons = [$("verschluesseln"), $("entschluesseln")];
  // While a command runs, nothing else changes the fields.
  const busyButtons = [...buttons, $("einfuegen"), $("datei-waehlen")];

  // The most that a field takes (in characters): laying out more takes the browser longer than
  // about a second. A larger file that is opened is held beside the field, and a larger plain
  // text is saved as a file. The largest file that the page opens at all:
  const kFieldLimit = 1 << 20;
  const kFileLimit = 64 * 1024 * 1024;
  // Sizes in the page's language ("2,0 MiB" on the German page).
  const mib = (characters) => new Intl.NumberFormat(language, {
    minimumFractionDigits: 1, maximumFractionDigits: 1,
  }).format(characters / 1048576);

  // The page's own words, from the catalogue that words every message (put into the page by
  // its build); a word with parts that vary is a function of them.
  const fill = (pattern, parts) => {
    let i = 0;
    return pattern.replace(/\{\}/g, () => String(parts[i++] ?? ""));
  };
  const words = {};
  for (const [lang, all] of Object.entries(JSON.parse($("tw-words").textContent))) {
    words[lang] = {};
    for (const [name, pattern] of Object.entries(all)) {
      words[lang][name] = pattern.includes("{}")
        ? (parts) => fill(pattern, Array.isArray(parts) ? parts : [parts])
        : pattern;
    }
  }
  // The texts of the page's elements, by their data-t names; the German stands in the page.
  const english = {
    zweck: "Open an encrypted text and answer it encrypted.",
    oeffnenTitel: "1. Open the text you received",
    oeffnenHilfe: "You need the text and the key from the sender. Paste the text or open the " +
                  "file, enter the key, then “Decrypt”.",
    ausgabeLabel: "Encrypted text",
    ausgabePlatzhalter: "Paste the text block you received here",
    einfuegen: "Paste",
    dateiWaehlen: "Open file",
    schluesselLabel: "Key",
    anzeigen: "show",
    entschluesseln: "Decrypt",
    rueckgaengig: "Undo",
    kopieren: "Copy result",
    speichern: "Save as file",
    teilen: "Share",
    antwortenTitel: "2. Read and answer",
    eingabeLabel: "Plain text",
    eingabePlatzhalter: "The decrypted text appears here. Write your answer here too.",
    eingabeHinweis: "Encrypt the answer with the same key and send the text block back.",
    einfach: "Simple text block (does not protect)",
    verschluesseln: "Encrypt",
    hilfeTitel: "Help",
    hilfeVersiegelt: "A sealed text block (“BEGIN TARNWORT VERSIEGELT”) is protected: it " +
                     "cannot be read without the key, and any change to it is detected.",
    hilfeEinfach: "A simple text block (“BEGIN TARNWORT”) and a bare cipher text only keep " +
                  "casual readers out.",
    hilfeSchluessel: "Send the key separately from the text, for example by phone.",
    hilfeGeraet: "Everything happens on this device: the page loads nothing and sends nothing.",
    hilfeTasten: "Keyboard: Ctrl+Enter in a field runs its command; a file can also be dragged " +
                 "onto the page.",
    fusszeile: "Everything happens on this device; nothing goes to the network.",
  };
  const german = {};
  for (const element of document.querySelectorAll("[data-t]")) {
    german[element.dataset.t] = element.textContent.replace(/\s+/g, " ").trim();
  }
  for (const element of document.querySelectorAll("[data-t-placeholder]")) {
    german[element.dataset.tPlaceholder] = element.placeholder;
  }

  // The language chosen last time (kept where the browser keeps storage for a local file, else
  // in the address as #en or #de), else the browser's.
  const kept = () => {
    const fromAddress = /^#(de|en)$/.exec(location.hash)?.[1];
    if (fromAddress) {
      return fromAddress;
    }
    try {
      return localStorage.getItem("tarnwort-sprache");
    } catch {
      return null;
    }
  };
  let language = kept() ?? ((navigator.languages?.[0] ?? navigator.language ?? "de")
    .toLowerCase().startsWith("de") ? "de" : "en");
  function keepLanguage() {
    try {
      localStorage.setItem("tarnwort-sprache", language);
      if (/^#(de|en)$/.test(location.hash)) {
        history.replaceState(null, "", location.pathname + location.search + "#" + language);
      }
    } catch {
      history.replaceState(null, "", location.pathname + location.search + "#" + language);
    }
  }
  const t = () => words[language];
  // The last message, said again in the other language: the page's own (by its words) or a
  // command's (in both languages, from the engine).
  let lastSaid = null;

  function showLanguage() {
    const texts = language === "de" ? german : english;
    document.documentElement.lang = language;
    document.title = t().title;
    for (const element of document.querySelectorAll("[data-t]")) {
      element.textContent = texts[element.dataset.t];
    }
    for (const element of document.querySelectorAll("[data-t-placeholder]")) {
      element.placeholder = texts[element.dataset.tPlaceholder];
    }
    const switcher = $("sprache");
    switcher.textContent = t().sprache;
    switcher.lang = language === "de" ? "en" : "de";
    if (lastSaid?.own) {
      say(lastSaid.own(), { ...lastSaid, own: lastSaid.own });
    } else if (lastSaid?.both) {
      const { message, next } = lastSaid.both[language];
      say(message, { ...lastSaid, next: lastSaid.nextOwn ? lastSaid.nextOwn() : next });
      offerUndo();
    }
    if (held) {
      $("gehalten").textContent = t().held([held.name, mib(held.text.length)]);
    }
  }

  // A message in #meldung: a refusal is an alert, marked by a sign and its frame as well as by
  // colour, with what to do next.
  // A warning is a result that the user should look at before trusting it.
  function say(text, { failed = false, warned = false, next = "", own = null, both = null,
                       nextOwn = null } = {}) {
    lastSaid = own || both ? { own, both, failed, warned, nextOwn } : null;
    meldung.setAttribute("role", failed ? "alert" : "status");
    meldung.classList.toggle("fehler", failed);
    meldung.classList.toggle("warnung", warned && !failed);
    $("meldung-zeichen").textContent = failed || warned ? "⚠" : "";
    $("meldung-text").textContent = text;
    $("weiter").textContent = next;
    $("rueckgaengig").hidden = true;
  }
  // One of the page's own messages, by its name (and what it names).
  const sayOwn = (name, { failed = false, arg } = {}) => {
    const words = () => (typeof t()[name] === "function" ? t()[name](arg) : t()[name]);
    say(words(), { failed, own: words });
    if (failed) {
      messageIntoView();
    }
  };

  // The message on the screen, also where the on-screen keyboard covers the lower part of it.
  function messageIntoView() {
    const viewport = window.visualViewport;
    const height = viewport?.height ?? window.innerHeight;
    const r = meldung.getBoundingClientRect();
    const top = viewport?.offsetTop ?? 0;
    if (r.top < top + 4 || r.bottom > top + height - 4) {
      window.scrollBy(0, r.top - top - Math.max(8, (height - r.height) / 3));
    }
  }

  // The fields grow with their text, up to the screen's height (on a phone the letter is read
  // in the page, not in a small box), and never below their least height.
  function fit(field) {
    const most = Math.max(160, (window.visualViewport?.height ?? window.innerHeight) - 24);
    field.style.height = "auto";
    field.style.height = Math.min(field.scrollHeight + 2, most) + "px";
  }
  const fitFields = () => {
    fit(eingabe);
    fit(ausgabe);
  };
  for (const field of [eingabe, ausgabe]) {
    field.addEventListener("input", () => fit(field));
  }
  window.addEventListener("resize", fitFields);

  // A field's text replaced by the page; what the user had put there can be brought back.
  let undo = null;
  function replace(field, text) {
    if (field.value !== "" && field.value !== text) {
      undo = { field, text: field.value };
    }
    field.value = text;
    fit(field);
  }
  function offerUndo() {
    if (undo) {
      $("rueckgaengig").hidden = false;
      // What the result's message says to do comes first.
      if ($("weiter").textContent === "") {
        $("weiter").textContent = t().undoOffer;
      }
    }
  }
  $("rueckgaengig").addEventListener("click", () => {
    if (undo) {
      undo.field.value = undo.text;
      fit(undo.field);
      undo.field.focus();
      undo = null;
      sayOwn("restored");
    }
  });

  // The result of the last command: the field it went into, and whether it is a block; or a
  // plain text too large for its field, which only a file takes.
  let result = null;
  function showResultActions() {
    $("kopieren").hidden = !result || Boolean(result.plain);
    const block = Boolean(result?.block);
    $("speichern").hidden = !block && !result?.plain;
    $("teilen").hidden = !block || typeof navigator.share !== "function";
  }

  // A received file too large for its field, held beside it: decrypt reads it instead.
  let held = null;
  function hold(text, name) {
    held = text === null ? null : { text, name };
    $("gehalten").hidden = held === null;
    if (held) {
      undo = null;
      replace(ausgabe, "");
      $("gehalten").textContent = t().held([name, mib(text.length)]);
    }
  }
  ausgabe.addEventListener("input", () => hold(null));

  // The engine in SIMD lanes where the browser has them, else the portable one: its compiled
  // wasm, and its worker's script.
  const engineOf = (build) => WebAssembly.compile(
    Uint8Array.from(atob($("tw-wasm-" + build).textContent.trim()), (c) => c.charCodeAt(0)))
    .then((module) => ({
      build,
      module,
      url: URL.createObjectURL(new Blob([$("tw-worker-" + build).textContent],
                                        { type: "text/javascript" })),
    }));
  const compiled = engineOf("simd").catch(() => engineOf("portable"));

  let ready = null;  // a promise of a worker whose engine has loaded
  let running = false;
  let keyLineBreak = null;  // the engine's message for a key pasted with a line break, by language

  // The engine's kinds of result: refused, and nothing done (the fields stay as they are).
  const kRefused = 0;
  const kRaw = 1;
  const kNothing = 4;

  function setBusy(busy) {
    document.body.setAttribute("aria-busy", busy ? "true" : "false");
    for (const button of busyButtons) {
      button.disabled = busy;
    }
  }

  // A fresh worker; its memory (256 MiB after a sealed block) goes with it when it ends.
  function startWorker() {
    ready = compiled.then(({ build, module, url }) => new Promise((resolve, reject) => {
      document.body.dataset.engine = build;
      const worker = new Worker(url);
      worker.onmessage = ({ data }) => {
        if (data.type === "ready") {
          worker.onmessage = null;
          keyLineBreak = data.keyLineBreak;
          resolve(worker);
        }
      };
      worker.onerror = (event) => {
        event.preventDefault();
        reject(new Error("engine"));
      };
      worker.postMessage({ type: "start", module });
    }));
    return ready;
  }

  function runInWorker(worker, request) {
    return new Promise((resolve) => {
      let derived = false;
      worker.onmessage = ({ data }) => {
        if (data.type === "deriving") {
          derived = true;
          sayOwn("deriving");
        } else if (data.type === "result") {
          resolve({ ...data, derived });
        }
      };
      worker.onerror = (event) => {
        event.preventDefault();
        resolve({ kind: 0, field: "", message: null, derived });
      };
      worker.postMessage(request);
    });
  }

  // The result in view and focused, on every screen: the field's top and the message with it.
  function bringIntoView(field) {
    field.focus({ preventScroll: true });
    field.setSelectionRange(0, 0);
    field.scrollTop = 0;
    field.scrollIntoView({ block: "nearest" });
    const top = field.getBoundingClientRect().top;
    if (top < 0 || top > window.innerHeight * 0.6) {
      window.scrollBy(0, top - 8);
    }
  }

  async function command(encrypting) {
    if (running) {
      return;
    }
    running = true;
    setBusy(true);
    result = null;
    showResultActions();
    sayOwn(encrypting ? "encrypting" : "decrypting");
    let worker = null;
    let answer = { kind: 0, field: "", message: null, next: "", moved: false };
    const before = { eingabe: eingabe.value, ausgabe: ausgabe.value };
    try {
      worker = await ready;
      answer = await runInWorker(worker, {
        type: "run",
        op: encrypting ? "encrypt" : "decrypt",
        text: encrypting ? before.eingabe : held?.text ?? before.ausgabe,
        other: encrypting ? "" : before.eingabe,
        key: schluessel.value,
        simple: $("einfach").checked,
        english: language === "en",
      });
    } catch (failure) {
      // The engine did not load; the message below says so.
    }
    const done = answer.kind !== kRefused && answer.kind !== kNothing;
    if (answer.message === null) {
      sayOwn("failedRun", { failed: true });
    } else {
      // A text without a block was decrypted, and nothing checked it.
      const warned = !encrypting && answer.kind === kRaw;
      const both = answer.words ?? null;
      say(both?.[language].message ?? answer.message,
          { failed: answer.kind === kRefused, warned, next: both?.[language].next ?? answer.next,
            both });
    }
    if (!done) {
      // The field to mend focused (the key after a wrong or missing key), and the message
      // beside it in view.
      const mend = answer.mendKey ? schluessel : encrypting ? eingabe : ausgabe;
      mend.focus({ preventScroll: true });
      messageIntoView();
    }
    if (done) {
      const destination = encrypting ? ausgabe : eingabe;
      undo = null;
      if (!encrypting && answer.field.length > kFieldLimit) {
        // Too large to be laid out in its field: saved as a file instead, on the user's word.
        result = { plain: answer.field };
        showResultActions();
        const size = answer.field.length;
        const nextOwn = () => t().plainTooLarge(mib(size));
        say(answer.words?.[language].message ?? answer.message,
            { next: nextOwn(), both: answer.words ?? null, nextOwn });
        $("speichern").focus();
      } else {
        if (answer.moved) {
          // The block was in the plain text's field; it goes where received texts stand.
          ausgabe.value = before.eingabe;
          eingabe.value = answer.field;
          fitFields();
        } else {
          replace(destination, answer.field);
        }
        result = { field: destination, block: encrypting };
        showResultActions();
        offerUndo();
        bringIntoView(destination);
        if (lastSaid?.warned) {
          // A result to look at before trusting it: its warning stays on the screen above it.
          window.scrollBy(0, meldung.getBoundingClientRect().top - 8);
        }
      }
    }
    // The worker is ended after every command, and its memory with it: whatever copy of the
    // key or a text a buffer of the engine still held goes too. The module is compiled once;
    // the next worker only instantiates it.
    if (worker) {
      worker.terminate();
      startWorker();
    }
    running = false;
    setBusy(false);
  }

  // Copying through the clipboard's interface, else through a selection and the copy command.
  async function copy(text) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch {
      const copied = document.createElement("textarea");
      copied.value = text;
      copied.className = "unsichtbar";
      document.body.append(copied);
      copied.select();
      const ok = document.execCommand("copy");
      copied.remove();
      return ok;
    }
  }
  $("kopieren").addEventListener("click", async () => {
    if (!result) {
      return;
    }
    const block = result.block;
    if (await copy(result.field.value)) {
      sayOwn(block ? "copiedBlock" : "copiedPlain");
    } else {
      sayOwn("copyFailed", { failed: true });
    }
    showResultActions();
  });
  $("speichern").addEventListener("click", () => {
    const plain = result?.plain;
    const name = plain ? t().fileNamePlain : t().fileName;
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([plain ?? ausgabe.value], { type: "text/plain" }));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    sayOwn(plain ? "savedPlain" : "saved", { arg: name });
    showResultActions();
  });
  $("teilen").addEventListener("click", async () => {
    try {
      await navigator.share({ text: ausgabe.value });
      sayOwn("shared");
    } catch {
      // The user closed the share sheet.
    }
    showResultActions();
  });

  // A browser's field keeps no lone CR: it turns each into a line break, and the page says so.
  const holdsLoneCr = (text) => /\r(?!\n)/.test(text);
  // Received texts: pasted from the clipboard, or a file opened or dropped.
  const receive = (text, name, arg) => {
    undo = null;
    hold(null);
    if (text.length > kFieldLimit && name === "opened") {
      hold(text, arg);
    } else if (text.length > kFieldLimit) {
      sayOwn("pasteTooLarge", { failed: true });
      return;
    } else {
      replace(ausgabe, text);
    }
    if (!held && holdsLoneCr(text)) {
      const words = () => (typeof t()[name] === "function" ? t()[name](arg) : t()[name]) + " " +
                          t().loneCr;
      say(words(), { own: words });
    } else {
      sayOwn(name, { arg });
    }
    offerUndo();
    schluessel.focus();
  };
  // A paste that would make a field larger than it takes is refused, and the file way offered.
  for (const field of [eingabe, ausgabe]) {
    field.addEventListener("paste", (event) => {
      const pasted = event.clipboardData?.getData("text/plain") ?? "";
      if (field.value.length + pasted.length > kFieldLimit) {
        event.preventDefault();
        sayOwn("pasteTooLarge", { failed: true });
      } else if (holdsLoneCr(pasted)) {
        sayOwn("loneCr");
      }
    });
  }
  if (typeof navigator.clipboard?.readText === "function") {
    $("einfuegen").hidden = false;
    $("einfuegen").addEventListener("click", async () => {
      try {
        receive(await navigator.clipboard.readText(), "pasted");
      } catch {
        sayOwn("pasteFailed", { failed: true });
      }
    });
  }
  async function openFile(file) {
    if (file.size > kFileLimit) {
      sayOwn("tooLarge", { failed: true, arg: file.name });
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch {
      sayOwn("unreadable", { failed: true, arg: file.name });
      return;
    }
    // Text is UTF-8, or else Windows-1252 as the window's own files; a NUL is no text's.
    if (bytes.includes(0)) {
      sayOwn("notText", { failed: true, arg: file.name });
      return;
    }
    let text;
    try {
      text = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    } catch {
      text = new TextDecoder("windows-1252").decode(bytes);
    }
    receive(text, "opened", file.name);
  }
  $("datei-waehlen").addEventListener("click", () => $("datei").click());
  $("datei").addEventListener("change", (event) => {
    const [file] = event.target.files;
    event.target.value = "";
    if (file) {
      openFile(file);
    }
  });
  const carriesFile = (event) => [...(event.dataTransfer?.types ?? [])].includes("Files");
  document.addEventListener("dragover", (event) => {
    if (carriesFile(event)) {
      event.preventDefault();
      document.body.classList.add("ziehen");
    }
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("ziehen"));
  document.addEventListener("drop", (event) => {
    document.body.classList.remove("ziehen");
    if (carriesFile(event)) {
      event.preventDefault();
      const [file] = event.dataTransfer.files;
      if (file) {
        openFile(file);
      }
    }
  });

  buttons[0].addEventListener("click", () => command(true));
  buttons[1].addEventListener("click", () => command(false));
  // The key field holds one line: a pasted line break would be dropped, and another key made
  // of the rest, which the other fronts would not open. The paste is refused instead.
  schluessel.addEventListener("paste", (event) => {
    const pasted = event.clipboardData ? event.clipboardData.getData("text/plain") : "";
    if (/[\r\n]/.test(pasted) && keyLineBreak) {
      event.preventDefault();
      say(keyLineBreak[language], { failed: true, own: () => keyLineBreak[language] });
      messageIntoView();
    }
  });
  schluessel.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      event.preventDefault();
      command(false);
    }
  });
  $("anzeigen").addEventListener("change", (event) => {
    schluessel.type = event.target.checked ? "text" : "password";
  });
  // Ctrl+Enter in a field runs the command that reads it.
  for (const [field, encrypting] of [[eingabe, true], [ausgabe, false]]) {
    field.addEventListener("keydown", (event) => {
      if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
        event.preventDefault();
        command(encrypting);
      }
    });
  }
  $("sprache").addEventListener("click", () => {
    language = language === "de" ? "en" : "de";
    keepLanguage();
    showLanguage();
  });

  showLanguage();
  sayOwn("loading");
  startWorker().then(() => {
    sayOwn("ready");
    setBusy(false);
  }, () => {
    sayOwn("noEngine", { failed: true });
    document.body.setAttribute("aria-busy", "false");
  });
})();
