// The web page against its targets, in Debian's Chromium (headless), with
// the page opened as a pupil opens it, from disk and from a web server:
//   - the size of build/web/iloczynek.html (under 200 KB);
//   - from opening the page to the banner on the screen (under 150 ms, the
//     median of 10 opens after the first, from disk and over http): the
//     page is opened as iloczynek.html#ilo_10, which starts 10.0 at once,
//     and the banner counts when its line is in the log's DOM, timed by the
//     page's own clock from the start of the navigation;
//   - shown beside it, a plain page that prints the banner from a line of
//     JavaScript (with the page's stylesheet), opened in turn with the page
//     in the same run, and the drill alone: the page's head and the
//     module's glue, host, view and file store starting 10.0, with none of
//     the page's own work (menu, pupil, results, practice, files);
//   - the first paint on a slow phone: the page and its own HTML with its
//     scripts removed, in turn, both served compressed (gzip) from
//     127.0.0.1 to a phone's screen with the browser's own throttling (CDP:
//     Lighthouse's slow 4G, 562.5 ms a request, 1,474.56 kbit/s down, 675
//     up; the processor slowed 4 times): first contentful paint and largest
//     contentful paint each at most 1.2 times the script-less page's
//     (medians), the layout shift beside them;
//   - from a tap on 10.0 in the menu to its banner, the processor slowed 4
//     times, on a phone's screen (median under 50 ms);
//   - shown, the drills' code made ready as the page opens from disk: from
//     the end of its data block to its WebAssembly's bytes (the inflater's
//     start, the base64 decoded, the DEFLATE unpacked), then the
//     compilation, the processor at full speed and slowed 4 times;
//   - with --lighthouse DIR (a folder where `npm install lighthouse` has
//     put it), Lighthouse's mobile and desktop figures for the page and
//     the script-less page, shown beside them;
//   - the layout shift over the load (Cumulative Layout Shift from a
//     PerformanceObserver, the processor slowed 4 times), on a desktop and
//     on a phone's screen (under 0.02);
//   - the typing cadence, measured in the page: the gaps between the typed
//     characters as the program hands them to the view (median within 1 ms
//     of 99 ms), for 10.0 and for a practice set;
//   - the page idle at a prompt: the CPU time of all Chromium's processes
//     over 30 s (under 1 % of a core);
//   - the results view (web_results_bench.mjs): opening it with 1,000 runs
//     kept (under 100 ms) and recording a run (under 5 ms);
//   - the practice form (web_practice_bench.mjs): opening it with 1,000
//     runs kept (under 50 ms);
//   - the teacher's tools (web_teacher_bench.mjs): the class by fact for
//     30 pupils of 200 runs after their import (under 100 ms), and their
//     30 worksheets ready to print (under 1 s);
//   - memory over a 1,000-question run of 10.0 (flat): the JavaScript heap
//     after a garbage collection, the module's memory and the DOM's nodes
//     (bounded by the log's scrollback), every 100 questions. This run uses
//     Chromium's virtual time, so that the 99 ms pauses pass at once; the
//     page runs as it is.
//
//   node bench/web_page_bench.mjs [--page FILE] [--chromium PATH] [--rt]
//                                 [--trace FILE] [--startup-only] [--beside FILE]
//                                 [--lighthouse DIR]
//
// --trace FILE writes Chromium's trace of one more open of the page from
// disk (open it in Perfetto or chrome://tracing) to see where the time to
// the banner goes.
//
// --startup-only stops after the size, the opening to the banner, the
// first paint on a slow phone, the tap to the banner, the drills' code, the layout shift,
// Lighthouse and the trace: the figures a change to the page's loading
// moves, in about two minutes.
//
// --beside FILE opens another build of the page (an older one, say) in turn
// with the page and the plain page, from disk and over http, and gives its
// opening figures beside theirs: a before and after in one run, under the
// same load.
//
// Beside the banner's moment (in the DOM, as the page's script ends) each
// open gives its first contentful paint, the frame that shows it; both are
// the page's own clock from the start of the navigation.
//
// --rt runs Chromium with real-time priority (chrt -f 10, as root), which
// shows what the page needs once no other process can take its processor.
// It leaves out the long run: in virtual time Chromium never waits, and at
// real-time priority it would starve the rest of the machine (this driver
// included) for as long as it runs.
//
// Prints one row per figure with its target and "met" or "MISSED"; exits
// with 0 when every target is met, 2 when one is missed, 1 when the
// measurement failed. Needs the page built (cmake --workflow --preset web)
// and the page's npm packages (npm ci in web/).

import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync }
  from "node:fs";
import { execFile } from "node:child_process";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs, promisify } from "node:util";
import { gzipSync } from "node:zlib";

import { chromiumCpuSeconds } from "./chromium_cpu.mjs";
import { measureForm } from "./web_practice_bench.mjs";
import { measureTeacher } from "./web_teacher_bench.mjs";
import { measureResults } from "./web_results_bench.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(join(root, "web", "package.json"));
const { chromium } = require("playwright-core");

const { values: args } = parseArgs({
  options: {
    page: { type: "string", default: join(root, "build", "web", "iloczynek.html") },
    chromium: { type: "string", default: "/usr/bin/chromium" },
    opens: { type: "string", default: "11" },
    idle: { type: "string", default: "30" },
    questions: { type: "string", default: "1000" },
    rt: { type: "boolean", default: false },
    trace: { type: "string" },
    "startup-only": { type: "boolean", default: false },
    beside: { type: "string" },
    paints: { type: "string", default: "7" },
    taps: { type: "string", default: "10" },
    lighthouse: { type: "string" },
  },
});
const FLAGS = ["--no-sandbox", "--disable-gpu", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--no-first-run",
               "--disable-default-apps"];

