// The page beside tarnwort-cli on the same machine, in one run: opening a sealed block at the
// default costs, encrypt and decrypt of 1 MiB of text (simple block), load to ready, file size.
// tarnwort-cli is timed as a user runs it, from a shell (no Node.js start counted in), input and
// output on tmpfs, in the same rounds as the page; the page is clicked only once the text it
// holds has been laid out and painted, and each result is held beside the browser's own floor
// (the same text set into its field and painted) and beside tarnwort-cli; in Chromium, the
// engine's worker's own time from the browser's trace beside it.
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

// One run of tarnwort-cli, timed by the shell that starts it; its output (the last argument) is
// emptied before, outside the time.
function cliMs(args, input) {
  fs.writeFileSync(path.join(dir, "in"), input);
  const script = `: > "\${@: -1}"; s=$EPOCHREALTIME; "$@" >/dev/null 2>&1; e=$EPOCHREALTIME; echo "$s $e"`;
  const command = [cli, ...args, "--key-file", path.join(dir, "key"), "--in", path.join(dir, "in"),
                   "--out", path.join(dir, "out")];
  const [a, b] = execFileSync("bash", ["-c", script, "bash", ...command],
                              { env: { ...process.env, LC_ALL: "C" } })
    .toString().trim().split(" ").map(Number);
  return (b - a) * 1000;
}
// The median of a list with its lowest and highest, as "1.02 (0.98–1.10)".
const spread = (xs) => `${median(xs).toFixed(2)} (${Math.min(...xs).toFixed(2)}–${Math.max(...xs).toFixed(2)})`;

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
// Each round runs the page's command, then the browser's floor for its result, then
// tarnwort-cli, so that a slow moment of the machine falls on all three alike; each ratio is the
// median of the rounds' own, with its lowest and highest. What a user waits for is the time
// painted: beside the bare field's own time for the same result (painted ÷ floor: what the page
// adds), and beside the command (painted ÷ CLI).
const compare = async (name, pageRun, cliRun, targets, floor) => {
  const ready = [], shown = [], floors = [], clis = [], overFloor = [], overCli = [], worker = [];
  for (let i = 0; i < runs; ++i) {
    const p = await pageRun();
    const f = await floor();
    const c = cliRun();
    ready.push(p.ready);
    shown.push(p.shown);
    floors.push(f);
    clis.push(c);
    overFloor.push(p.shown / f);
    overCli.push(p.shown / c);
    if (tracing) {
      worker.push(await workerMs(pageRun));
    }
  }
  rows.push({ name, ready: median(ready), shown: median(shown), floor: median(floors),
              cli: median(clis), overFloor, overCli, targets,
              worker: tracing ? median(worker) : null });
};
await compare("open a sealed block (3 / 256 MiB)",
  () => pageMs("entschluesseln", { ausgabe: sealed, schluessel: key }),
  () => cliMs(["decrypt"], sealed), { overCli: 2.0 }, () => floorMs("eingabe", "Hallo Welt\n"));
await compare("encrypt 1 MiB, simple block",
  () => pageMs("verschluesseln", { eingabe: text, schluessel: key, einfach: true }),
  () => cliMs(["encrypt", "--unsealed"], text), { overFloor: 1.15 }, () => floorMs("ausgabe", simple));
await compare("decrypt 1 MiB, simple block",
  () => pageMs("entschluesseln", { ausgabe: simple, schluessel: key }),
  () => cliMs(["decrypt"], simple), { overFloor: 1.15 }, () => floorMs("eingabe", text));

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

console.log(`\nThe page (headless ${browserName}) beside tarnwort-cli, ${runs} rounds, the three in turn.`);
console.log("painted: from the click until the browser has laid the result out and painted it, what a");
console.log("user waits for; floor: the bare field's own time for the same result (the same text set into");
console.log("it and painted); cli: tarnwort-cli from a shell, on tmpfs. Each ratio is the median of the");
console.log("rounds' own, with its lowest and highest. worker: the engine's worker handling the command,");
console.log("from the browser's trace (Chromium only).");
console.log("  what                                 ready ms painted ms  floor ms    cli ms  painted÷floor        " +
            "painted÷cli          worker ms");
let missed = false;
const verdict = (xs, target) => {
  if (target === undefined) {
    return "";
  }
  const ok = median(xs) <= target;
  missed ||= !ok;
  return ` ≤ ${target.toFixed(2)} ${ok ? "ok" : "MISSED"}`;
};
for (const r of rows) {
  console.log(`  ${r.name.padEnd(35)} ${r.ready.toFixed(0).padStart(9)} ${r.shown.toFixed(0).padStart(10)}` +
              ` ${r.floor.toFixed(0).padStart(9)} ${r.cli.toFixed(1).padStart(9)}` +
              `  ${(spread(r.overFloor) + verdict(r.overFloor, r.targets.overFloor)).padEnd(20)}` +
              ` ${(spread(r.overCli) + verdict(r.overCli, r.targets.overCli)).padEnd(20)}` +
              ` ${r.worker === null ? "—" : r.worker.toFixed(1)}`);
}
const size = fs.statSync(pageFile).size;
console.log(`  load to ready: ${median(loads).toFixed(0)} ms (target ≤ 300 ms) ${median(loads) <= 300 ? "ok" : "MISSED"}`);
console.log(`  file: ${(size / 1024).toFixed(0)} KiB (target ≤ 1024 KiB) ${size <= 1 << 20 ? "ok" : "MISSED"}`);
