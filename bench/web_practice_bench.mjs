// The practice set's choice of pairs (web/src/practice.js) against its
// target, under node (the module is pure: no page, no storage):
//   - choosing the next pair from a history of 1,000 runs takes under 2 ms
//     (median): the pupil's runs picked out of the history, the facts' sums
//     and weights made from them, and one pair drawn;
// beside it, what a set pays per question once it has started: recording
// an answer and drawing the next pair; and, in Debian's Chromium (headless)
// with the built page opened from disk, where the page carries both
// scripts:
//   - opening the practice form with that history takes under 50 ms: the
//     pupil's runs read from the page's store, the facts' sums made, the
//     form built, mounted and laid out, in 10 freshly loaded tabs; and
//     then the set's first pair from those sums ("Zacznij").
//
//   node bench/web_practice_bench.mjs [--runs 1000] [--repeats 200]
//                                     [--page FILE] [--chromium PATH]

import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(import.meta.url);
const P = require(join(root, "web", "src", "practice.js"));

const { values: args } = parseArgs({
  options: {
    runs: { type: "string", default: "1000" },
    repeats: { type: "string", default: "200" },
    page: { type: "string", default: join(root, "build", "web", "iloczynek.html") },
    chromium: { type: "string", default: "/usr/bin/chromium" },
  },
});
const RUNS = Number(args.runs);
const REPEATS = Number(args.repeats);
const QUESTIONS = 20;