// Installed before the page's scripts run: stamps every write the program
// makes to the view, the moment the banner's line reaches the DOM, and the
// module's memory.
function instrument() {
  const stamps = { recording: true, writes: [], banner: null, memories: [], shift: 0 };
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (!entry.hadRecentInput) stamps.shift += entry.value;
  }).observe({ type: "layout-shift", buffered: true });
  globalThis.__bench = stamps;
  const keepMemory = (instance) => {
    for (const value of Object.values(instance.exports)) {
      if (value instanceof WebAssembly.Memory) stamps.memories.push(value);
    }
  };
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = async function (...a) {
    const result = await instantiate.apply(this, a);
    keepMemory(result.instance || result);
    return result;
  };
  WebAssembly.Instance = new Proxy(WebAssembly.Instance, {
    construct(target, a, newTarget) {
      const instance = Reflect.construct(target, a, newTarget);
      keepMemory(instance);
      return instance;
    },
  });
  let page = undefined;
  Object.defineProperty(globalThis, "iloczynek", {
    configurable: true,
    get: () => page,
    set: (value) => {
      page = value;
      if (!value) return;
      const write = value.view.write.bind(value.view);
      value.view.write = (bytes) => {
        if (stamps.recording) {
          stamps.writes.push([performance.now(), String.fromCharCode(...bytes)]);
        }
        return write(bytes);
      };
    },
  });
  new MutationObserver((changes, observer) => {
    const log = document.getElementById("log");
    if (log && log.textContent.includes("Iloczynek - wersja 10.0")) {
      stamps.banner = performance.now();
      performance.mark("banner"); // in a trace, where the figure ends
      observer.disconnect();
    }
  }).observe(document, { childList: true, subtree: true, characterData: true });
}


// The lines the page's log keeps (web/src/view.js), each one text node, and
// the nodes of the announcements its live region keeps (20, each a
// paragraph with its text).
const SCROLLBACK = 2000;
const LIVE_NODES = 40;

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const median = (values) => quantile(values, 0.5);
const rows = [];
function row(name, value, target, met) {
  rows.push({ name, value, target, met });
  console.log(`${name.padEnd(44)} ${value.padStart(22)}   target ${target.padEnd(22)} ${met ? "met" : "MISSED"}`);
}

// Gaps after each typed character: the five blanks of the indent go out
// without a pause, then every character is followed by one, up to CR LF.
function typingGaps(writes) {
  const gaps = [];
  let blanks = 0;
  let typing = false;
  for (let i = 0; i + 1 < writes.length; ++i) {
    const [time, bytes] = writes[i];
    if (!typing) {
      blanks = bytes === " " ? blanks + 1 : 0;
      if (blanks === 5) typing = true;
      continue;
    }
    if (bytes === "\r\n") {
      typing = false;
      blanks = 0;
      continue;
    }
    gaps.push(writes[i + 1][0] - time);
  }
  return gaps;
}

// The pupil, inside the page: answers each prompt as it waits, wrong and
// then right, until question `last` has been answered.
async function answer(last) {
  const { view } = globalThis.iloczynek;
  for (;;) {
    const run = globalThis.iloczynek.run;
    const match = run?.waiting() && view.currentLine().match(/^(\d+)\) (\d+) x (\d+) = $/);
    if (match && Number(match[1]) !== globalThis.__answered) {
      const question = Number(match[1]);
      const product = Number(match[2]) * Number(match[3]);
      globalThis.__answered = question;
      run.submit(String(question % 2 ? product + 1 : product));
      if (question >= last) return;
    }
    await new Promise((done) => setTimeout(done, 5));
  }
}

// Waits in the page until the program waits at question n's prompt.
function atPrompt(n) {
  const run = globalThis.iloczynek.run;
  return Boolean(run?.waiting()) &&
    new RegExp(`^${n}\\) \\d+ x \\d+ = $`).test(globalThis.iloczynek.view.currentLine());
}

// A plain page that prints the banner from JavaScript, with the page's
// stylesheet: what a page costs before any of the drill's work.
const PLAIN = `<!DOCTYPE html>
<html lang="pl"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Iloczynek</title>
<style>${readFileSync(join(root, "web", "src", "page.css"), "utf8")}</style>
</head><body><header><h1>Iloczynek</h1></header><main><section id="run">
<div id="log" class="log"></div></section></main>
<script>document.getElementById("log").textContent = "--== Iloczynek - wersja 10.0 ==--\\r\\n" +
  "Iloczynek - cwiczenie tabliczki mnozenia, wolne oprogramowanie na licencji MIT\\r\\n";</script>
</body></html>
`;

