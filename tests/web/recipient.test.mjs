// The page as the recipient of a text meets it: on a phone (390×844, touch) and on a PC
// (1280×800), in German and English, light and dark. A block opens from either field, from a
// file and from the clipboard's copy; nothing is lost by the wrong button; the result is in view
// and can be copied; a refusal is an alert that says what to do.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { createRequire } from "node:module";
import { browserName, command, fill, idle, launch, openPage, pageUrl, withScheme } from "./browser.mjs";

const cli = process.env.TARNWORT_CLI ?? path.resolve("../../build/cli/tarnwort-cli");
const key = "Gärtnerei am Fluss";
const letter = "Liebe Anna,\n\ndas Treffen ist am Donnerstag um 18 Uhr, im Café „Zur Brücke“.\n" +
               "Bring bitte die Unterlagen mit.\n".repeat(30) + "Grüße\nJonas";
const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tarnwort-recipient-test-"));
fs.writeFileSync(path.join(dir, "key"), key);
const block = execFileSync(cli, ["encrypt", "--key-file", path.join(dir, "key")],
                           { input: letter }).toString();
const simple = execFileSync(cli, ["encrypt", "--unsealed", "--key-file", path.join(dir, "key")],
                            { input: letter }).toString();

const screens = [
  { name: "phone", width: 390, height: 844, touch: true },
  { name: "PC", width: 1280, height: 800, touch: false },
];

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

async function open(screen, language = "de") {
  const page = await openPage(browser, undefined, { language });
  await page.setViewport({ width: screen.width, height: screen.height, hasTouch: screen.touch,
                           isMobile: screen.touch });
  return page;
}

// Presses a button as the screen's user does: a tap on the phone, a click on the PC.
async function press(page, screen, id) {
  await (screen.touch ? page.tap("#" + id) : page.click("#" + id));
  await idle(page);
}

const state = (page) => page.evaluate(() => {
  const field = document.getElementById("eingabe").getBoundingClientRect();
  return {
    eingabe: document.getElementById("eingabe").value,
    ausgabe: document.getElementById("ausgabe").value,
    meldung: document.getElementById("meldung-text").textContent,
    focused: document.activeElement.id,
    // The result field's top line is on the screen.
    inView: field.top >= 0 && field.top + 40 <= window.innerHeight,
  };
});

// Until the page has said the message (copying ends after the click).
const said = (page, message) => page.waitForFunction(
  (message) => document.getElementById("meldung-text").textContent === message,
  { timeout: 10000 }, message);

// What the clipboard holds, pasted into a field of the page's own with the keys.
async function clipboardText(page) {
  await page.evaluate(() => {
    const field = document.createElement("textarea");
    field.id = "ablage";
    document.body.append(field);
    field.focus();
  });
  await page.keyboard.down("Control");
  await page.keyboard.press("v");
  await page.keyboard.up("Control");
  return page.evaluate(() => {
    const field = document.getElementById("ablage");
    field.remove();
    return field.value;
  });
}

