// The page beside tarnwort-cli on the same machine, in one run: opening a sealed block at the
// default costs, encrypt and decrypt of 1 MiB of text (simple block), load to ready, file size.
// tarnwort-cli is timed as a user runs it, from a shell (no Node.js start counted in), input and
// output on tmpfs, the median of the runs; the page is clicked only once the text it holds has
// been laid out and painted, and each result is printed beside the browser's own floor: the same
// text set into its field and painted; in Chromium, the engine's worker's own time from the
// browser's trace beside it.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { browserName, fill, launch, openPage, pageFile, pageUrl, timedClick } from "../../tests/web/browser.mjs";

const cli = process.argv[2];
const runs = Number(process.env.RUNS ?? 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const shm = fs.existsSync("/dev/shm") ? "/dev/shm" : os.tmpdir();
const dir = fs.mkdtempSync(path.join(shm, "tarnwort-page-bench-"));
const key = "Gärtnerei am Fluss";
fs.writeFileSync(path.join(dir, "key"), key);

// The median of `runs` runs of tarnwort-cli, each timed by the shell that starts it; its output
// (the last argument) is emptied before each run, outside the time.
function cliMs(args, input) {
  fs.writeFileSync(path.join(dir, "in"), input);
  const script = `for i in $(seq ${runs}); do : > "\${@: -1}"; s=$EPOCHREALTIME; "$@" >/dev/null 2>&1;` +
                 ` e=$EPOCHREALTIME; echo "$s $e"; done`;
  const command = [cli, ...args, "--key-file", path.join(dir, "key"), "--in", path.join(dir, "in"),
                   "--out", path.join(dir, "out")];
  const lines = execFileSync("bash", ["-c", script, "bash", ...command], { env: { ...process.env, LC_ALL: "C" } })
    .toString().trim().split("\n");
  return median(lines.map((l) => { const [a, b] = l.split(" ").map(Number); return (b - a) * 1000; }));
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
const painted = () => page.evaluate(() => new Promise((resolve) =>
  requestAnimationFrame(() => setTimeout(() => requestAnimationFrame(() => setTimeout(resolve))))));
async function pageMs(button, fields) {
  await fill(page, { eingabe: "", ausgabe: "", ...fields });
  await painted();
  return timedClick(page, button);
}
const rows = [];
// The browser's floor for a result: the same text set into the same field and painted, once.
function floorMs(id, value) {
  return page.evaluate((id, value) => new Promise((resolve) => {
    const field = document.getElementById(id);
    field.value = "";
    requestAnimationFrame(() => setTimeout(() => {
      const start = performance.now();
      field.value = value;
      requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start)));
    }));
  }), id, value);
}
// The worker's own time for a command, from the browser's trace (Chromium's; none elsewhere):
// its longest task, the command's message handled from its arrival to the answer posted.
const tracing = browserName === "chromium";
async function workerMs(pageRun) {
  const file = path.join(dir, "trace.json");
  await page.tracing.start({ path: file, categories: ["devtools.timeline"] });
  await pageRun();
  await page.tracing.stop();
  const events = JSON.parse(fs.readFileSync(file)).traceEvents;
  const workers = new Set(events.filter((e) => e.name === "thread_name" &&
                                              e.args?.name === "DedicatedWorker thread")
                                .map((e) => `${e.pid}:${e.tid}`));
  const tasks = events.filter((e) => e.ph === "X" && e.name === "FunctionCall" &&
                                     workers.has(`${e.pid}:${e.tid}`));
  return Math.max(0, ...tasks.map((e) => e.dur / 1000));
}
// Each round runs the command and then the browser's floor for its result, so that a slow
// moment of the machine falls on both; the page's own share is the median of the rounds' own
// shares (painted less the floor), the other figures medians of their own.
const compare = async (name, pageRun, cliRun, target, floor) => {
  const ready = [], shown = [], floors = [], own = [], worker = [];
  for (let i = 0; i < runs; ++i) {
    const p = await pageRun();
    const f = await floor();
    ready.push(p.ready);
    shown.push(p.shown);
    floors.push(f);
    own.push(Math.max(0, p.shown - f));
    if (tracing) {
      worker.push(await workerMs(pageRun));
    }
  }
  const c = cliRun();
  rows.push([name, median(ready), median(shown), median(floors), median(own), c, median(own) / c,
             target, tracing ? median(worker) : null]);
};
await compare("open a sealed block (3 / 256 MiB)",
  () => pageMs("entschluesseln", { ausgabe: sealed, schluessel: key }),
  () => cliMs(["decrypt"], sealed), 2.0, () => floorMs("eingabe", "Hallo Welt\n"));
await compare("encrypt 1 MiB, simple block",
  () => pageMs("verschluesseln", { eingabe: text, schluessel: key, einfach: true }),
  () => cliMs(["encrypt", "--unsealed"], text), 4.0, () => floorMs("ausgabe", simple));
await compare("decrypt 1 MiB, simple block",
  () => pageMs("entschluesseln", { ausgabe: simple, schluessel: key }),
  () => cliMs(["decrypt"], simple), 4.0, () => floorMs("eingabe", text));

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

console.log(`\nThe page (headless ${browserName}) beside tarnwort-cli, medians of ${runs} runs each.`);
console.log("ready: from the click until the result stands in the field; painted: until the browser has");
console.log("laid it out and painted it; floor: the browser alone setting the same result into its field");
console.log("and painting it, in the same round; own: painted less the floor, round by round, the page's");
console.log("own share. tarnwort-cli from a shell, on tmpfs. The target holds the page's own share beside");
console.log("tarnwort-cli: the floor is the browser's, the same for any page. worker: the engine's worker");
console.log("handling the command, from the browser's trace (Chromium only), held against 2× tarnwort-cli");
console.log("for 1 MiB.");
console.log("  what                                 ready ms painted ms  floor ms    own ms    cli ms  own/cli  target" +
            "  worker ms  worker/cli");
for (const [name, ready, shown, floor, own, c, ratio, target, worker] of rows) {
  const workerTarget = name.includes("1 MiB") ? 2.0 : null;
  const workerText = worker === null ? "        —" :
    `${worker.toFixed(1).padStart(9)}  ${(worker / c).toFixed(2).padStart(6)}` +
    (workerTarget === null ? "" : `  ≤ ${workerTarget.toFixed(1)}  ${worker / c <= workerTarget ? "ok" : "MISSED"}`);
  console.log(`  ${name.padEnd(35)} ${ready.toFixed(0).padStart(9)} ${shown.toFixed(0).padStart(10)}` +
              ` ${floor.toFixed(0).padStart(9)} ${own.toFixed(0).padStart(9)} ${c.toFixed(1).padStart(9)}` +
              ` ${ratio.toFixed(2).padStart(8)}  ≤ ${target.toFixed(1)}  ${ratio <= target ? "ok" : "MISSED"}` +
              `  ${workerText}`);
}
const size = fs.statSync(pageFile).size;
console.log(`  load to ready: ${median(loads).toFixed(0)} ms (target ≤ 300 ms) ${median(loads) <= 300 ? "ok" : "MISSED"}`);
console.log(`  file: ${(size / 1024).toFixed(0)} KiB (target ≤ 1024 KiB) ${size <= 1 << 20 ? "ok" : "MISSED"}`);