// The drill alone: the page's head (its stylesheet), the module's
// WebAssembly and the script that compiles it, and a log, with a script of
// the module's glue, the run's host, the view and the file store that
// starts 10.0 from a line of its own, minified as the page's scripts are.
// No menu, no pupil, no results, practice or files: the least any page
// that runs the program itself pays before its banner, between the plain
// page and the page.
function barePage(page) {
  const html = readFileSync(page, "latin1");
  // The page's policy names the hashes of its own scripts, which this page
  // does not have: it goes, with the head's script.
  const head = html.slice(0, html.indexOf("</head>")).replace(/<script>[\s\S]*?<\/script>/g, "")
    .replace(/<meta http-equiv="Content-Security-Policy"[^>]*>/i, "");
  const code = html.slice(html.search(/<script type="[^"]+" id="drills-code">/),
                          html.indexOf('<script id="page-script">'));
  const glue = readFileSync(join(dirname(page), "iloczynek.js"), "utf8")
    .replace(/"data:application\/octet-stream;base64,[A-Za-z0-9+/=]+"/, '""');
  const ten = JSON.parse(readFileSync(join(dirname(page), "programs.json"), "utf8"))
    .find((program) => program.name === "ilo_10").number;
  const starter = `
    import { FileStore } from "./file_store.js";
    import { RunHost } from "./host.js";
    import { ConsoleView } from "./view.js";
    const $ = (id) => document.getElementById(id);
    const host = new RunHost({
      output: new ConsoleView({ log: $("log"), live: $("live") }),
      files: new FileStore(localStorage),
    });
    const code = globalThis.IloczynekCode;
    createIloczynek({
      instantiateWasm(imports, receive) {
        receive(new WebAssembly.Instance(code.module, imports));
        return {};
      },
    }).then((drill) => {
      drill.iloHost = host;
      return drill.ccall("ilo_run", "number", ["number"], [${ten}], { async: true });
    });`;
  const esbuild = require("esbuild");
  const modules = esbuild.buildSync({
    stdin: { contents: starter, resolveDir: join(root, "web", "src") },
    bundle: true, format: "esm", write: false,
  }).outputFiles[0].text;
  const script = esbuild.transformSync(
    `(function () {\n"use strict";\n${glue}\n;\n${modules}\n})();`, { minify: true }).code;
  return `${head}</head><body><header><h1>Iloczynek</h1></header><main><section id="run">
<div id="log" class="log"></div><div id="live" class="visually-hidden" aria-live="polite"></div>
</section></main>
${code}<script>${script.replace(/<\/script/gi, "<\\/script")}</script>
</body></html>
`;
}

// The page's own HTML with its scripts removed: the menu, the files and
// the styles as the page has them, and nothing that runs.
function strippedPage(page) {
  return readFileSync(page, "latin1").replace(/<script\b[^>]*>[\s\S]*?<\/script>/gi, "");
}

// Lighthouse's slow 4G as the browser's own throttling applies it to each
// request (its "devtools" throttling of a mobile run), and its processor
// slowed 4 times.
const SLOW_4G = { offline: false, latency: 562.5, downloadThroughput: (1474.56 * 1024) / 8,
                  uploadThroughput: (675 * 1024) / 8 };
const CPU_SLOWDOWN = 4;
// Lighthouse's phone: 412 x 823 at 1.75.
const SLOW_PHONE = { viewport: { width: 412, height: 823 }, deviceScaleFactor: 1.75,
                     isMobile: true, hasTouch: true };

// Installed before a page's scripts run (where it has any): its largest
// contentful paint and layout shift as the browser reports them.
function watchPaint() {
  const seen = { lcp: null, shift: 0 };
  globalThis.__paint = seen;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) seen.lcp = entry.startTime;
  }).observe({ type: "largest-contentful-paint", buffered: true });
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (!entry.hadRecentInput) seen.shift += entry.value;
  }).observe({ type: "layout-shift", buffered: true });
}

// The first paint on a slow phone: the page and its script-less HTML in
// turn, each open in a fresh context (no cache, no service worker), over
// the throttled network with the processor slowed. Gives the medians of
// each page's first and largest contentful paint and its largest layout
// shift, and each open's figures.
async function measurePaints(browser, pageAt, strippedAt, opens) {
  const once = async (address) => {
    const context = await browser.newContext({ ...SLOW_PHONE, serviceWorkers: "block" });
    try {
      await context.addInitScript(watchPaint);
      const tab = await context.newPage();
      const cdp = await context.newCDPSession(tab);
      await cdp.send("Network.enable");
      await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
      await cdp.send("Network.emulateNetworkConditions", SLOW_4G);
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: CPU_SLOWDOWN });
      await tab.goto(address, { waitUntil: "load", timeout: 60_000 });
      // The largest paint is settled once the page has been idle a while.
      await tab.waitForTimeout(1500);
      return await tab.evaluate(() => ({
        fcp: performance.getEntriesByName("first-contentful-paint")[0]?.startTime ?? NaN,
        lcp: globalThis.__paint.lcp ?? NaN,
        shift: globalThis.__paint.shift,
        load: performance.getEntriesByType("navigation")[0].loadEventEnd,
      }));
    } finally {
      await context.close();
    }
  };
  const seen = { page: [], stripped: [] };
  for (let i = 0; i < opens; ++i) {
    seen.page.push(await once(pageAt));
    seen.stripped.push(await once(strippedAt));
  }
  const sums = (list) => ({
    fcp: median(list.map((o) => o.fcp)), lcp: median(list.map((o) => o.lcp)),
    load: median(list.map((o) => o.load)), shift: Math.max(...list.map((o) => o.shift)),
  });
  return { page: sums(seen.page), stripped: sums(seen.stripped), opens: seen };
}

// Installed before the page's scripts run: the start and end of the first
// compilation of WebAssembly, by the page's clock.
function watchCode() {
  const seen = { compiling: null, compiled: null };
  globalThis.__code = seen;
  WebAssembly.Module = new Proxy(WebAssembly.Module, {
    construct(target, a, newTarget) {
      seen.compiling ??= performance.now();
      const module = Reflect.construct(target, a, newTarget);
      seen.compiled ??= performance.now();
      return module;
    },
  });
}

