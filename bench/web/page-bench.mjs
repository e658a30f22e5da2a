// The page beside tarnwort-cli on the same machine, in one run: opening a sealed block at the
// default costs, encrypt and decrypt of 1 MiB of text (simple block), load to ready, file size.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fill, launch, openPage, pageFile, pageUrl, timedClick } from "../../tests/web/browser.mjs";

const cli = process.argv[2];
const runs = Number(process.env.RUNS ?? 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tarnwort-page-bench-"));
const key = "Gärtnerei am Fluss";
fs.writeFileSync(path.join(dir, "key"), key);

function cliMs(args, input) {
  fs.writeFileSync(path.join(dir, "in"), input);
  const t = process.hrtime.bigint();
  execFileSync(cli, [...args, "--key-file", path.join(dir, "key"), "--in", path.join(dir, "in"),
                     "--out", path.join(dir, "out")], { stdio: "ignore" });
  return Number(process.hrtime.bigint() - t) / 1e6;
}

// German prose with umlauts, € and „…“, LF lines, to 1 MiB.
const line = "Grüße aus Köln: „Die Straße ist nass“, sagte er – und zahlte 5 € für Äpfel.\n";
const text = line.repeat(Math.ceil((1 << 20) / Buffer.byteLength(line))).slice(0, 1 << 20);
const sealed = execFileSync(cli, ["encrypt", "--key-file", path.join(dir, "key")],
                            { input: "Hallo Welt\n" }).toString();
const simple = execFileSync(cli, ["encrypt", "--unsealed", "--key-file", path.join(dir, "key")],
                            { input: text, maxBuffer: 1 << 26 }).toString();

const browser = await launch();
const page = await openPage(browser);
// From the click until the result is shown: what a user waits for, not the test's typing.
async function pageMs(button, fields) {
  await fill(page, { eingabe: "", ausgabe: "", ...fields });
  return timedClick(page, button);
}
const rows = [];
const compare = async (name, pageRun, cliRun, target) => {
  const ready = [], shown = [], c = [];
  for (let i = 0; i < runs; ++i) {
    const p = await pageRun();
    ready.push(p.ready);
    shown.push(p.shown);
    c.push(cliRun());
  }
  rows.push([name, median(ready), median(shown), median(c), median(ready) / median(c), target]);
};
await compare("open a sealed block (3 / 256 MiB)",
  () => pageMs("entschluesseln", { ausgabe: sealed, schluessel: key }),
  () => cliMs(["decrypt"], sealed), 2.0);
await compare("encrypt 1 MiB, simple block",
  () => pageMs("verschluesseln", { eingabe: text, schluessel: key, einfach: true }),
  () => cliMs(["encrypt", "--unsealed"], text), 3.0);
await compare("decrypt 1 MiB, simple block",
  () => pageMs("entschluesseln", { ausgabe: simple, schluessel: key }),
  () => cliMs(["decrypt"], simple), 3.0);

// The floor of "shown": Chromium setting the same block into a textarea and painting it.
const floors = [];
for (let i = 0; i < runs; ++i) {
  floors.push(await page.evaluate((block) => new Promise((resolve) => {
    const field = document.getElementById("ausgabe");
    field.value = "";
    requestAnimationFrame(() => setTimeout(() => {
      const start = performance.now();
      field.value = block;
      requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start)));
    }));
  }), simple));
}

const loads = [];
for (let i = 0; i < runs; ++i) {
  const fresh = await browser.newPage();
  const t = process.hrtime.bigint();
  await fresh.goto(pageUrl);
  await fresh.waitForFunction(() => document.body.getAttribute("aria-busy") === "false");
  loads.push(Number(process.hrtime.bigint() - t) / 1e6);
  await fresh.close();
}
await browser.close();
fs.rmSync(dir, { recursive: true });

console.log(`\nThe page (headless Chromium) beside tarnwort-cli, medians of ${runs} runs each.`);
console.log("ready: from the click until the result stands in the field; shown: until Chromium has");
console.log("laid it out and painted it (for a large text mostly the browser's own textarea).");
console.log("  what                                 ready ms  shown ms    cli ms  ready/cli  target");
for (const [name, ready, shown, c, ratio, target] of rows) {
  console.log(`  ${name.padEnd(35)} ${ready.toFixed(0).padStart(9)} ${shown.toFixed(0).padStart(9)}` +
              ` ${c.toFixed(0).padStart(9)} ${ratio.toFixed(2).padStart(10)}  ≤ ${target.toFixed(1)}` +
              `  ${ratio <= target ? "ok" : "MISSED"}`);
}
console.log(`  Chromium alone, the 1 MiB block set into a textarea and painted: ${median(floors).toFixed(0)} ms`);
const size = fs.statSync(pageFile).size;
console.log(`  load to ready: ${median(loads).toFixed(0)} ms (target ≤ 300 ms) ${median(loads) <= 300 ? "ok" : "MISSED"}`);
console.log(`  file: ${(size / 1024).toFixed(0)} KiB (target ≤ 1024 KiB) ${size <= 1 << 20 ? "ok" : "MISSED"}`);