for (const screen of screens) {
  describe(`the recipient on a ${screen.name}`, () => {
    let page;
    before(async () => {
      page = await open(screen);
    });
    after(() => page.close());

    for (const field of ["ausgabe", "eingabe"]) {
      test(`a block pasted into ${field} opens, and the other button loses nothing`, async () => {
        const filled = { eingabe: "", ausgabe: "", [field]: block };
        await fill(page, { ...filled, schluessel: key });
        await page.evaluate(() => window.scrollTo(0, 0));
        await press(page, screen, "verschluesseln");
        const untouched = await state(page);
        assert.deepEqual({ eingabe: untouched.eingabe, ausgabe: untouched.ausgabe }, filled);
        assert.match(untouched.meldung, field === "eingabe" ? /Zum Öffnen „Entschlüsseln“/
                                                            : /Nichts zu verschlüsseln/);
        await page.evaluate(() => window.scrollTo(0, 0));
        await press(page, screen, "entschluesseln");
        const opened = await state(page);
        assert.equal(opened.eingabe, letter);
        assert.equal(opened.ausgabe, block);  // the block stays, where received texts stand
        assert.equal(opened.focused, "eingabe");
        assert.ok(opened.inView, "the plain text is on the screen");
      });
    }

    test("a block given as a file through #datei opens; a file that is not text is refused",
         async () => {
      await fill(page, { eingabe: "", ausgabe: "", schluessel: key });
      fs.writeFileSync(path.join(dir, "brief.txt"), "Hallo,\r\n\r\n" + simple);
      fs.writeFileSync(path.join(dir, "bild.png"), Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 0, 1]));
      const input = await page.$("#datei");
      await input.uploadFile(path.join(dir, "bild.png"));
      await said(page, "Die Datei „bild.png“ ist keine Textdatei; nichts wurde geändert.");
      assert.equal((await state(page)).ausgabe, "");
      await input.uploadFile(path.join(dir, "brief.txt"));
      await said(page, "Die Datei „brief.txt“ ist geöffnet. Jetzt den Schlüssel eingeben und " +
                       "„Entschlüsseln“ wählen.");
      assert.equal((await state(page)).focused, "schluessel");
      await press(page, screen, "entschluesseln");
      assert.equal((await state(page)).eingabe, letter);
    });

    test("#kopieren puts exactly the result on the clipboard: the plain text, then the block",
         async () => {
      await fill(page, { eingabe: "", ausgabe: block, schluessel: key });
      await press(page, screen, "entschluesseln");
      await press(page, screen, "kopieren");
      await said(page, "Der entschlüsselte Text ist in der Zwischenablage.");
      assert.equal(await clipboardText(page), letter);
      await fill(page, { eingabe: "Antwort: ja", einfach: true });
      await press(page, screen, "verschluesseln");
      await press(page, screen, "kopieren");
      await said(page, "Der Textblock ist in der Zwischenablage: ihn jetzt in die Antwort " +
                       "einfügen. Den Schlüssel nicht dazuschreiben.");
      const copied = await clipboardText(page);
      assert.match(copied, /^-----BEGIN TARNWORT-----\n/);
      assert.equal(copied, await page.$eval("#ausgabe", (e) => e.value));
      assert.equal(execFileSync(cli, ["decrypt", "--key-file", path.join(dir, "key")],
                                { input: copied }).toString(), "Antwort: ja");
    });

    test("a result that overwrites a text can be taken back", async () => {
      await fill(page, { eingabe: "mein Entwurf", ausgabe: simple, schluessel: key });
      await press(page, screen, "entschluesseln");
      assert.equal((await state(page)).eingabe, letter);
      await press(page, screen, "rueckgaengig");
      assert.equal((await state(page)).eingabe, "mein Entwurf");
    });

    test("a wrong key is an alert that says what to do", async () => {
      await fill(page, { eingabe: "bleibt", ausgabe: block, schluessel: "falsch" });
      await press(page, screen, "entschluesseln");
      const alert = await page.evaluate(() => {
        const alert = document.querySelector("[role=alert]");
        return alert && { text: alert.textContent.replace(/\s+/g, " ").trim(),
                          sign: document.getElementById("meldung-zeichen").textContent };
      });
      assert.ok(alert, "an element with role=alert");
      assert.match(alert.text, /Der Schlüssel passt nicht, oder der Textblock wurde verändert\. Den Schlüssel genau prüfen/);
      assert.equal(alert.sign, "⚠");
      assert.equal((await state(page)).eingabe, "bleibt");
    });
  });
}

