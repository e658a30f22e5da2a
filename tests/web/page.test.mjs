// The offline page in headless Chromium: opened from disk and served over HTTP, against
// tarnwort-cli, with its refusals, its busy state, keyboard use and an accessibility scan; and
// the rows of the fronts' table (tests/data/fronts.json) marked for the browser, which must give
// the answers that its engine gives natively beside the window and tarnwort-cli.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { createRequire } from "node:module";
import { command, fill, idle, launch, openPage, pageFile } from "./browser.mjs";

const cli = process.env.TARNWORT_CLI ?? path.resolve("../../build/cli/tarnwort-cli");
const key = "Gärtnerei am Fluss";
// Umlauts, € and „…“ and two kinds of line end: what the page shows is the text with LF.
const text = "Grüße aus Köln – „Straße“ für 5 €\r\nZweite Zeile\nDritte Zeile";
const shownText = text.replaceAll("\r\n", "\n");

const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tarnwort-page-test-"));
fs.writeFileSync(path.join(dir, "key"), key);
const runCli = (args, input) =>
  execFileSync(cli, [...args, "--key-file", path.join(dir, "key")], { input, timeout: 20000 })
    .toString();

// The OpenPGP armor checksum, to make a block whose checksum is right but whose contents lie.
function crc24(bytes) {
  let crc = 0xb704ce;
  for (const b of bytes) {
    crc ^= b << 16;
    for (let i = 0; i < 8; ++i) {
      crc = (crc << 1) & 0x1ffffff;
      if (crc & 0x1000000) crc ^= 0x1864cfb;
    }
  }
  return crc & 0xffffff;
}
function reblock(block, change) {
  const lines = block.trim().split("\n");
  const bytes = Buffer.from(lines.slice(1, -2).join(""), "base64");
  change(bytes);
  const body = bytes.toString("base64").match(/.{1,64}/g).join("\n");
  const sum = Buffer.from([crc24(bytes) >> 16, (crc24(bytes) >> 8) & 255, crc24(bytes) & 255]);
  return [lines[0], body, "=" + sum.toString("base64"), lines.at(-1)].join("\n") + "\n";
}

