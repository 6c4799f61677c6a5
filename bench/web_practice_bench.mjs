// The practice set's choice of pairs (web/src/practice.js) against its
// target, under node (the module is pure: no page, no storage):
//   - choosing the next pair from a history of 1,000 runs takes under 2 ms
//     (median): the pupil's runs picked out of the history, the facts' sums
//     and weights made from them, and one pair drawn;
// beside it, what a set pays per question once it has started: recording
// an answer and drawing the next pair.
//
//   node bench/web_practice_bench.mjs [--runs 1000] [--repeats 200]

import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(import.meta.url);
const P = require(join(root, "web", "src", "practice.js"));

const { values: args } = parseArgs({
  options: {
    runs: { type: "string", default: "1000" },
    repeats: { type: "string", default: "200" },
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

console.log(`node ${process.version}; ${RUNS} runs of ${QUESTIONS} questions; ` +
            `${REPEATS} repeats (checksum ${sink % 10})`);
console.log("| Figure | Median | Slowest | Target |");
console.log("|---|---|---|---|");
for (const [name, { median: m, slowest }, target] of rows) {
  console.log(`| ${name} | ${m.toFixed(3)} ms | ${slowest.toFixed(3)} ms | ${target} |`);
}