describe("texts too large for a field", () => {
  let page;
  before(async () => {
    page = await open(screens[0]);
  });
  after(() => page.close());

  test("a large file is held beside the field, and its plain text is saved as a file",
       async () => {
    const large = "Eine lange Zeile mit Umlauten: Grüße aus Köln.\n".repeat(32000);  // 1.5 MiB
    fs.writeFileSync(path.join(dir, "gross.txt"),
                     execFileSync(cli, ["encrypt", "--unsealed", "--key-file", path.join(dir, "key")],
                                  { input: large, maxBuffer: 1 << 26 }));
    await fill(page, { eingabe: "", ausgabe: "", schluessel: key });
    await (await page.$("#datei")).uploadFile(path.join(dir, "gross.txt"));
    await page.waitForFunction(() => !document.getElementById("gehalten").hidden);
    assert.match(await page.$eval("#gehalten", (e) => e.textContent), /„gross\.txt“ \(2,\d MiB\)/);
    assert.equal((await state(page)).ausgabe, "");
    await press(page, screens[0], "entschluesseln");
    const shown = await state(page);
    assert.equal(shown.eingabe, "");  // not laid out in the field
    assert.match(await page.$eval("#weiter", (e) => e.textContent), /mit „Als Datei speichern“/);
    assert.equal(await page.$eval("#speichern", (e) => e.hidden), false);
    assert.equal(shown.focused, "speichern");
    // Saving it is confirmed by the file's name.
    await press(page, screens[0], "speichern");
    await said(page, "Der entschlüsselte Text wird als „tarnwort-klartext.txt“ gespeichert.");
  });

  test("a paste larger than a field takes is refused, with the file way offered", async () => {
    // The clipboard filled by a copy with the keys, whose handler gives the large text.
    await page.evaluate(() => {
      document.addEventListener("copy", (event) => {
        event.clipboardData.setData("text/plain", "x".repeat((1 << 20) + 1));
        event.preventDefault();
      }, { once: true });
    });
    const ctrl = async (letter) => {
      await page.keyboard.down("Control");
      await page.keyboard.press(letter);
      await page.keyboard.up("Control");
    };
    await fill(page, { eingabe: "Entwurf" });
    await page.focus("#eingabe");
    await ctrl("c");
    await ctrl("v");
    await said(page, "Der Text ist zu groß zum Einfügen (mehr als 1 MiB). Ihn als Datei " +
                     "speichern und mit „Datei öffnen“ öffnen.");
    assert.equal((await state(page)).eingabe, "Entwurf");
  });
});

describe("in English", () => {
  let page;
  before(async () => {
    page = await open(screens[0], "en");
  });
  after(() => page.close());

  test("follows the browser's language, and the switch turns it to German and back", async () => {
    const shown = () => page.evaluate(() => ({
      lang: document.documentElement.lang,
      button: document.getElementById("entschluesseln").textContent,
      switcher: document.getElementById("sprache").textContent,
    }));
    assert.deepEqual(await shown(), { lang: "en", button: "Decrypt", switcher: "Deutsch" });
    await page.click("#sprache");
    assert.deepEqual(await shown(), { lang: "de", button: "Entschlüsseln", switcher: "English" });
    await page.click("#sprache");
    assert.equal((await shown()).lang, "en");
  });

  const changed = block.replace(/^(-----BEGIN[^\n]*\n)(.)/, (_, begin, c) => begin + (c === "A" ? "B" : "A"));
  for (const [name, fields, message] of [
    ["a wrong key", { ausgabe: block, schluessel: "falsch" },
     "Wrong key, or the text block has been changed."],
    ["a changed block", { ausgabe: changed, schluessel: key },
     "The text block is damaged (its checksum does not match)."],
    ["a block opened", { ausgabe: block, schluessel: key }, "Decrypted: sealed text block, unchanged."],
  ]) {
    test(`the engine's message for ${name} is English`, async () => {
      const result = await command(page, "entschluesseln", { eingabe: "", ...fields });
      assert.equal(result.meldung, message);
    });
  }
});

