// Large files against the page, in Debian's Chromium (headless), with the
// page opened from disk:
//   - a message file of 500 MB: the JS heap grows by under 16 MB (the page
//     refuses a file larger than its storage could hold before reading it);
//   - a class file of 30 MB imported into the class view: no task on the
//     page's main thread over 200 ms (the file is read, decoded and split a
//     slice at a time); the import's wall time beside it;
//   - a class file of 20,000 pupils, one run each: the longest task and the
//     wall time, the view drawn in one pass over the runs.
//
//   node bench/web_files_bench.mjs [--page FILE] [--chromium PATH]

import { closeSync, openSync, writeSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { isMain, runAlone } from "./web_bench_alone.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const Csv = await import(pathToFileURL(join(root, "web", "src", "results_csv.js")).href);

const MB = 1024 * 1024;

// Writes lines made by line(i) to a file, `size` bytes of them or
// `count` lines, after `first`; gives its path.
function writeLines(dir, name, { size = Infinity, count = Infinity }, line, first = "") {
  const path = join(dir, name);
  const fd = openSync(path, "w");
  let written = 0;
  let chunk = first;
  for (let i = 0; written + chunk.length < size && i < count; ++i) {
    chunk += line(i);
    if (chunk.length > MB) {
      writeSync(fd, chunk);
      written += chunk.length;
      chunk = "";
    }
  }
  if (chunk) writeSync(fd, chunk);
  closeSync(fd);
  return path;
}

// A class file: runs of `questions` questions, each under `pupil(run)`.
function classFile(dir, name, amount, pupil, questions) {
  const run = { id: "b", pupil: "x", time: Date.UTC(2026, 8, 1), program: "ilo_08", version: "8.0",
                range: 11, asked: 1, right: 1, wrong: 0, percent: 100, grade: "Bardzo dobry (5.0)",
                interrupted: false, questions: [[7, 8, 1, 1, 2000]] };
  const [header, row] = Csv.toCsv([run]).slice(1).split("\r\n");
  const fields = row.split(";");
  return writeLines(dir, name, amount, (i) => {
    const at = Math.floor(i / questions);
    fields[0] = pupil(at);
    fields[12] = String((i % questions) + 1);
    fields[20] = "b-" + at;
    return fields.join(";") + "\r\n";
  }, "\ufeff" + header + "\r\n");
}

async function heapMB(cdp) {
  await cdp.send("HeapProfiler.collectGarbage");
  const { usedSize } = await cdp.send("Runtime.getHeapUsage");
  return usedSize / MB;
}

// Imports a class file; gives the longest task while it was read and
// drawn, and the wall time to the import's message.
async function importClass(context, url, file) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => globalThis.iloczynek?.results);
  await page.click("#show-results");
  await page.click("#source-class");
  await page.evaluate(() => {
    globalThis.longest = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) globalThis.longest = Math.max(globalThis.longest, entry.duration);
    }).observe({ type: "longtask" });
    globalThis.importStart = performance.now();
  });
  await page.setInputFiles("#results-import", file);
  await page.waitForFunction(() => /Wczytano/.test(document.getElementById("results-note").textContent),
                             null, { timeout: 600_000, polling: 50 });
  // The view's frame after the message.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done))));
  const figures = await page.evaluate(() => ({
    longest: globalThis.longest, wall: performance.now() - globalThis.importStart,
    note: document.getElementById("results-note").textContent,
  }));
  await page.close();
  return figures;
}

export async function measureFiles(context, url, row, dir) {
  const message = writeLines(dir, "kpoz.txt", { size: 500 * MB }, (i) => `Brawo, to już ${i} dobra odpowiedź!\n`);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(url);
  await page.waitForFunction(() => globalThis.iloczynek?.results);
  const before = await heapMB(cdp);
  await page.setInputFiles("#load-kpoz\\.txt", message);
  await page.waitForFunction(() => /kpoz/.test(document.getElementById("files-note").textContent),
                             null, { timeout: 600_000 });
  const grown = (await heapMB(cdp)) - before;
  const said = await page.textContent("#files-note");
  await page.close();
  row("message file of 500 MB: JS heap growth", `${grown.toFixed(1)} MB`, "< 16 MB", grown < 16);
  row("  the page says", said.slice(0, 60), "(shown)", true);

  const big = classFile(dir, "klasa-30.csv", { size: 30 * MB }, (run) => "Uczeń " + (run >> 4), 16);
  const thirty = await importClass(context, url, big);
  row("class file of 30 MB: longest main-thread task", `${thirty.longest.toFixed(0)} ms`, "< 200 ms",
      thirty.longest < 200);
  row("  import to its message", `${(thirty.wall / 1000).toFixed(1)} s`, "(shown)", true);

  const wide = classFile(dir, "klasa-20000.csv", { count: 20000 }, (run) => "Uczeń " + run, 1);
  const twenty = await importClass(context, url, wide);
  row("20,000 pupils: longest main-thread task", `${twenty.longest.toFixed(0)} ms`, "(shown)", true);
  row("  import and view to its message", `${(twenty.wall / 1000).toFixed(1)} s`, "(shown)", true);
}

if (isMain(import.meta.url)) await runAlone(measureFiles, { targetWidth: 10 });