// The drills' code made ready as the page opens (drills_code.js): the page
// (from disk, its menu, no program started) with a mark put just after the
// data block of the code, and its policy left out so that the mark's
// script runs; in a fresh tab for each open, the processor slowed
// `slowdown` times. Gives for every open the time from the mark to the
// WebAssembly's bytes (the script's own start, the inflater's tables,
// decoding the base64, unpacking) and then to the end of the compilation.
async function measureCode(browser, file, opens, slowdown) {
  const dir = mkdtempSync(join(tmpdir(), "ilo-bench-code-"));
  const marked = join(dir, "iloczynek.html");
  const html = readFileSync(file, "latin1");
  const block = /<script type="[^"]+" id="drills-code">[A-Za-z0-9+/=]*<\/script>/.exec(html);
  if (!block) throw new Error(`${file}: no data block of the drills' code`);
  writeFileSync(marked, html.replace(block[0], (text) =>
    text + '<script>performance.mark("drills-code")</script>')
    .replace(/<meta http-equiv="Content-Security-Policy"[^>]*>/i, ""), "latin1");
  const context = await browser.newContext({ serviceWorkers: "block" });
  const seen = [];
  try {
    await context.addInitScript(watchCode);
    for (let i = 0; i < opens; ++i) {
      const tab = await context.newPage();
      const cdp = await context.newCDPSession(tab);
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: slowdown });
      await tab.goto(pathToFileURL(marked).href);
      await tab.waitForFunction(() => globalThis.__code.compiled !== null, null, { polling: 20 });
      const code = await tab.evaluate(() => ({
        ...globalThis.__code, mark: performance.getEntriesByName("drills-code")[0].startTime,
      }));
      seen.push({ bytes: code.compiling - code.mark, compile: code.compiled - code.compiling });
      await tab.close();
    }
  } finally {
    await context.close();
    rmSync(dir, { recursive: true, force: true });
  }
  return seen;
}

// From a tap on 10.0 in the menu to its banner: in a fresh tab on a phone's
// screen, the processor slowed, the page settled; the time from the tap's
// pointerdown to the banner's line in the log's DOM, and to the end of the
// frame that shows it (the first task after that frame's callbacks, style,
// layout and paint). Gives both for every tap.
async function measureTaps(browser, url, taps) {
  const context = await browser.newContext({ ...SLOW_PHONE, serviceWorkers: "block" });
  const seen = [];
  try {
    for (let i = 0; i < taps; ++i) {
      const tab = await context.newPage();
      const cdp = await context.newCDPSession(tab);
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: CPU_SLOWDOWN });
      await tab.goto(url);
      await tab.waitForFunction(() => globalThis.iloczynek, null, { polling: 50 });
      // What the page does once it is idle (the runs read, the grade bands)
      // is done before the tap.
      await tab.waitForTimeout(2500);
      await tab.evaluate(() => {
        const tap = { down: null, banner: null, frame: null };
        globalThis.__tap = tap;
        document.addEventListener("pointerdown", (event) => { tap.down ??= event.timeStamp; },
                                  { capture: true });
        const log = document.getElementById("log");
        new MutationObserver((changes, observer) => {
          if (!log.textContent.includes("Iloczynek - wersja 10.0")) return;
          tap.banner = performance.now();
          observer.disconnect();
          requestAnimationFrame(() => {
            const after = new MessageChannel();
            after.port1.onmessage = () => { tap.frame = performance.now(); };
            after.port2.postMessage(null);
          });
        }).observe(log, { childList: true, subtree: true, characterData: true });
      });
      // A finger on the button's middle, and off again: the browser's own
      // touch events, with nothing of the driver's in between.
      const at = await tab.$eval("#run-ilo_10", (button) => {
        const box = button.getBoundingClientRect();
        return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
      });
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [at] });
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      await tab.waitForFunction(() => globalThis.__tap.frame !== null, null, { polling: 20 });
      const tap = await tab.evaluate(() => globalThis.__tap);
      seen.push({ dom: tap.banner - tap.down, frame: tap.frame - tap.down });
      await tab.close();
    }
  } finally {
    await context.close();
  }
  return seen;
}

// Lighthouse (installed with npm under DIR), as its command line runs it:
// the performance, accessibility and best-practices categories of one
// address, on its mobile settings or its desktop preset, with its simulated
// throttling (its default) or the browser's own ("devtools"). Gives the
// scores and the metrics. It runs beside this process, whose server it
// reaches.
async function lighthouse(dir, address, preset, throttling) {
  const cli = join(resolve(dir), "node_modules", "lighthouse", "cli", "index.js");
  const { stdout: out } = await promisify(execFile)(process.execPath, [
    cli, address, "--output=json", "--quiet",
    "--only-categories=performance,accessibility,best-practices",
    `--chrome-flags=--headless=new ${FLAGS.join(" ")}`,
    `--throttling-method=${throttling}`,
    ...(preset === "desktop" ? ["--preset=desktop"] : []),
  ], { env: { ...process.env, CHROME_PATH: args.chromium }, maxBuffer: 64 << 20 });
  const report = JSON.parse(out);
  const metric = (id) => report.audits[id].numericValue;
  const score = (id) => Math.round(report.categories[id].score * 100);
  return {
    scores: `${score("performance")} / ${score("accessibility")} / ${score("best-practices")}`,
    fcp: metric("first-contentful-paint"), lcp: metric("largest-contentful-paint"),
    tbt: metric("total-blocking-time"), cls: metric("cumulative-layout-shift"),
    si: metric("speed-index"),
  };
}