describe("as a stranger on a small phone", () => {
  const small = { width: 320, height: 568, touch: true };
  const inView = (page) => page.evaluate(() => {
    const r = document.getElementById("meldung").getBoundingClientRect();
    const height = window.visualViewport?.height ?? window.innerHeight;
    return { top: r.top, bottom: r.bottom, height, focused: document.activeElement.id };
  });

  for (const [name, fields, message, focused] of [
    ["a wrong key", { ausgabe: block, schluessel: "falsch" },
     "Der Schlüssel passt nicht, oder der Textblock wurde verändert.", "schluessel"],
    ["no key", { ausgabe: block, schluessel: "" }, "Bitte einen Schlüssel eingeben.", "schluessel"],
    ["a damaged block", { ausgabe: block.replace(/\n=/, "\n=A"), schluessel: key },
     "Der Textblock ist beschädigt", "ausgabe"],
  ]) {
    test(`a refusal for ${name} comes into view, with the field to mend focused`, async () => {
      const page = await open(small);
      await fill(page, { eingabe: "", ...fields });
      await page.evaluate(() => window.scrollTo(0, 0));
      await press(page, small, "entschluesseln");
      const seen = await inView(page);
      assert.ok((await state(page)).meldung.startsWith(message), (await state(page)).meldung);
      assert.ok(seen.top >= 0 && seen.bottom <= seen.height, JSON.stringify(seen));
      assert.equal(seen.focused, focused);
      await page.close();
    });
  }

  test("a text without a block decrypts with its warning in view above the result", async () => {
    const page = await open(small, "en");
    await fill(page, { eingabe: "", ausgabe: "Hallo, wie geht es dir?", schluessel: key });
    await page.evaluate(() => window.scrollTo(0, 0));
    await press(page, small, "entschluesseln");
    const seen = await inView(page);
    assert.match((await state(page)).meldung, /^Decrypted\. No text block found/);
    assert.ok(seen.top >= 0 && seen.bottom <= seen.height, JSON.stringify(seen));
    assert.equal(seen.focused, "eingabe");
    await page.close();
  });

  test("the language switch says the last message again, and the choice is kept", async () => {
    const page = await open(small);
    await fill(page, { eingabe: "", ausgabe: block, schluessel: "falsch" });
    await press(page, small, "entschluesseln");
    const words = () => page.evaluate(() => [document.getElementById("meldung-text").textContent,
                                             document.getElementById("weiter").textContent]);
    await page.click("#sprache");
    assert.deepEqual(await words(), ["Wrong key, or the text block has been changed.",
                                     "Check the key carefully (capital letters, spaces) and try " +
                                     "again; if that does not help, ask the sender to send the " +
                                     "text again."]);
    await page.click("#sprache");
    assert.equal((await words())[0], "Der Schlüssel passt nicht, oder der Textblock wurde verändert.");
    await page.click("#sprache");
    const address = await page.evaluate(() => location.hash);
    await page.close();
    // Opened again (from the same address), in a browser whose language is German.
    const again = await openPage(browser, pageUrl + address, { language: "de", keptLanguage: true });
    assert.equal(await again.evaluate(() => document.documentElement.lang), "en");
    assert.equal(await again.$eval("#entschluesseln", (e) => e.textContent), "Decrypt");
    await again.close();
  });

  test("a .block file, as the README writes one, can be picked and opens", async () => {
    const page = await open(small);
    fs.writeFileSync(path.join(dir, "brief.block"), simple);
    assert.equal(await page.$eval("#datei", (e) => e.hasAttribute("accept")), false);
    await fill(page, { eingabe: "", ausgabe: "", schluessel: key });
    await (await page.$("#datei")).uploadFile(path.join(dir, "brief.block"));
    await said(page, "Die Datei „brief.block“ ist geöffnet. Jetzt den Schlüssel eingeben und " +
                     "„Entschlüsseln“ wählen.");
    await press(page, small, "entschluesseln");
    assert.equal((await state(page)).eingabe, letter);
    await page.close();
  });

  test("a text whose lone CRs the field turns into line breaks is said so, and opens", async () => {
    const page = await open(small);
    fs.writeFileSync(path.join(dir, "cr.block"), simple.replaceAll("\n", "\r"));
    await fill(page, { eingabe: "", ausgabe: "", schluessel: key });
    await (await page.$("#datei")).uploadFile(path.join(dir, "cr.block"));
    await said(page, "Die Datei „cr.block“ ist geöffnet. Jetzt den Schlüssel eingeben und " +
                     "„Entschlüsseln“ wählen. Der Text enthielt einzelne CR-Zeichen; das Feld hat " +
                     "daraus Zeilenumbrüche gemacht. Einem Textblock schadet das nicht.");
    await press(page, small, "entschluesseln");
    assert.equal((await state(page)).eingabe, letter);
    await page.close();
  });

  test("the letter is read in the page, not in a small box", async () => {
    for (const screen of [small, screens[0], screens[1]]) {
      const page = await open(screen);
      await fill(page, { eingabe: "", ausgabe: simple, schluessel: key });
      await press(page, screen, "entschluesseln");
      const field = await page.evaluate(() => {
        const e = document.getElementById("eingabe");
        return { height: e.getBoundingClientRect().height, content: e.scrollHeight,
                 screen: window.innerHeight, wide: document.documentElement.scrollWidth };
      });
      // As high as its text, or as the screen where the text is longer.
      assert.ok(field.height >= Math.min(field.content, field.screen - 40) - 4,
                `${screen.width}: ${JSON.stringify(field)}`);
      assert.ok(field.wide <= screen.width, `${screen.width}: ${field.wide} px wide`);
      await page.close();
    }
  });
});

