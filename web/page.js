// The page: the fields and buttons, and a worker that runs the engine so that the page never
// freezes. Every rule and every message but the page's own state comes from the engine.
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const eingabe = $("eingabe");
  const ausgabe = $("ausgabe");
  const schluessel = $("schluessel");
  const meldung = $("meldung");
  const buttons = [$("verschluesseln"), $("entschluesseln")];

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
  let keyLineBreak = null;  // the engine's message for a key pasted with a line break

  // The engine's kinds of result: refused, and nothing done (the fields stay as they are).
  const kRefused = 0;
  const kNothing = 4;

  function say(text, failed) {
    meldung.textContent = text;
    meldung.classList.toggle("fehler", Boolean(failed));
  }

  function setBusy(busy) {
    document.body.setAttribute("aria-busy", busy ? "true" : "false");
    for (const button of buttons) {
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
          say("Schlüssel wird abgeleitet …");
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

  async function command(encrypting) {
    if (running) {
      return;
    }
    running = true;
    setBusy(true);
    say(encrypting ? "Wird verschlüsselt …" : "Wird entschlüsselt …");
    let worker = null;
    let result = { kind: 0, field: "", message: null };
    try {
      worker = await ready;
      result = await runInWorker(worker, {
        type: "run",
        op: encrypting ? "encrypt" : "decrypt",
        text: encrypting ? eingabe.value : ausgabe.value,
        other: encrypting ? "" : eingabe.value,
        key: schluessel.value,
        simple: $("einfach").checked,
      });
    } catch (failure) {
      // The engine did not load; the message below says so.
    }
    if (result.kind !== kRefused && result.kind !== kNothing) {
      (encrypting ? ausgabe : eingabe).value = result.field;
    }
    say(result.message ?? "Die Seite konnte das nicht ausführen. Bitte die Seite neu laden.",
        result.kind === kRefused);
    // A worker that derived a key or failed is ended, and its memory with it.
    if (worker && (result.derived || result.message === null)) {
      worker.terminate();
      startWorker();
    }
    running = false;
    setBusy(false);
  }

  buttons[0].addEventListener("click", () => command(true));
  buttons[1].addEventListener("click", () => command(false));
  // The key field holds one line: a pasted line break would be dropped, and another key made
  // of the rest, which the other fronts would not open. The paste is refused instead.
  schluessel.addEventListener("paste", (event) => {
    const pasted = event.clipboardData ? event.clipboardData.getData("text/plain") : "";
    if (/[\r\n]/.test(pasted) && keyLineBreak) {
      event.preventDefault();
      say(keyLineBreak, true);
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

  startWorker().then(() => {
    say("Bereit. Der Schlüssel bleibt auf diesem Gerät.");
    setBusy(false);
  }, () => {
    say("Diese Seite braucht einen Browser mit WebAssembly und Web Workern.", true);
    document.body.setAttribute("aria-busy", "false");
  });
})();
