// Sprawdzian's countdown against its targets, in Debian's Chromium
// (headless) with the built page opened from disk: a timed check of 25 in
// which no question is answered, each ended by its countdown and Dalej
// pressed at once.
//   - the countdown's end: from the start of a question's read (the prompt
//     has just been written and its 6 s bound set) to the moment the
//     page's host ends it; target: median within 50 ms of 6 s;
//   - idle during a countdown: the CPU time (user and system, from /proc)
//     of all Chromium's processes over 5 s of each question's countdown
//     (from 0.5 s after its start), the bar running; target: under 1 % of
//     a core. Beside it the page's renderer alone, and both at a prompt
//     of a check without a time limit (no countdown).
//
//   node bench/web_check_bench.mjs [--page FILE] [--chromium PATH]
//                                  [--questions 25]   (fewer: a quick look)

import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { performance } from "node:perf_hooks";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

import { chromiumCpuSeconds } from "./chromium_cpu.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(join(root, "web", "package.json"));
const { chromium } = require("playwright-core");

const { values: args } = parseArgs({
  options: {
    page: { type: "string", default: join(root, "build", "web", "iloczynek.html") },
    chromium: { type: "string", default: "/usr/bin/chromium" },
    questions: { type: "string", default: "25" },
  },
});

const QUESTIONS = Number(args.questions);
const LIMIT_MS = 6000;


const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const profile = mkdtempSync(join(tmpdir(), "ilo-check-bench-"));
let failed = false;
const context = await chromium.launchPersistentContext(profile, {
  executablePath: args.chromium, headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--no-first-run"],
});
try {
  const page = await context.newPage();
  await page.goto(pathToFileURL(args.page).href);
  await page.waitForFunction(() => globalThis.iloczynek);
  // Every bounded read's length, as the page's host ends it.
  await page.evaluate(() => {
    const proto = Object.getPrototypeOf(globalThis.iloczynek.makeHost());
    const read = proto.read;
    globalThis.__check = [];
    proto.read = function (max, deadline = 0) {
      const started = performance.now();
      const reading = read.call(this, max, deadline);
      if (deadline > 0) {
        reading.then((bytes) => {
          if (bytes === false) {
            globalThis.__check.push({ took: performance.now() - started,
                                      late: performance.now() - deadline });
          }
        });
      }
      return reading;
    };
  });
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const rendererCpu = async () => (await cdp.send("Performance.getMetrics"))
    .metrics.find((m) => m.name === "ProcessTime").value;
  // Five seconds at a time: every Chromium process's CPU and the page's
  // renderer's, added to `into`.
  const measure = async (into) => {
    const cpuBefore = chromiumCpuSeconds();
    const rendererBefore = await rendererCpu();
    const wallBefore = performance.now();
    await sleep(5000);
    into.cpu += chromiumCpuSeconds() - cpuBefore;
    into.renderer += await rendererCpu() - rendererBefore;
    into.wall += (performance.now() - wallBefore) / 1000;
  };
  await page.click("#run-practice");
  await page.click("#check-start");
  const atDalej = () => page.waitForFunction(
    () => document.activeElement?.classList.contains("next"), null,
    { polling: 50, timeout: 30_000 });
  const counting = { cpu: 0, renderer: 0, wall: 0 };
  for (let question = 1; question <= QUESTIONS; ++question) {
    await page.waitForFunction((n) => globalThis.__check.length >= n - 1 &&
                                      globalThis.iloczynek.run?.reader, question,
                               { polling: 20, timeout: 30_000 });
    await sleep(500);
    await measure(counting);
    await atDalej();
    if (question < QUESTIONS) await page.keyboard.press("Enter");
  }
  // Beside it, the same at a prompt with no countdown: the first question
  // of a check without a time limit, three times five seconds.
  const still = { cpu: 0, renderer: 0, wall: 0 };
  await page.keyboard.press("Enter"); // the closing pause, or the next question
  if (QUESTIONS < 25) await page.click("#stop");
  await page.waitForFunction(() => !globalThis.iloczynek.run, null, { timeout: 30_000 });
  await page.click("#run-practice");
  await page.click("#practice input[name=check-untimed]");
  await page.click("#check-start");
  await page.waitForFunction(() => globalThis.iloczynek.run?.reader, null,
                             { polling: 20, timeout: 30_000 });
  await sleep(500);
  for (let i = 0; i < 3; ++i) await measure(still);
  const ends = (await page.evaluate(() => globalThis.__check))
    .filter((end) => end.took > LIMIT_MS / 2);
  if (ends.length !== QUESTIONS) throw new Error(`${ends.length} countdowns ended, not ${QUESTIONS}`);
  const took = median(ends.map((end) => end.took));
  const late = median(ends.map((end) => end.late));
  const idle = counting.cpu / counting.wall;
  const share = (part) => (part * 100).toFixed(2) + " %";
  const endMet = Math.abs(took - LIMIT_MS) <= 50;
  const idleMet = idle < 0.01;
  console.log(`countdown's end (median of ${QUESTIONS})      ${took.toFixed(1)} ms ` +
              `(past its deadline ${late.toFixed(1)} ms; ${Math.min(...ends.map((e) => e.took)).toFixed(1)}` +
              `..${Math.max(...ends.map((e) => e.took)).toFixed(1)})   target 6000 ± 50 ms   ` +
              (endMet ? "met" : "MISSED"));
  console.log(`idle during a countdown, all Chromium     ${share(idle)} of a core ` +
              `(${counting.cpu.toFixed(2)} s CPU over ${counting.wall.toFixed(1)} s)   ` +
              `target under 1 %   ${idleMet ? "met" : "MISSED"}`);
  console.log(`  the page's renderer alone               ${share(counting.renderer / counting.wall)}`);
  console.log(`at a prompt without a countdown, all      ${share(still.cpu / still.wall)}; ` +
              `renderer ${share(still.renderer / still.wall)}`);
  process.exitCode = endMet && idleMet ? 0 : 2;
} catch (error) {
  failed = true;
  console.error(error);
} finally {
  await context.close();
  rmSync(profile, { recursive: true, force: true });
}
if (failed) process.exitCode = 1;