// 1,000 runs of 20 questions as the page records them (the most it keeps),
// all of one pupil, so that every run counts; misses and slow answers
// scattered over the facts.
function history() {
  const runs = [];
  const start = Date.UTC(2026, 8, 1);
  for (let i = 0; i < RUNS; ++i) {
    const questions = [];
    for (let q = 0; q < QUESTIONS; ++q) {
      const missed = (i + q) % 7 === 0;
      questions.push([(i + q) % 11, (i * 7 + q) % 11, missed ? 2 : 1, 1,
                      1500 + ((i * 13 + q * 29) % 4000)]);
    }
    runs.push({ id: "bench-" + i, pupil: "Ala", time: start + i * 3_600_000,
                program: "ilo_10", version: "10.0", range: 11, questions });
  }
  return runs;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function measure(repeats, once) {
  for (let i = 0; i < 20; ++i) once(i); // warm up
  const times = [];
  for (let i = 0; i < repeats; ++i) {
    const started = performance.now();
    once(i);
    times.push(performance.now() - started);
  }
  return { median: median(times), slowest: Math.max(...times) };
}

const runs = history();
const tables = [[7], [2, 7], P.TABLES];
let sink = 0;

const rows = [];
// The first choice in this process, before the code is optimised: what a
// page's first set pays.
{
  const started = performance.now();
  const cpuBefore = process.cpuUsage();
  const picker = new P.PairPicker({ tables: [2, 7], runs: P.pupilRuns(runs, "Ala"), seed: 1 });
  sink += picker.next().left;
  const { user, system } = process.cpuUsage(cpuBefore);
  const ms = performance.now() - started;
  const cpuMs = (user + system) / 1000;
  rows.push([`first pair in a fresh process, ${RUNS} runs, tables 2,7`,
             { median: ms, slowest: ms }, "shown"]);
  rows.push(["  the same, CPU time of the process", { median: cpuMs, slowest: cpuMs }, "shown"]);
}
for (const chosen of tables) {
  const first = measure(REPEATS, (i) => {
    const picker = new P.PairPicker({ tables: chosen, runs: P.pupilRuns(runs, "Ala"),
                                      seed: i + 1 });
    sink += picker.next().left;
  });
  rows.push([`next pair from ${RUNS} runs, tables ${chosen.join(",")}`, first, "< 2 ms"]);
}
const picker = new P.PairPicker({ tables: P.TABLES, runs: P.pupilRuns(runs, "Ala"), seed: 9 });
const perQuestion = measure(REPEATS * 10, (i) => {
  const { left, right } = picker.next();
  picker.record({ left, right, correct: i % 5 !== 0, ms: 1000 + (i % 3000) });
  sink += left;
});
rows.push(["in a set: record an answer, draw the next (all tables)", perQuestion, "shown"]);

// In the page: the history into the page's own store.
function fill(runs) {
  const { results } = globalThis.iloczynek;
  results.clear();
  for (const run of runs) {
    const saved = results.add(run);
    if (!saved.saved) throw new Error("storage refused run " + run.id + ": " + saved.failure);
  }
}

// In the page: the form opened for the pupil with the history; the time
// from the start to the form laid out.
function openForm() {
  const { PracticeForm } = globalThis.IloczynekPracticeForm;
  const P = globalThis.IloczynekPractice;
  const t0 = performance.now();
  const all = globalThis.iloczynek.results.runs();
  const t1 = performance.now();
  const runs = P.pupilRuns(all, "Ala");
  const stats = P.factStats(runs);
  const t2 = performance.now();
  const form = new PracticeForm({ hasHistory: stats.practised().facts > 0 });
  document.body.append(form.element);
  void document.body.offsetHeight; // the layout
  const t3 = performance.now();
  // "Zacznij": the set's first pair from the sums the form made.
  const picker = new P.PairPicker({ tables: [2, 7], stats, seed: 1 });
  picker.next();
  const t4 = performance.now();
  return { ms: t3 - t0, read: t1 - t0, sums: t2 - t1, form: t3 - t2, start: t4 - t3,
           runs: runs.length };
}

async function measureForm() {
  const require = createRequire(join(root, "web", "package.json"));
  const { chromium } = require("playwright-core");
  const profile = mkdtempSync(join(tmpdir(), "ilo-bench-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: args.chromium, headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run"],
  });
  try {
    const url = pathToFileURL(args.page).href;
    const tab = await context.newPage();
    await tab.goto(url);
    await tab.waitForFunction(() => globalThis.iloczynek?.results, null, { polling: 20 });
    await tab.evaluate(fill, runs);
    await tab.waitForTimeout(2000);
    await tab.close();
    const times = [];
    const cpu = [];
    const sums = [];
    const starts = [];
    for (let i = 0; i < 10; ++i) {
      const view = await context.newPage();
      const cdp = await context.newCDPSession(view);
      await cdp.send("Performance.enable");
      const threadMs = async () => {
        const { metrics } = await cdp.send("Performance.getMetrics");
        return metrics.find((m) => m.name === "ThreadTime").value * 1000;
      };
      await view.goto(url);
      await view.waitForFunction(() => globalThis.iloczynek?.results, null, { polling: 20 });
      // Settled, as a page is by the time a pupil opens the form.
      await view.waitForTimeout(1500);
      const before = await threadMs();
      const opened = await view.evaluate(openForm);
      cpu.push((await threadMs()) - before);
      if (opened.runs !== RUNS) throw new Error(`the form read ${opened.runs} runs`);
      times.push(opened.ms);
      sums.push(opened.sums);
      starts.push(opened.start);
      if (process.env.ILO_BENCH_DETAIL) console.log(opened);
      await view.close();
    }
    return [
      { median: median(times), slowest: Math.max(...times) },
      { median: median(cpu), slowest: Math.max(...cpu) },
      { median: median(sums), slowest: Math.max(...sums) },
      { median: median(starts), slowest: Math.max(...starts) },
    ];
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

if (existsSync(args.page) && existsSync(args.chromium)) {
  const [open, cpu, sums, start] = await measureForm();
  rows.push([`opening the form with ${RUNS} runs (Chromium, 10 fresh tabs)`, open, "< 50 ms"]);
  rows.push(["  the same, renderer main-thread CPU", cpu, "shown"]);
  rows.push(["  of which the facts' sums, a fresh tab's first", sums, "shown"]);
  rows.push(["then Zacznij: the first pair from the form's sums (fresh tab)", start, "< 2 ms"]);
} else {
  console.log(`no page (${args.page}) or no Chromium: the form is not measured`);
}

console.log(`node ${process.version}; ${RUNS} runs of ${QUESTIONS} questions; ` +
            `${REPEATS} repeats (checksum ${sink % 10})`);
console.log("| Figure | Median | Slowest | Target |");
console.log("|---|---|---|---|");
for (const [name, { median: m, slowest }, target] of rows) {
  console.log(`| ${name} | ${m.toFixed(3)} ms | ${slowest.toFixed(3)} ms | ${target} |`);
}
