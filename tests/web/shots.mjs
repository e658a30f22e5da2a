// Screenshots of the page as a user sees it, for looking at: every size, light and dark,
// German and English, before and after opening a block. Not a test; run by hand.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launch, openPage, idle } from "./browser.mjs";

const out = process.argv[2] ?? "/tmp/tarnwort-shots";
const cli = process.env.TARNWORT_CLI ?? path.resolve("../../build/cli/tarnwort-cli");
fs.mkdirSync(out, { recursive: true });
const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tarnwort-shots-"));
const key = "Gärtnerei am Fluss";
fs.writeFileSync(path.join(dir, "key"), key);
const letter = "Liebe Anna,\n\ndas Treffen ist am Donnerstag um 18 Uhr, im Café „Zur Brücke“.\n" +
               "Bring bitte die Unterlagen mit.\n\nGrüße\nJonas";
const block = execFileSync(cli, ["encrypt", "--key-file", path.join(dir, "key")],
                           { input: letter }).toString();

const browser = await launch();
const sizes = [["1280x800", 1280, 800, false], ["390x844", 390, 844, true], ["320x568", 320, 568, true]];
for (const [name, width, height, touch] of sizes) {
  for (const scheme of ["light", "dark"]) {
    for (const language of ["de", "en"]) {
      const page = await openPage(browser, undefined, { language });
      await page.setViewport({ width, height, hasTouch: touch, isMobile: touch });
      await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
      const base = `${out}/${name}-${scheme}-${language}`;
      await page.screenshot({ path: `${base}-1-start.png` });
      await page.evaluate((block) => { document.getElementById("ausgabe").value = block; }, block);
      await page.type("#schluessel", key);
      await page.click("#entschluesseln");
      await idle(page);
      await page.screenshot({ path: `${base}-2-opened.png` });
      await page.type("#schluessel", "x");
      await page.click("#entschluesseln");
      await idle(page);
      await page.screenshot({ path: `${base}-3-wrong-key.png` });
      await page.close();
    }
  }
}
await browser.close();
fs.rmSync(dir, { recursive: true, force: true });
