// The results view against its targets, in Debian's Chromium (headless),
// with the page opened from disk:
//   - opening the results view with 1,000 runs of 20 questions kept (the
//     most the page keeps) takes under 100 ms: from the click on "Wyniki" to
//     the view laid out (its chart, grid and sums over all the runs, the
//     table's newest 50 rows), timed by the page's own clock; each of 10
//     opens is in a freshly loaded page, so the runs are read from storage;
//   - recording a run adds under 5 ms to its end: the page's own figure for
//     the recording at the end of a run of 20 questions, with 1,000 runs
//     kept (so the oldest is dropped as well).
//
// Called by web_page_bench.mjs; runs on its own too:
//   node bench/web_results_bench.mjs [--page FILE] [--chromium PATH]

import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(join(root, "web", "package.json"));

const RUNS = 1000;
const QUESTIONS = 20;

// In the page: 1,000 runs of 20 questions each, as the page records them,
// straight into the database (the page's own store, so that the format is
// the page's). Gives the records' size as JSON, in characters.
async function fill([runs, questions]) {
  const { results } = globalThis.iloczynek;
  await results.clear();
  const writes = [];
  let chars = 0;
  const start = Date.UTC(2026, 8, 1);
  const programs = [["ilo_10", "10.0"], ["ilo_08", "8.0"]];
  for (let i = 0; i < runs; ++i) {
    const right = 10 + (i % 11);
    const qs = [];
    for (let q = 0; q < questions; ++q) {
      qs.push([(i + q) % 11, (i * 7 + q) % 11, q < right ? 1 : 2, 1, 2000 + q * 10]);
    }
    const [program, version] = programs[i % 2];
    const percent = Math.floor((right * 100) / questions);
    const run = {
      id: "bench-" + i, pupil: ["Ala", "Olek", "Zuzia", "Janek"][i % 4],
      time: start + i * 3_600_000, program, version, range: 11,
      asked: questions + (questions - right), right: questions, wrong: questions - right,
      percent, grade: "Dobry (4.0)", interrupted: false, questions: qs,
    };
    chars += JSON.stringify(run).length;
    writes.push(results.add(run));
  }
  for (const saved of await Promise.all(writes)) {
    if (!saved.saved) throw new Error("storage refused a run: " + saved.failure);
  }
  return chars;
}

// In the page: opens the view, and gives the time from the click to the
// view laid out, and to the next frame.
async function openView() {
  const button = document.getElementById("show-results");
  const t0 = performance.now();
  button.click();
  await new Promise((done) => {
    const check = () => {
      if (document.querySelector("#results-runs tbody tr")) done();
      else setTimeout(check, 0);
    };
    check();
  });
  void document.body.offsetHeight; // the layout
  const laidOut = performance.now() - t0;
  await new Promise((done) => requestAnimationFrame(() => done()));
  const runs = Number(document.getElementById("results-summary").textContent.match(/^\d+/)[0]);
  return { laidOut, frame: performance.now() - t0, runs };
}

