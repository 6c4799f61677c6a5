// The teacher's tools of the page against their targets, in Debian's
// Chromium (headless), with the page opened from disk:
//   - the class by fact for 30 pupils of 200 runs each (20 questions a
//     run, 120,000 question rows, imported as 30 CSV files into the class
//     view): the grid of pupils by facts, the class's hardest facts and the
//     pupils' sentences drawn and laid out under 100 ms after the import,
//     timed by the page's own clock (the median of 10 draws);
//   - the worksheets for those 30 pupils, each from the pupil's own weak
//     facts: ready to print (made and laid out for print) under 1 s.
//
// Called by web_page_bench.mjs; runs on its own too:
//   node bench/web_teacher_bench.mjs [--page FILE] [--chromium PATH]

import { sourceModules } from "../web/test/page.mjs";
import { isMain, runAlone } from "./web_bench_alone.mjs";

const PUPILS = 30;
const RUNS = 200;
const QUESTIONS = 20;

// In the page: each pupil's file as the page exports it, a run a day or
// so, facts drawn from a fixed generator, one answer in six missed and one
// in five slow.
function classFiles([pupils, runs, questions]) {
  const page = globalThis.iloczynek;
  const Csv = globalThis.IloczynekResultsCsv;
  let seed = 7;
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const files = [];
  for (let p = 0; p < pupils; ++p) {
    const list = [];
    for (let r = 0; r < runs; ++r) {
      const qs = [];
      for (let q = 0; q < questions; ++q) {
        const miss = random() < 1 / 6;
        qs.push([Math.floor(random() * 11), Math.floor(random() * 11), miss ? 2 : 1, 1,
                 random() < 0.2 ? 4500 : 1800]);
      }
      list.push({ id: `b${p}-${r}`, pupil: "Uczeń " + (p + 1), time: Date.UTC(2026, 8, 1) + r * 43200000,
                  program: "practice", version: "trening", range: 11, asked: questions,
                  right: questions, wrong: 0, percent: 100, grade: "Dobry (4.0)", interrupted: false,
                  questions: qs });
    }
    files.push(Csv.toCsv(list, page.PROGRAMS.concat(page.PRACTICE)));
  }
  return files;
}

// In the page: the class grid drawn again over the runs the view shows, and
// laid out; gives the time.
function drawGrid() {
  const view = globalThis.iloczynek.resultsView;
  const runs = view.filtered(view.allRuns());
  const t0 = performance.now();
  view.classGrid.render(runs);
  void document.body.offsetHeight;
  return performance.now() - t0;
}

// In the page: the worksheets for every pupil the view shows, made and laid
// out for print; gives the time and the sheets.
function makeSheets() {
  globalThis.print = () => {};
  const t0 = performance.now();
  document.getElementById("results-sheets").click();
  void document.getElementById("worksheets").offsetHeight;
  return { ms: performance.now() - t0, sheets: document.querySelectorAll("#worksheets .sheet").length };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Measures in `context` (a Chromium context) the page at `url`; reports
// each figure through row(name, value, target, met).
export async function measureTeacher(context, url, row) {
  const tab = await context.newPage();
  await tab.goto(url);
  await tab.waitForFunction(() => globalThis.iloczynek?.results, null, { polling: 20 });
  await tab.evaluate(sourceModules({ IloczynekResultsCsv: "results_csv.js" }));
  const files = await tab.evaluate(classFiles, [PUPILS, RUNS, QUESTIONS]);
  await tab.click("#show-results");
  await tab.click("#source-class");
  const t0 = Date.now();
  await tab.setInputFiles("#results-import", files.map((text, i) =>
    ({ name: `uczen-${i + 1}.csv`, mimeType: "text/csv", buffer: Buffer.from(text) })));
  await tab.waitForFunction((n) => new RegExp(`Wczytano ${n} plików`).test(
    document.getElementById("results-note").textContent), PUPILS, { polling: 20, timeout: 60_000 });
  const imported = Date.now() - t0;
  const rows = await tab.evaluate(() => document.querySelectorAll("#class-grid tbody tr").length);
  if (rows !== PUPILS) throw new Error(`the class grid has ${rows} rows, not ${PUPILS}`);
  row("class: pupils x runs x questions", `${PUPILS} x ${RUNS} x ${QUESTIONS}`, "(shown)", true);
  row("  import and the whole view (wall clock)", `${imported} ms`, "(shown)", true);
  const draws = [];
  for (let i = 0; i < 10; ++i) draws.push(await tab.evaluate(drawGrid));
  row("class grid after import, median of 10", `${median(draws).toFixed(1)} ms`, "< 100 ms",
      median(draws) < 100);
  row("  slowest", `${Math.max(...draws).toFixed(1)} ms`, "(shown)", true);
  await tab.emulateMedia({ media: "print" });
  const made = [];
  for (let i = 0; i < 5; ++i) {
    const { ms, sheets } = await tab.evaluate(makeSheets);
    if (sheets !== PUPILS) throw new Error(`${sheets} worksheets, not ${PUPILS}`);
    made.push(ms);
  }
  await tab.emulateMedia({ media: "screen" });
  row(`worksheets for ${PUPILS} pupils, median of 5`, `${median(made).toFixed(1)} ms`, "< 1000 ms",
      median(made) < 1000);
  await tab.close();
}

if (isMain(import.meta.url)) await runAlone(measureTeacher);
