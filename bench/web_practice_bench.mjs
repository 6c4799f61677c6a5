// The practice set's choice of pairs (web/src/practice.js) against its
// targets. Under node (the module is pure: no page, no storage):
//   - choosing the next pair from a history of 1,000 runs takes under 2 ms
//     (median): the pupil's runs picked out of the history, the facts' sums
//     and levels by calendar day made from them, the set planned (its weak
//     third and the rest), and its first pair given;
// beside it, the first such choice in a fresh process, and what a set pays
// per question once it has started (recording an answer, drawing the next
// pair). In Debian's Chromium (headless), with the built page opened from
// disk, which carries practice.js and practice_form.js:
//   - opening the practice form with that history takes under 50 ms: the
//     pupil's runs read from the page's store, the facts' sums made, the
//     form built, mounted and laid out, in 10 freshly loaded tabs; then the
//     set's first pair from those sums ("Zacznij").
//
// Called by web_page_bench.mjs (the Chromium part); runs on its own too:
//   node bench/web_practice_bench.mjs [--runs 1000] [--repeats 200]
//                                     [--page FILE] [--chromium PATH]

import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";
import { sourceModules } from "../web/test/page.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(join(root, "web", "package.json"));
const P = require(join(root, "web", "src", "practice.js"));

const QUESTIONS = 20;