// In the page: a run of 20 questions of 10.0 through the page's own start
// and end of a run, its judgements as the program announces them; gives the
// page's figure for the recording.
async function recordOne(questions) {
  const page = globalThis.iloczynek;
  const recorded = new Promise((done) => document.addEventListener("iloczynek-recorded", done,
                                                                   { once: true }));
  const program = page.PROGRAMS.find((p) => p.name === "ilo_10");
  const host = page.makeHost();
  page.beginRun(program, host);
  let right = 0;
  let wrong = 0;
  for (let q = 0; q < questions; ++q) {
    const correct = q % 4 !== 0;
    host.judged(q % 11, (q * 3) % 11, 11, correct);
    if (correct) ++right;
    else ++wrong;
    host.tally({ asked: right + wrong, right, wrong,
                 percent: Math.floor((right * 100) / (right + wrong)), grade: "Dostateczny (3.0)" });
  }
  page.endRun(program, "Ćwiczenie 10.0 zakończone.");
  await recorded;
  return page.recordMs;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Measures in `context` (a Chromium context) the page at `url`; reports
// each figure through row(name, value, target, met).
export async function measureResults(context, url, row) {
  const tab = await context.newPage();
  await tab.goto(url);
  await tab.waitForFunction(() => globalThis.iloczynek?.results, null, { polling: 20 });
  const chars = await tab.evaluate(fill, [RUNS, QUESTIONS]);
  // The storage's writes reach the other tabs a moment later.
  await tab.waitForTimeout(2000);
  await tab.close();
  row("results kept: runs, records as JSON", `${RUNS} x ${QUESTIONS} q, ${(chars / 1024).toFixed(0)} Ki chars`,
      "(shown)", true);

  const opens = [];
  const frames = [];
  const cpu = [];
  for (let i = 0; i < 10; ++i) {
    const view = await context.newPage();
    const cdp = await context.newCDPSession(view);
    await cdp.send("Performance.enable");
    const threadMs = async () => {
      const { metrics } = await cdp.send("Performance.getMetrics");
      return metrics.find((m) => m.name === "ThreadTime").value * 1000;
    };
    await view.goto(url);
    // The page has settled, as it has by the time a teacher clicks: it has
    // made the next run's module and read the runs while idle.
    await view.waitForFunction(() => globalThis.iloczynek?.results, null, { polling: 20 });
    await view.waitForTimeout(1500);
    const before = await threadMs();
    const { laidOut, frame, runs } = await view.evaluate(openView);
    cpu.push((await threadMs()) - before);
    if (runs !== RUNS) throw new Error(`the view counts ${runs} runs, not ${RUNS}`);
    opens.push(laidOut);
    frames.push(frame);
    await view.close();
  }
  row(`results view with ${RUNS} runs, median of 10`, `${median(opens).toFixed(1)} ms`, "< 100 ms",
      median(opens) < 100);
  row("  slowest; median to the next frame",
      `${Math.max(...opens).toFixed(1)} / ${median(frames).toFixed(1)} ms`, "(shown)", true);
  // On a busy machine the wall time includes waiting for a processor; the
  // renderer's main-thread CPU time for the same open is shown beside it.
  row("  renderer main-thread CPU, median", `${median(cpu).toFixed(1)} ms`, "(shown)", true);

  const records = [];
  const tab2 = await context.newPage();
  await tab2.goto(url);
  await tab2.waitForFunction(() => globalThis.iloczynek?.results, null, { polling: 20 });
  for (let i = 0; i < 10; ++i) records.push(await tab2.evaluate(recordOne, QUESTIONS));
  const kept = await tab2.evaluate(() => globalThis.iloczynek.results.runs().length);
  await tab2.evaluate(() => globalThis.iloczynek.results.clear());
  await tab2.close();
  if (kept !== RUNS) throw new Error(`${kept} runs kept after recording, not ${RUNS}`);
  row(`recording a run (${RUNS} kept), median of 10`, `${median(records).toFixed(2)} ms`, "< 5 ms",
      median(records) < 5);
  row("  recording, slowest", `${Math.max(...records).toFixed(2)} ms`, "(shown)", true);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const { chromium } = require("playwright-core");
  const { values: args } = parseArgs({
    options: {
      page: { type: "string", default: join(root, "build", "web", "iloczynek.html") },
      chromium: { type: "string", default: "/usr/bin/chromium" },
    },
  });
  const FLAGS = ["--no-sandbox", "--headless", "--disable-gpu", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 "--disable-default-apps"];
  const profile = mkdtempSync(join(tmpdir(), "ilo-bench-chromium-"));
  const rows = [];
  const row = (name, value, target, met) => {
    rows.push(met);
    console.log(`${name.padEnd(44)} ${value.padStart(22)}   target ${target.padEnd(22)} ${met ? "met" : "MISSED"}`);
  };
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: args.chromium, headless: true, args: FLAGS,
    });
    await measureResults(context, pathToFileURL(resolve(args.page)).href, row);
  } catch (e) {
    console.error(`pomiar nie powiódł się: ${e.stack || e}`);
    process.exitCode = 1;
  } finally {
    await context?.close();
    rmSync(profile, { recursive: true, force: true });
  }
  if (process.exitCode !== 1) process.exitCode = rows.every(Boolean) ? 0 : 2;
}
