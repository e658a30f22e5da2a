// The rows of the fronts' table (tests/data/fronts.json) that are marked for the browser, in the
// real page: the same answers as its engine gives natively beside the window and tarnwort-cli.
import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, describe, test } from "node:test";
import { command, fill, idle, launch, openPage } from "./browser.mjs";

const table = JSON.parse(fs.readFileSync(new URL("../data/fronts.json", import.meta.url)));
const expand = (text) => text.replace(/\{(\w+)\}/g, (whole, name) => table.blocks[name] ?? whole);

const read = (page) => page.evaluate(() => ({
  eingabe: document.getElementById("eingabe").value,
  ausgabe: document.getElementById("ausgabe").value,
  meldung: document.getElementById("meldung").textContent,
}));

// The key as the user copies and pastes it, through the browser's clipboard with the keys; an
// <input> keeps what the page lets through. Tells whether the page refused the paste.
async function pasteKey(page, key) {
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
    document.getElementById("meldung").textContent = "";
    const field = document.getElementById("schluessel");
    field.value = "";
    field.focus();
  });
  await ctrl("v");
  return page.evaluate(() => document.getElementById("meldung").textContent !== "");
}

let browser;
let page;
before(async () => {
  browser = await launch();
  page = await openPage(browser);
});
after(async () => {
  await browser?.close();
});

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
      await idle(page);
    });
  }
});