// `count` runs of 20 questions as the page records them (1,000 is the most
// it keeps), all of one pupil, so that every run counts; misses and slow
// answers scattered over the facts.
function history(count) {
  const runs = [];
  const start = Date.UTC(2026, 8, 1);
  for (let i = 0; i < count; ++i) {
    const questions = [];
    for (let q = 0; q < QUESTIONS; ++q) {
      const missed = (i + q) % 7 === 0;
      questions.push([(i + q) % 11, (i * 7 + q) % 11, missed ? 2 : 1, 1,
                      1500 + ((i * 13 + q * 29) % 4000)]);
    }
    runs.push({ id: "bench-" + i, pupil: "Ala", time: start + i * 3_600_000,
                program: "ilo_10", version: "10.0", range: 11, asked: QUESTIONS,
                right: QUESTIONS, wrong: 0, percent: 100, grade: "Bardzo dobry (5.0)",
                interrupted: false, questions });
  }
  return runs;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(value < 1 ? 3 : 1)} ms`;

// Node: reports each figure through row(name, value, target, met).
export function measureChoice(runCount, repeats, row) {
  const runs = history(runCount);
  let sink = 0;

  // The first choice in this process, before the code is optimised: what a
  // page's first set pays if it reads the history when the set starts.
  const started = performance.now();
  const cpuBefore = process.cpuUsage();
  const now = runs.at(-1).time + 86_400_000;
  const first = new P.PairPicker({ tables: [2, 7], questions: 10, runs: P.pupilRuns(runs, "Ala"),
                                   now, seed: 1 });
  sink += first.next().left;
  const { user, system } = process.cpuUsage(cpuBefore);
  row(`first pair in a fresh process, ${runCount} runs (wall / CPU)`,
      `${ms(performance.now() - started)} / ${ms((user + system) / 1000)}`, "(shown)", true);

  const time = (count, once) => {
    for (let i = 0; i < 20; ++i) once(i); // warm up
    const times = [];
    for (let i = 0; i < count; ++i) {
      const t0 = performance.now();
      once(i);
      times.push(performance.now() - t0);
    }
    return times;
  };
  for (const [tables, questions] of [[[7], 10], [[2, 7], 20], [P.TABLES, 30]]) {
    const times = time(repeats, (i) => {
      const picker = new P.PairPicker({ tables, questions, runs: P.pupilRuns(runs, "Ala"), now,
                                        seed: i + 1 });
      sink += picker.next().left;
    });
    row(`next pair from ${runCount} runs, tables ${tables.join(",")}, set of ${questions}, median`,
        ms(median(times)),
        "< 2 ms", median(times) < 2);
  }
  const stats = P.factStats(P.pupilRuns(runs, "Ala"));
  let picker = null;
  const perQuestion = time(repeats * 10, (i) => {
    let ask = picker && picker.next();
    if (!ask) {
      picker = new P.PairPicker({ tables: P.TABLES, questions: 30, stats, now, seed: i + 9 });
      ask = picker.next();
    }
    picker.record({ left: ask.left, right: ask.right, correct: i % 5 !== 0, ms: 1000 + (i % 3000) });
    sink += ask.left;
  });
  row("in a set: record an answer, draw the next, median", ms(median(perQuestion)), "(shown)",
      sink >= 0);
}

const PRACTICE_MODULES = sourceModules({ IloczynekPractice: "practice.js",
                                         IloczynekPracticeForm: "practice_form.js" });

// In the page: the history into the page's own store.
async function fill(runs) {
  const { results } = globalThis.iloczynek;
  await results.clear();
  for (const saved of await Promise.all(runs.map((run) => results.add(run)))) {
    if (!saved.saved) throw new Error("storage refused a run: " + saved.failure);
  }
}

// In the page: the form opened for the pupil with the history, then the
// set's first pair from the sums the form made.
function openForm() {
  const { PracticeForm } = globalThis.IloczynekPracticeForm;
  const P = globalThis.IloczynekPractice;
  const t0 = performance.now();
  const runs = P.pupilRuns(globalThis.iloczynek.results.runs(), "Ala");
  const stats = P.factStats(runs);
  const t1 = performance.now();
  const form = new PracticeForm({
    hasHistory: { facts: stats.practised().facts, due: stats.dueCount(P.dayNumber(Date.now())) },
  });
  document.body.append(form.element);
  void document.body.offsetHeight; // the layout
  const t2 = performance.now();
  const picker = new P.PairPicker({ tables: [2, 7], questions: 10, stats, seed: 1 });
  picker.next();
  const t3 = performance.now();
  return { open: t2 - t0, sums: t1 - t0, start: t3 - t2, runs: runs.length };
}

// Chromium: measures in `context` the page at `url`; reports each figure
// through row(name, value, target, met). Leaves the page's store empty.
export async function measureForm(context, url, row, runCount = 1000) {
  const tab = await context.newPage();
  await tab.goto(url);
  await tab.waitForFunction(() => globalThis.iloczynek?.results, null, { polling: 20 });
  await tab.evaluate(fill, history(runCount));
  await tab.waitForTimeout(2000);
  await tab.close();
  const opens = [];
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
    // The practice modules as the page has them, beside its own script.
    await view.evaluate(PRACTICE_MODULES);
    const before = await threadMs();
    const opened = await view.evaluate(openForm);
    cpu.push((await threadMs()) - before);
    if (opened.runs !== runCount) throw new Error(`the form read ${opened.runs} runs`);
    opens.push(opened.open);
    sums.push(opened.sums);
    starts.push(opened.start);
    if (i === 9) await view.evaluate(() => globalThis.iloczynek.results.clear());
    await view.close();
  }
  row(`practice form with ${runCount} runs, median of 10`, ms(median(opens)), "< 50 ms",
      median(opens) < 50);
  // On a busy machine the wall time includes waiting for a processor.
  row("  renderer main-thread CPU (form and first pair), median", ms(median(cpu)), "(shown)",
      true);
  row("  of which the facts' sums; slowest open", `${ms(median(sums))}; ${ms(Math.max(...opens))}`,
      "(shown)", true);
  row("  then Zacznij: the first pair from the form's sums, median", ms(median(starts)),
      "(shown)", true);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const { values: args } = parseArgs({
    options: {
      runs: { type: "string", default: "1000" },
      repeats: { type: "string", default: "200" },
      page: { type: "string", default: join(root, "build", "web", "iloczynek.html") },
      chromium: { type: "string", default: "/usr/bin/chromium" },
    },
  });
  const rows = [];
  const row = (name, value, target, met) => {
    rows.push(met);
    console.log(`${name.padEnd(64)} ${String(value).padStart(22)}  ${target.padEnd(9)} ` +
                `${target === "(shown)" ? "" : met ? "met" : "MISSED"}`);
  };
  console.log(`node ${process.version}`);
  measureChoice(Number(args.runs), Number(args.repeats), row);
  if (existsSync(args.page) && existsSync(args.chromium)) {
    const { chromium } = require("playwright-core");
    const profile = mkdtempSync(join(tmpdir(), "ilo-bench-"));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: args.chromium, headless: true,
      args: ["--no-sandbox", "--disable-gpu", "--no-first-run"],
    });
    try {
      await measureForm(context, pathToFileURL(args.page).href, row, Number(args.runs));
    } finally {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    }
  } else {
    console.log(`no page (${args.page}) or no Chromium: the form is not measured`);
  }
  process.exit(rows.every(Boolean) ? 0 : 2);
}