// A web server on this machine with the page and the files beside it, and
// the plain page as /plain.html, the drill alone as /bare.html, the page
// without its scripts as /stripped.html. What it sends is gzip-compressed
// for a browser that takes it, as a school's server sends it.
async function serve(page, bare) {
  const stripped = strippedPage(page);
  const zipped = new Map();
  // body: a Buffer or a string (sent as UTF-8); key: what the compressed
  // bytes are kept under.
  const send = (request, response, type, body, key) => {
    const headers = { "Content-Type": type };
    if (/\bgzip\b/.test(request.headers["accept-encoding"] || "")) {
      if (!zipped.has(key)) zipped.set(key, gzipSync(body));
      body = zipped.get(key);
      headers["Content-Encoding"] = "gzip";
    }
    response.writeHead(200, headers);
    response.end(body);
  };
  const dir = dirname(page);
  const types = { ".html": "text/html", ".js": "text/javascript",
                  ".webmanifest": "application/manifest+json" };
  const server = createServer((request, response) => {
    let name = new URL(request.url, "http://x").pathname.slice(1);
    // The other build in a directory of its own, so that its service
    // worker has a scope of its own and never replaces the page's.
    if (name.startsWith("beside/") && args.beside) {
      name = name.slice("beside/".length);
      if (name === basename(page)) {
        send(request, response, "text/html", readFileSync(args.beside), "beside");
        return;
      }
    }
    const own = { "plain.html": PLAIN, "bare.html": bare, "stripped.html": stripped };
    if (own[name]) {
      send(request, response, "text/html", own[name], name);
      return;
    }
    const type = types[name.slice(name.lastIndexOf("."))];
    try {
      send(request, response, type || "application/octet-stream", readFileSync(join(dir, name)),
           join(dir, name));
    } catch (e) {
      response.writeHead(404).end();
    }
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return server;
}

async function main() {
  const page = resolve(args.page);
  const url = pathToFileURL(page).href;
  const size = statSync(page).size;
  row("HTML file size", `${(size / 1024).toFixed(0)} KiB (${size} B)`, "< 200 KB",
      size < 200_000);
  const bare = barePage(page);
  const server = await serve(page, bare);
  const served = `http://127.0.0.1:${server.address().port}/${basename(page)}`;

  const profile = mkdtempSync(join(tmpdir(), "ilo-bench-chromium-"));
  let executable = args.chromium;
  if (args.rt) {
    executable = join(profile, "chromium-rt");
    writeFileSync(executable, `#!/bin/sh\nexec chrt -f 10 ${args.chromium} "$@"\n`,
                  { mode: 0o755 });
  }
  const context = await chromium.launchPersistentContext(join(profile, "profile"), {
    executablePath: executable, headless: true, args: FLAGS,
  });
  try {
    await context.addInitScript(instrument);

    // Opening the page to the banner, from disk and over http: the first
    // open, and the median and the largest of the others. Over http the
    // first open installs the service worker, which serves the later ones
    // when the network does not answer.
    // On a busy machine the wall time includes waiting for a processor, so
    // the renderer's CPU time to the banner (its main thread, and the whole
    // process) is shown beside it.
    const plainFile = join(profile, "plain.html");
    writeFileSync(plainFile, PLAIN);
    const plainAt = { "file://": pathToFileURL(plainFile).href,
                      http: new URL("plain.html", served).href };
    const bareFile = join(profile, "bare.html");
    writeFileSync(bareFile, bare, "latin1");
    const bareAt = { "file://": pathToFileURL(bareFile).href,
                     http: new URL("bare.html", served).href };
    const besideAt = args.beside && { "file://": pathToFileURL(resolve(args.beside)).href,
                                      http: new URL(`beside/${basename(page)}`, served).href };
    // One open in a fresh tab: the page's clock at the banner and at the
    // first contentful paint, and the renderer's CPU time to the banner.
    const openOnce = async (address) => {
      const tab = await context.newPage();
      const cdp = await context.newCDPSession(tab);
      await cdp.send("Performance.enable");
      const cpu = async () => {
        const { metrics } = await cdp.send("Performance.getMetrics");
        const get = (name) => metrics.find((m) => m.name === name).value * 1000;
        return { main: get("ThreadTime"), process: get("ProcessTime") };
      };
      const before = await cpu();
      await tab.goto(address);
      await tab.waitForFunction(() => globalThis.__bench.banner !== null, null,
                                { polling: 20, timeout: 10_000 });
      const after = await cpu();
      const banner = await tab.evaluate(() => globalThis.__bench.banner);
      await tab.waitForFunction(
        () => performance.getEntriesByName("first-contentful-paint").length > 0, null,
        { polling: 20, timeout: 10_000 });
      const paint = await tab.evaluate(
        () => performance.getEntriesByName("first-contentful-paint")[0].startTime);
      await tab.close();
      return { banner, paint, main: after.main - before.main,
               process: after.process - before.process };
    };
    for (const [where, address] of [["file://", url], ["http", served]]) {
      const opens = [];
      const mainCpu = [];
      const processCpu = [];
      const plain = [];
      const bareOpens = [];
      const paints = { page: [], plain: [], beside: [], bare: [] };
      const beside = { banner: [], main: [] };
      for (let i = 0; i < Number(args.opens); ++i) {
        const open = await openOnce(`${address}#ilo_10`);
        opens.push(open.banner);
        mainCpu.push(open.main);
        processCpu.push(open.process);
        paints.page.push(open.paint);
        // The plain page (and the other build) in turn with the page, so
        // that all meet the same load on the machine.
        const plainOpen = await openOnce(plainAt[where]);
        plain.push(plainOpen.banner);
        paints.plain.push(plainOpen.paint);
        const bareOpen = await openOnce(bareAt[where]);
        bareOpens.push(bareOpen.banner);
        paints.bare.push(bareOpen.paint);
        if (besideAt) {
          const other = await openOnce(`${besideAt[where]}#ilo_10`);
          beside.banner.push(other.banner);
          beside.main.push(other.main);
          paints.beside.push(other.paint);
        }
      }
      const later = opens.slice(1);
      const plainLater = plain.slice(1);
      const ratio = median(later) / median(plainLater);
      const paintRatio = median(paints.page.slice(1)) / median(paints.plain.slice(1));
      row(`${where}: open to banner, first open`, `${opens[0].toFixed(1)} ms`, "(shown)", true);
      row(`${where}: open to banner, median of ${later.length} more`,
          `${median(later).toFixed(1)} ms`, "< 150 ms", median(later) < 150);
      row(`${where}: open to banner, slowest`, `${Math.max(...opens).toFixed(1)} ms`,
          "(shown)", true);
      row("  renderer CPU to banner, main thread", `${median(mainCpu).toFixed(1)} ms`,
          "(shown, median)", true);
      row("  renderer CPU to banner, whole process", `${median(processCpu).toFixed(1)} ms`,
          "(shown, median)", true);
      row(`${where}: plain page to banner, median of ${plainLater.length}`,
          `${median(plainLater).toFixed(1)} ms`, "(shown)", true);
      row(`${where}: page / plain page`, `${ratio.toFixed(2)} x`, "(shown)", true);
      const bareMedian = median(bareOpens.slice(1));
      row(`${where}: the drill alone to banner, median`, `${bareMedian.toFixed(1)} ms`,
          "(shown)", true);
      row(`${where}: the drill alone / plain page`,
          `${(bareMedian / median(plainLater)).toFixed(2)} x`, "(shown)", true);
      row(`${where}: page / the drill alone`, `${(median(later) / bareMedian).toFixed(2)} x`,
          "(shown)", true);
      row(`${where}: first contentful paint, page / plain`,
          `${median(paints.page.slice(1)).toFixed(1)} / ` +
          `${median(paints.plain.slice(1)).toFixed(1)} ms`, "(shown, medians)", true);
      row(`${where}: first contentful paint, page / plain page`, `${paintRatio.toFixed(2)} x`,
          "(shown)", true);
      row(`${where}: first contentful paint, the drill alone`,
          `${median(paints.bare.slice(1)).toFixed(1)} ms`, "(shown, median)", true);
      if (besideAt) {
        const other = median(beside.banner.slice(1));
        row(`${where}: beside page: open to banner, median`, `${other.toFixed(1)} ms`,
            "(shown)", true);
        row("  beside page: renderer CPU to banner, main thread",
            `${median(beside.main).toFixed(1)} ms`, "(shown, median)", true);
        row(`${where}: beside page / plain page`, `${(other / median(plainLater)).toFixed(2)} x`,
            "(shown)", true);
        row(`${where}: beside page: first contentful paint, median`,
            `${median(paints.beside.slice(1)).toFixed(1)} ms`, "(shown)", true);
      }
    }

    // The first paint on a slow phone, beside the page without its
    // scripts; the tap on 10.0 to its banner; Lighthouse where it is
    // installed. In a browser of their own, whose contexts start empty.
    const fresh = await chromium.launch({ executablePath: executable, headless: true,
                                          args: FLAGS });
    try {
      const paints = await measurePaints(fresh, served, new URL("stripped.html", served).href,
                                         Number(args.paints));
      const { page: p, stripped: q } = paints;
      const opens = paints.opens.page.length;
      row(`slow phone: first contentful paint, median of ${opens}`, `${p.fcp.toFixed(0)} ms`,
          `<= 1.2 x ${q.fcp.toFixed(0)} ms`, p.fcp <= 1.2 * q.fcp);
      row("  the page without its scripts", `${q.fcp.toFixed(0)} ms`, "(shown)", true);
      row(`slow phone: largest contentful paint, median of ${opens}`, `${p.lcp.toFixed(0)} ms`,
          `<= 1.2 x ${q.lcp.toFixed(0)} ms`, p.lcp <= 1.2 * q.lcp);
      row("  the page without its scripts", `${q.lcp.toFixed(0)} ms`, "(shown)", true);
      row("slow phone: page / without scripts, FCP / LCP",
          `${(p.fcp / q.fcp).toFixed(2)} / ${(p.lcp / q.lcp).toFixed(2)} x`, "<= 1.2 x",
          p.fcp <= 1.2 * q.fcp && p.lcp <= 1.2 * q.lcp);
      row("slow phone: load event, page / without scripts",
          `${p.load.toFixed(0)} / ${q.load.toFixed(0)} ms`, "(shown, medians)", true);
      row("slow phone: layout shift, page / without scripts",
          `${p.shift.toFixed(4)} / ${q.shift.toFixed(4)}`, "< 0.02 (largest)", p.shift < 0.02);
      const taps = await measureTaps(fresh, url, Number(args.taps));
      const tapDom = median(taps.map((t) => t.dom));
      row(`tap on 10.0 to its banner (CPU x${CPU_SLOWDOWN}), median of ${taps.length}`,
          `${tapDom.toFixed(1)} ms`, "< 50 ms", tapDom < 50);
      row("  slowest", `${Math.max(...taps.map((t) => t.dom)).toFixed(1)} ms`, "(shown)", true);
      row("  to the end of the banner's frame, median",
          `${median(taps.map((t) => t.frame)).toFixed(1)} ms`, "(shown)", true);
      // The drills' code: to its bytes (decoded and unpacked), then
      // compiled, as the page opens from disk (the other build's beside it).
      for (const [name, file] of [["page", page], ["beside page", args.beside]]) {
        if (!file) continue;
        for (const slowdown of [1, CPU_SLOWDOWN]) {
          const code = await measureCode(fresh, resolve(file), Number(args.opens), slowdown);
          row(`${name}: drills' code to its bytes (CPU x${slowdown}), median`,
              `${median(code.map((c) => c.bytes)).toFixed(1)} ms`, "(shown)", true);
          row("  then compiled, median", `${median(code.map((c) => c.compile)).toFixed(1)} ms`,
              "(shown)", true);
        }
      }
    } finally {
      await fresh.close();
    }
    if (args.lighthouse) {
      for (const [preset, throttling] of [["mobile", "simulate"], ["mobile", "devtools"],
                                          ["desktop", "simulate"]]) {
        for (const [name, address] of [["page", served],
                                       ["without scripts", new URL("stripped.html", served).href]]) {
          const found = await lighthouse(args.lighthouse, address, preset, throttling);
          row(`Lighthouse ${preset} (${throttling}), ${name}: perf / a11y / best`, found.scores,
              "(shown)", true);
          row("  FCP / LCP / speed index",
              `${found.fcp.toFixed(0)} / ${found.lcp.toFixed(0)} / ${found.si.toFixed(0)} ms`,
              "(shown)", true);
          row("  total blocking time / CLS", `${found.tbt.toFixed(0)} ms / ${found.cls.toFixed(3)}`,
              "(shown)", true);
        }
      }
    }

    // Layout shift over the load, desktop and phone, the processor slowed.
    for (const [screen, metrics] of [
      ["desktop 1280 x 1000", { width: 1280, height: 1000, deviceScaleFactor: 1, mobile: false }],
      ["phone 412 x 915", { width: 412, height: 915, deviceScaleFactor: 2, mobile: true }]]) {
      const shifts = [];
      for (let i = 0; i < 3; ++i) {
        const tab = await context.newPage();
        const cdp = await context.newCDPSession(tab);
        await cdp.send("Emulation.setDeviceMetricsOverride", metrics);
        await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
        await tab.goto(url);
        await tab.waitForFunction(() => globalThis.iloczynek, null, { polling: 20 });
        await tab.waitForTimeout(1500);
        shifts.push(await tab.evaluate(() => globalThis.__bench.shift));
        await tab.close();
      }
      row(`layout shift over the load, ${screen}`, `${Math.max(...shifts).toFixed(4)}`,
          "< 0.02 (largest of 3)", Math.max(...shifts) < 0.02);
    }

    if (args.trace) {
      const tab = await context.newPage();
      const cdp = await context.newCDPSession(tab);
      const events = [];
      cdp.on("Tracing.dataCollected", (data) => events.push(...data.value));
      const complete = new Promise((done) => cdp.once("Tracing.tracingComplete", done));
      await cdp.send("Tracing.start", {
        categories: "devtools.timeline,disabled-by-default-devtools.timeline,v8,blink,loading," +
          "blink.user_timing,disabled-by-default-v8.compile",
        transferMode: "ReportEvents",
      });
      await tab.goto(`${url}#ilo_10`);
      await tab.waitForFunction(() => globalThis.__bench.banner !== null, null, { polling: 20 });
      await cdp.send("Tracing.end");
      await complete;
      writeFileSync(args.trace, JSON.stringify({ traceEvents: events }));
      console.log(`trace of one open from disk: ${args.trace}`);
      await tab.close();
    }
    server.close();
    if (args["startup-only"]) return;

    // Cadence: six wrong answers, each a typed verdict and a typed
    // correction line.
    const tab = await context.newPage();
    await tab.goto(`${url}#ilo_10`);
    await tab.waitForFunction(() => globalThis.iloczynek?.run, null, { polling: 20 });
    await tab.waitForFunction(() => globalThis.iloczynek.run.waiting(), null,
                              { polling: 20 });
    await tab.evaluate(() => globalThis.iloczynek.run.submit("1"));
    for (let q = 1; q <= 6; ++q) {
      await tab.waitForFunction(atPrompt, q, { polling: 20, timeout: 30_000 });
      await tab.evaluate(() => globalThis.iloczynek.run.submit("1000"));
    }
    await tab.waitForFunction(atPrompt, 7, { polling: 20, timeout: 30_000 });
    const gaps = typingGaps(await tab.evaluate(() => globalThis.__bench.writes));

    // The practice set (Trening, x7 only) types through the same routine:
    // its cadence, six wrong answers again.
    const practice = await context.newPage();
    await practice.goto(url);
    await practice.waitForFunction(() => globalThis.iloczynek, null, { polling: 20 });
    await practice.click("#run-practice");
    await practice.check("#practice input[type=checkbox][value='7']");
    await practice.click("#practice-start");
    for (let q = 1; q <= 6; ++q) {
      await practice.waitForFunction(atPrompt, q, { polling: 20, timeout: 30_000 });
      await practice.evaluate(() => globalThis.iloczynek.run.submit("1000"));
    }
    await practice.waitForFunction(atPrompt, 7, { polling: 20, timeout: 30_000 });
    const practiceGaps = typingGaps(await practice.evaluate(() => globalThis.__bench.writes));
    await practice.close();

    // Idle at a prompt: every Chromium process's CPU time over the wait.
    await tab.evaluate(() => { globalThis.__bench.recording = false; });
    const idleSeconds = Number(args.idle);
    const tabCdp = await context.newCDPSession(tab);
    await tabCdp.send("Performance.enable");
    const tabCpu = async () => (await tabCdp.send("Performance.getMetrics"))
      .metrics.find((m) => m.name === "ProcessTime").value;
    const tabBefore = await tabCpu();
    const cpuBefore = chromiumCpuSeconds();
    const wallBefore = performance.now();
    await new Promise((done) => setTimeout(done, idleSeconds * 1000));
    const wall = (performance.now() - wallBefore) / 1000;
    const idle = (chromiumCpuSeconds() - cpuBefore) / wall;
    const idleTab = (await tabCpu() - tabBefore) / wall;
    await tab.close();
    const mid = median(gaps);
    row(`typing gap, median of ${gaps.length}`, `${mid.toFixed(2)} ms`, "99 ms +- 1 ms",
        Math.abs(mid - 99) <= 1);
    row("typing gap, 5th / 95th percentile",
        `${quantile(gaps, 0.05).toFixed(2)} / ${quantile(gaps, 0.95).toFixed(2)} ms`, "(shown)", true);
    row("typing gap, largest", `${Math.max(...gaps).toFixed(2)} ms`, "(shown)", true);
    const practiceMid = median(practiceGaps);
    row(`practice set: typing gap, median of ${practiceGaps.length}`,
        `${practiceMid.toFixed(2)} ms`, "99 ms +- 1 ms", Math.abs(practiceMid - 99) <= 1);
    row(`idle at a prompt, CPU over ${idleSeconds} s (all processes)`,
        `${(idle * 100).toFixed(2)} % of a core`, "< 1 %", idle < 0.01);
    row("  the page's renderer process alone", `${(idleTab * 100).toFixed(2)} % of a core`,
        "(shown)", true);

    // Memory over a long run, in virtual time.
    if (!args.rt) {
      const long = await context.newPage();
      const cdp = await context.newCDPSession(long);
      await cdp.send("Performance.enable");
      await long.goto(`${url}#ilo_10`);
      await long.waitForFunction(() => globalThis.iloczynek?.run, null, { polling: 20 });
      // The stamps would grow with the run: off.
      await long.evaluate(() => { globalThis.__bench.recording = false; });
      await long.waitForFunction(() => globalThis.iloczynek.run.waiting(), null,
                                 { polling: 20 });
      await long.evaluate(() => globalThis.iloczynek.run.submit("1"));
      await cdp.send("Emulation.setVirtualTimePolicy", { policy: "advance" });
      const samples = [];
      const questions = Number(args.questions);
      for (let done = 0; done <= questions; done += 100) {
        if (done > 0) await long.evaluate(answer, done);
        await cdp.send("HeapProfiler.collectGarbage");
        const { metrics } = await cdp.send("Performance.getMetrics");
        const metric = (name) => metrics.find((m) => m.name === name).value;
        const wasm = await long.evaluate(
          () => globalThis.__bench.memories.at(-1)?.buffer.byteLength ?? 0);
        samples.push({ done, heap: metric("JSHeapUsedSize"), nodes: metric("Nodes"), wasm });
      }
      await long.close();
      for (const s of samples) {
        console.log(`  after ${String(s.done).padStart(4)} questions: JS heap ${(s.heap / 1024).toFixed(0)} KiB, ` +
                    `module memory ${(s.wasm / 1024).toFixed(0)} KiB, DOM nodes ${s.nodes}`);
      }
      // Flat: the heap grows while the log's scrollback (2,000 lines, one
      // text node each) fills, in the first few hundred questions; after that
      // the second half of the run may not go more than 10 % beyond the first
      // half's largest. The module's memory does not grow at all. The DOM's
      // node count stays within the scrollback beyond its count at the start.
      const firstHalf = samples.slice(0, Math.ceil(samples.length / 2));
      const secondHalf = samples.slice(firstHalf.length);
      const largest = (list, key) => Math.max(...list.map((s) => s[key]));
      const kib = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;
      row("JS heap, largest in 1st / 2nd half",
          `${kib(largest(firstHalf, "heap"))} / ${kib(largest(secondHalf, "heap"))}`,
          "2nd <= 1st + 10 %", largest(secondHalf, "heap") <= 1.1 * largest(firstHalf, "heap"));
      row(`module memory, question 0 / ${samples.at(-1).done}`,
          `${kib(samples[0].wasm)} / ${kib(samples.at(-1).wasm)}`, "no growth",
          samples.every((s) => s.wasm === samples[0].wasm));
      row("DOM nodes, at start / largest", `${samples[0].nodes} / ${largest(samples, "nodes")}`,
          `largest <= start + ${SCROLLBACK + LIVE_NODES}`,
        largest(samples, "nodes") <= samples[0].nodes + SCROLLBACK + LIVE_NODES);
    }

    await measureResults(context, url, row);
    await measureForm(context, url, row);
    await measureTeacher(context, url, row);
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

main().then(() => process.exit(rows.every((r) => r.met) ? 0 : 2), (e) => {
  console.error(`pomiar nie powiodl sie: ${e.stack || e}`);
  process.exit(1);
});
