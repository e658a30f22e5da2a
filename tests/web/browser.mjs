// Debian's Chromium (or, with TARNWORT_BROWSER=firefox, Firefox ESR through WebDriver BiDi)
// driven by puppeteer-core, for the page's tests and its benchmark.
import { execFileSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const pageFile = path.resolve(process.env.TARNWORT_PAGE ?? path.join(here, "../../build-web/tarnwort.html"));
export const pageUrl = pathToFileURL(pageFile).href;

export const browserName = process.env.TARNWORT_BROWSER ?? "chromium";

function findBrowser() {
  if (process.env.TARNWORT_BROWSER_PATH) {
    return process.env.TARNWORT_BROWSER_PATH;
  }
  const names = browserName === "firefox" ? ["firefox-esr", "firefox"]
                                          : ["chromium", "chromium-browser", "google-chrome"];
  for (const name of names) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {
      // not this one
    }
  }
  throw new Error(`no ${browserName} on PATH (or set TARNWORT_BROWSER_PATH)`);
}

// Firefox takes a dark scheme only as the whole browser's setting; Chromium's pages take it
// one by one (withScheme).
export async function launch({ dark = false } = {}) {
  if (browserName === "firefox") {
    return puppeteer.launch({ browser: "firefox", executablePath: findBrowser(), headless: true,
                              protocolTimeout: 60000,
                              extraPrefsFirefox: dark ? { "ui.systemUsesDarkTheme": 1,
                                                          "layout.css.prefers-color-scheme.content-override": 0 }
                                                      : {} });
  }
  const args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync"];
  // Chromium's sandbox refuses to start as root; users are not root.
  if (process.getuid?.() === 0) {
    args.push("--no-sandbox");
  }
  return puppeteer.launch({ executablePath: findBrowser(), headless: true, args,
                            protocolTimeout: 60000 });
}

// A page with every request outside file:, blob: and data: recorded, and every script error.
// A page of a browser in the scheme (light or dark); a Firefox for dark is launched for it.
export async function withScheme(browser, scheme, open) {
  if (scheme === "dark" && browserName === "firefox") {
    const dark = await launch({ dark: true });
    try {
      return await open(dark);
    } finally {
      await dark.close();
    }
  }
  if (browserName === "firefox") {
    return open(browser);
  }
  return open(browser, async (page) => {
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
  });
}

// The browser's language is German unless one is given: the page follows it.
export async function openPage(browser, url = pageUrl,
                               { withoutSimd = false, language = "de", watchWorkers = false,
                                 keptLanguage = false } = {}) {
  const page = await browser.newPage();
  // Each page as a first visit, unless a test looks at the language kept from an earlier one.
  if (!keptLanguage) {
    await page.evaluateOnNewDocument(() => {
      try {
        localStorage.removeItem("tarnwort-sprache");
      } catch {
        // No storage for a local file here: nothing was kept.
      }
    });
  }
  if (watchWorkers) {
    // Every worker the page starts, whether it was given a command and whether it was ended.
    await page.evaluateOnNewDocument(() => {
      const Real = window.Worker;
      window.watchedWorkers = [];
      window.Worker = class extends Real {
        constructor(...args) {
          super(...args);
          this.watched = { ran: false, ended: false };
          window.watchedWorkers.push(this.watched);
        }
        postMessage(message, ...rest) {
          this.watched.ran ||= message?.type === "run";
          return super.postMessage(message, ...rest);
        }
        terminate() {
          this.watched.ended = true;
          return super.terminate();
        }
      };
    });
  }
  await page.evaluateOnNewDocument((language) => {
    const languages = language === "de" ? ["de-DE", "de"] : ["en-GB", "en"];
    Object.defineProperty(navigator, "languages", { get: () => languages });
    Object.defineProperty(navigator, "language", { get: () => languages[0] });
  }, language);
  if (withoutSimd) {
    // As a browser whose WebAssembly has no SIMD lanes: the first engine does not compile.
    await page.evaluateOnNewDocument(() => {
      const compile = WebAssembly.compile;
      let first = true;
      WebAssembly.compile = (bytes) => {
        const refuse = first;
        first = false;
        return refuse ? Promise.reject(new WebAssembly.CompileError("SIMD")) : compile(bytes);
      };
    });
  }
  const origin = new URL(url).origin;
  page.outside = [];
  page.seen = [];  // every request, so that a test knows the recorder hears them
  page.errors = [];
  page.on("request", (request) => {
    const u = request.url();
    page.seen.push(u);
    const own = url.startsWith("http") && u.startsWith(origin + "/tarnwort.html");
    if (!/^(file|blob|data):/.test(u) && !own) {
      page.outside.push(u);
    }
  });
  page.on("pageerror", (error) => page.errors.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warning") {
      page.errors.push(message.text());
    }
  });
  await page.goto(url);
  await idle(page);
  return page;
}

export const idle = (page) =>
  page.waitForFunction(() => document.body.getAttribute("aria-busy") === "false",
                       { timeout: 30000 });

export const fill = (page, fields) =>
  page.evaluate((fields) => {
    for (const [id, value] of Object.entries(fields)) {
      const element = document.getElementById(id);
      if (element.type === "checkbox") {
        element.checked = value;
      } else {
        element.value = value;
      }
    }
  }, fields);

// Fills the fields that are given, clicks the button and waits for the result or the message.
export async function command(page, button, fields = {}) {
  await fill(page, fields);
  await page.click("#" + button);
  await idle(page);
  return page.evaluate(() => ({
    eingabe: document.getElementById("eingabe").value,
    ausgabe: document.getElementById("ausgabe").value,
    meldung: document.getElementById("meldung-text").textContent,
  }));
}

// Milliseconds from a click on the button until its result stands in the fields (ready), and
// until the browser has laid it out and painted it (shown).
export const timedClick = (page, button) =>
  page.evaluate((button) => new Promise((resolve) => {
    const start = performance.now();
    const observer = new MutationObserver(() => {
      if (document.body.getAttribute("aria-busy") === "false") {
        observer.disconnect();
        const ready = performance.now() - start;
        requestAnimationFrame(() => setTimeout(() => resolve({ ready, shown: performance.now() - start })));
      }
    });
    observer.observe(document.body, { attributes: true, attributeFilter: ["aria-busy"] });
    document.getElementById(button).click();
  }), button);