describe("without scripts", () => {
  test("the page says why nothing works and what to do", async (t) => {
    const page = await browser.newPage();
    try {
      await page.setJavaScriptEnabled(false);
    } catch {
      t.skip("this browser's driver cannot switch scripts off");
      await page.close();
      return;
    }
    await page.goto(pageUrl);
    const shown = await page.evaluate(() => document.body.innerText);
    assert.match(shown, /Diese Seite braucht JavaScript/);
    assert.match(shown, /This page needs JavaScript/);
    assert.doesNotMatch(shown, /Wird geladen/);
    await page.close();
  });
});

describe("on every screen and scheme", () => {
  test("no horizontal scrolling at 320 px, in German and English", async () => {
    for (const language of ["de", "en"]) {
      const page = await open({ width: 320, height: 568, touch: true }, language);
      await fill(page, { ausgabe: block, schluessel: key });
      await page.click("#entschluesseln");
      await idle(page);
      const width = await page.evaluate(() => document.documentElement.scrollWidth);
      assert.ok(width <= 320, `${language}: ${width} px wide`);
      await page.close();
    }
  });

  test("axe-core finds no serious or critical fault, German and English, light and dark",
       async () => {
    const axe = fs.readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
    for (const language of ["de", "en"]) {
      for (const scheme of ["light", "dark"]) {
        const found = await withScheme(browser, scheme, async (b, setScheme) => {
          const page = await openPage(b, undefined, { language });
          await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
          await setScheme?.(page);
          const dark = await page.evaluate(() => matchMedia("(prefers-color-scheme: dark)").matches);
          assert.equal(dark, scheme === "dark");
          // An alert and the result's buttons shown, as after a wrong key and an opened block.
          await command(page, "entschluesseln", { ausgabe: simple, schluessel: key });
          await command(page, "entschluesseln", { ausgabe: block, schluessel: "falsch" });
          // The page's policy allows no script it does not hold, so axe comes in through the
          // debugging protocol, as an extension's script would.
          await page.evaluate(axe);
          const found = await page.evaluate(async () => {
            const result = await globalThis.axe.run(document);
            return result.violations.filter((v) => ["serious", "critical"].includes(v.impact))
              .map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(", ")}`);
          });
          await page.close();
          return found;
        });
        assert.deepEqual(found, [], `${language}, ${scheme}`);
      }
    }
  });
});

// So that a failure says which browser it was in.
test(`ran in ${browserName}`, () => {});