let browser;
let page;
before(async () => {
  browser = await launch();
  page = await openPage(browser);
});
after(async () => {
  await browser?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

describe("from disk", () => {
  test("starts ready, in German, with nothing in the fields", async () => {
    const state = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      busy: document.body.getAttribute("aria-busy"),
      disabled: [...document.querySelectorAll("button")].some((b) => b.disabled),
      meldung: document.getElementById("meldung-text").textContent,
    }));
    assert.deepEqual(state, { lang: "de", busy: "false", disabled: false,
                              meldung: "Bereit. Der Schlüssel bleibt auf diesem Gerät." });
    assert.equal(await page.evaluate(() => document.body.dataset.engine), "simd");
  });

  for (const [name, args] of [["sealed", []], ["simple", ["--unsealed"]]]) {
    test(`a ${name} block made by tarnwort-cli decrypts to its text, also quoted in a mail with CR LF`,
         async () => {
      const block = runCli(["encrypt", ...args], text);
      const quoted = "Hallo,\r\n\r\n" + block.split("\n").map((l) => "> " + l).join("\r\n");
      const result = await command(page, "entschluesseln",
                                   { eingabe: "", ausgabe: quoted, schluessel: key });
      assert.equal(result.eingabe, shownText);
      assert.equal(result.ausgabe, quoted.replaceAll("\r\n", "\n"));  // as a textarea holds it
      // A simple block is named as unchecked: whoever can edit the text can swap one in.
      assert.equal(result.meldung, name === "sealed"
        ? "Entschlüsselt: versiegelter Textblock, unverändert."
        : "Entschlüsselt. Einfacher Textblock: nicht geschützt und nicht auf Veränderung geprüft.");
    });

    test(`a ${name} block made in the page opens in tarnwort-cli`, async () => {
      const result = await command(page, "verschluesseln",
                                   { eingabe: text, ausgabe: "", schluessel: key,
                                     einfach: name === "simple" });
      assert.match(result.ausgabe,
                   name === "sealed" ? /^-----BEGIN TARNWORT VERSIEGELT-----\n/ : /^-----BEGIN TARNWORT-----\n/);
      assert.equal(runCli(["decrypt"], result.ausgabe), text.replaceAll("\r\n", "\n"));
    });
  }

  test("the cipher text as the window shows and copies it decrypts", async () => {
    const shown = runCli(["encrypt", "--shown"], text);
    const result = await command(page, "entschluesseln",
                                 { eingabe: "", ausgabe: shown, schluessel: key });
    assert.equal(result.eingabe, shownText);
    // Nothing checked a text without a block: the page says so, as a warning, with what to do.
    assert.match(result.meldung, /^Entschlüsselt\. Kein Textblock gefunden: /);
    const shownAs = await page.evaluate(() => ({
      warning: document.getElementById("meldung").classList.contains("warnung"),
      next: document.getElementById("weiter").textContent,
    }));
    assert.ok(shownAs.warning);
    assert.match(shownAs.next, /^Ist das Ergebnis unleserlich/);
  });

  const sealed = runCli(["encrypt"], "Geheim");
  const simple = runCli(["encrypt", "--unsealed"], "Geheim");
  const refusals = [
    ["an empty key", "verschluesseln", { eingabe: "Text", schluessel: "" },
     "Bitte einen Schlüssel eingeben."],
    ["a character outside Windows-1252", "verschluesseln", { eingabe: "Zeile\nmit ☃", schluessel: key },
     "Das Zeichen „☃“ in Zeile 2, Spalte 5 gibt es im Zeichensatz Windows-1252 nicht."],
    ["a wrong key", "entschluesseln", { ausgabe: sealed, schluessel: "falsch" },
     "Der Schlüssel passt nicht, oder der Textblock wurde verändert."],
    ["a changed byte under a right checksum", "entschluesseln",
     { ausgabe: reblock(sealed, (b) => { b[60] ^= 1; }), schluessel: key },
     "Der Schlüssel passt nicht, oder der Textblock wurde verändert."],
    ["hostile costs", "entschluesseln",
     { ausgabe: reblock(sealed, (b) => b.writeUInt32LE(1 << 30, 8)), schluessel: key },
     "Dieser Textblock stammt aus einer neueren Version von Tarnwort oder ist beschädigt."],
  ];
  for (const [name, button, fields, message] of refusals) {
    test(`${name} is refused with its message, and no field changes`, async () => {
      const before = { eingabe: "links bleibt", ausgabe: "rechts bleibt", ...fields };
      const result = await command(page, button, before);
      assert.equal(result.meldung, message);
      assert.equal(result.eingabe, before.eingabe);
      assert.equal(result.ausgabe, before.ausgabe);
    });
  }

  test("a bad checksum is refused with the block reader's message", async () => {
    const broken = simple.replace(/^=(.)/m, (_, c) => "=" + (c === "A" ? "B" : "A"));
    const result = await command(page, "entschluesseln", { eingabe: "bleibt", ausgabe: broken,
                                                           schluessel: key });
    assert.match(result.meldung, /Prüfsumme/);
    assert.equal(result.eingabe, "bleibt");
  });

  test("while the key is derived the page is busy and says so, its buttons disabled",
       async () => {
    await page.evaluate((sealed, key) => {
      document.getElementById("ausgabe").value = sealed;
      document.getElementById("schluessel").value = key;
      document.getElementById("entschluesseln").click();
    }, sealed, key);
    const during = await page.waitForFunction(() => {
      const m = document.getElementById("meldung-text").textContent;
      return m === "Schlüssel wird abgeleitet …" && {
        busy: document.body.getAttribute("aria-busy"),
        disabled: [...document.querySelectorAll("#verschluesseln, #entschluesseln, #einfuegen, #datei-waehlen")]
          .every((b) => b.disabled),
      };
    }, { timeout: 10000 }).then((handle) => handle.jsonValue());
    assert.deepEqual(during, { busy: "true", disabled: true });
    await idle(page);
    assert.equal(await page.$eval("#eingabe", (e) => e.value), "Geheim");
  });

  test("works from the keyboard: the key shown on demand, a button pressed with Enter",
       async () => {
    await page.evaluate(() => {
      document.getElementById("eingabe").value = "Tastatur";
      document.getElementById("schluessel").value = "";
      document.getElementById("einfach").checked = true;
      document.getElementById("ausgabe").focus();
    });
    const order = [];
    while (order.at(-1) !== "verschluesseln" && order.length < 12) {
      await page.keyboard.press("Tab");
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    // The buttons for the last result come between, where there is one.
    const fields = ["schluessel", "anzeigen", "entschluesseln", "eingabe", "einfach", "verschluesseln"];
    assert.deepEqual(order.filter((id) => fields.includes(id)), fields);
    await page.focus("#schluessel");
    await page.keyboard.type(key);
    await page.keyboard.press("Tab");
    await page.keyboard.press(" ");
    assert.equal(await page.$eval("#schluessel", (e) => e.type), "text");
    await page.focus("#verschluesseln");
    await page.keyboard.press("Enter");
    await idle(page);
    assert.equal(runCli(["decrypt"], await page.$eval("#ausgabe", (e) => e.value)), "Tastatur");
  });

  test("finds no serious or critical accessibility fault (axe-core)", async () => {
    const axe = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
    // The page's policy allows no script it does not hold, so axe comes in through the
    // debugging protocol, as an extension's script would.
    await page.evaluate(fs.readFileSync(axe, "utf8"));
    const found = await page.evaluate(async () => {
      const result = await globalThis.axe.run(document);
      return result.violations.filter((v) => ["serious", "critical"].includes(v.impact))
        .map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(", ")}`);
    });
    assert.deepEqual(found, []);
  });

  test("its policy runs no script that the file does not hold", async () => {
    const ran = await page.evaluate(() => new Promise((resolve) => {
      const script = document.createElement("script");
      script.textContent = "window.injected = true;";
      document.body.append(script);
      setTimeout(() => resolve(window.injected === true));
    }));
    assert.equal(ran, false);
    page.errors = page.errors.filter((e) => !/Content Security Policy/.test(e));
  });

  test("asked for nothing outside file:, blob: and data:, and no script failed", () => {
    assert.ok(page.seen.length > 0, "the recorder hears requests");
    assert.deepEqual(page.outside, []);
    assert.deepEqual(page.errors, []);
  });
});

test("served over HTTP from 127.0.0.1, the same file works unchanged", async () => {
  const server = http.createServer((request, response) => {
    response.writeHead(request.url === "/tarnwort.html" ? 200 : 404,
                       { "Content-Type": "text/html; charset=utf-8" });
    response.end(request.url === "/tarnwort.html" ? fs.readFileSync(pageFile) : "");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  try {
    const served = await openPage(browser, `http://127.0.0.1:${server.address().port}/tarnwort.html`);
    const block = runCli(["encrypt", "--unsealed"], text);
    const result = await command(served, "entschluesseln", { ausgabe: block, schluessel: key });
    assert.equal(result.eingabe, shownText);
    assert.deepEqual(served.outside, []);
    assert.deepEqual(served.errors, []);
    await served.close();
  } finally {
    server.close();
  }
});

test("after every kind of command its worker is ended, and the engine's memory with it",
     async () => {
  const watched = await openPage(browser, undefined, { watchWorkers: true });
  const cases = [
    ["verschluesseln", { eingabe: text, schluessel: key, einfach: true }],
    ["verschluesseln", { eingabe: text, schluessel: key, einfach: false }],
    ["entschluesseln", { ausgabe: runCli(["encrypt", "--shown"], text), schluessel: key }],
    ["entschluesseln", { ausgabe: runCli(["encrypt", "--unsealed"], text), schluessel: key }],
    ["entschluesseln", { ausgabe: runCli(["encrypt"], text), schluessel: key }],
    ["entschluesseln", { ausgabe: runCli(["encrypt"], text), schluessel: "falsch" }],
    ["entschluesseln", { eingabe: "", ausgabe: "" }],
  ];
  for (const [button, fields] of cases) {
    await command(watched, button, fields);
    const workers = await watched.evaluate(() => window.watchedWorkers);
    const ran = workers.filter((w) => w.ran);
    assert.ok(ran.length > 0);
    assert.deepEqual(ran.filter((w) => !w.ended), [], `${button} ${JSON.stringify(Object.keys(fields))}`);
  }
  assert.deepEqual(watched.errors, []);
  await watched.close();
});

test("without WebAssembly's SIMD lanes the portable engine opens and seals the same blocks",
     async () => {
  const portable = await openPage(browser, undefined, { withoutSimd: true });
  assert.equal(await portable.evaluate(() => document.body.dataset.engine), "portable");
  const opened = await command(portable, "entschluesseln",
                               { ausgabe: runCli(["encrypt"], text), schluessel: key });
  assert.equal(opened.eingabe, shownText);
  const sealed = await command(portable, "verschluesseln", { eingabe: text, schluessel: key });
  assert.equal(runCli(["decrypt"], sealed.ausgabe), text.replaceAll("\r\n", "\n"));
  assert.deepEqual(portable.errors, []);
  await portable.close();
});

// The fronts' table.
const table = JSON.parse(fs.readFileSync(new URL("../data/fronts.json", import.meta.url)));
const expand = (text) => text
  .replace(/^\{file:([\w.-]+)\}$/, (whole, name) =>
    fs.readFileSync(new URL(`../data/received/${name}`, import.meta.url), "utf8"))
  .replace(/\{(\w+)\}/g, (whole, name) => table.blocks[name] ?? whole);

const read = (page) => page.evaluate(() => ({
  eingabe: document.getElementById("eingabe").value,
  ausgabe: document.getElementById("ausgabe").value,
  meldung: document.getElementById("meldung-text").textContent,
}));

// The key as the user copies and pastes it, through the browser's clipboard with the keys; an
// <input> keeps what the page lets through. Tells whether the page refused the paste.
async function pasteKey(page, key) {
  if (key === "") {
    // Nothing to copy: the field is emptied, as a user does.
    await page.evaluate(() => { document.getElementById("schluessel").value = ""; });
    return false;
  }
  const ctrl = async (letter) => {
    await page.keyboard.down("Control");
    await page.keyboard.press(letter);
    await page.keyboard.up("Control");
  };
  await page.evaluate((key) => {
    const copied = document.createElement("textarea");
    copied.id = "kopie";
    copied.value = key;
    document.body.append(copied);
    copied.select();
  }, key);
  await ctrl("c");
  await page.evaluate(() => {
    document.getElementById("kopie").remove();
    document.getElementById("meldung-text").textContent = "";
    const field = document.getElementById("schluessel");
    field.value = "";
    field.focus();
  });
  await ctrl("v");
  return page.evaluate(() => document.getElementById("meldung-text").textContent !== "");
}

describe("the fronts' table in the page", () => {
  for (const row of table.rows.filter((r) => r.browser)) {
    test(row.name, async () => {
      const e = row.page;
      const before = { eingabe: expand(row.eingabe), ausgabe: expand(row.ausgabe) };
      await fill(page, { ...before, einfach: row.command === "encrypt" });
      if (await pasteKey(page, row.key ?? table.key)) {
        // The paste itself was refused: nothing to press.
        const state = await read(page);
        assert.ok(state.meldung.includes(e.refused), state.meldung);
        assert.deepEqual({ eingabe: state.eingabe, ausgabe: state.ausgabe }, before);
        return;
      }
      const button = row.command === "decrypt" ? "entschluesseln" : "verschluesseln";
      let result = await command(page, button);
      if (e.refused !== undefined || e.unchanged !== undefined) {
        assert.ok(result.meldung.includes(e.refused ?? e.unchanged), result.meldung);
        assert.deepEqual({ eingabe: result.eingabe, ausgabe: result.ausgabe }, before);
        return;
      }
      if (e.note !== undefined) {
        assert.ok(result.meldung.includes(e.note), result.meldung);
      }
      if (e.block !== undefined) {
        assert.match(result.ausgabe, /^-----BEGIN TARNWORT VERSIEGELT-----\n/);
        return;
      }
      if (row.command !== "decrypt") {
        result = await command(page, "entschluesseln", { eingabe: "" });
      }
      assert.equal(result.eingabe, e.opensTo, result.meldung);
      if (e.moved) {
        assert.equal(result.ausgabe, before.eingabe);
      }
      await idle(page);
    });
  }
});
