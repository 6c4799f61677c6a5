// The results view in a real browser (Debian's Chromium, headless): runs of
// 10.0 and 8.0 under two pupils' names, the table, the chart and the grid,
// the filters, the CSV export read back, two exported files imported into
// the class view, a run stopped midway, a full storage, axe-core and the
// keyboard.
//
// With ILO_WEB_SCREENSHOTS=DIR the class view is also saved as a picture
// there (README.pl.md shows it).

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { openBrowser, openPage, openResults, storedRuns } from "./page.mjs";
import * as ResultsModule from "../src/results.js";
import * as ResultsCsvModule from "../src/results_csv.js";

const require = createRequire(import.meta.url);
const AXE = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
const R = { ...ResultsModule, ...ResultsCsvModule };

const PROMPT = (n) => new RegExp(`(?:^|\\n)${n}\\) (\\d+) x (\\d+) = $`);

let browser;
before(async () => {
  browser = await openBrowser();
});
after(async () => {
  await browser?.close();
});

// The run's log as text, without the entry's controls.
async function logText(page) {
  return page.$eval("#log", (log) => {
    const copy = log.cloneNode(true);
    for (const entry of copy.querySelectorAll(".entry")) entry.remove();
    return copy.textContent.replace(/\r/g, "");
  });
}

// Waits until the program waits at a prompt matching `pattern` (the input
// is there); gives the match.
async function waitPrompt(page, pattern) {
  await page.waitForSelector("#answer", { state: "visible", timeout: 20_000 });
  const deadline = Date.now() + 20_000;
  let text = "";
  while (Date.now() < deadline) {
    text = await logText(page);
    const match = text.match(pattern);
    if (match) return match;
    await page.waitForTimeout(30);
  }
  throw new Error(`the log never matched ${pattern}:\n${text}`);
}

async function answer(page, text) {
  await page.fill("#answer", text);
  await page.press("#answer", "Enter");
}

async function waitEnded(page) {
  await page.waitForFunction(() => /zakończone|przerwane/.test(
    document.getElementById("status").textContent), null, { timeout: 20_000 });
}

async function setPupil(page, name) {
  await page.fill("#pupil", name);
  await page.press("#pupil", "Tab");
}

// One run: answers is a list of true (right) and false (wrong) for the
// prompts in order; then the quit entry and, where there is one, the pause.
// Gives the pairs asked, one per prompt.
async function runProgram(page, name, answers, { level = "1" } = {}) {
  await page.click(`#run-${name}`);
  if (name === "ilo_10") {
    await waitPrompt(page, /rozszerzony: $/);
    await answer(page, level);
  }
  const pairs = [];
  for (let i = 0; i < answers.length; ++i) {
    const [, left, right] = await waitPrompt(page, PROMPT(i + 1));
    pairs.push([Number(left), Number(right)]);
    await answer(page, String(left * right + (answers[i] ? 0 : 1)));
  }
  await waitPrompt(page, PROMPT(answers.length + 1));
  await answer(page, name === "ilo_10" || name === "ilo_08" || name === "ilo_07" ? "koniec" : "-1");
  if (["ilo_10", "ilo_08"].includes(name) && answers.length > 0) {
    await page.waitForSelector("#log button.next", { timeout: 20_000 });
    await page.click("#log button.next");
  }
  await waitEnded(page);
  return pairs;
}

// The status line once it matches: what a recording says comes when its
// write has ended.
async function waitStatusMatch(page, pattern) {
  await page.waitForFunction(([source]) => new RegExp(source).test(
    document.getElementById("status").textContent), [pattern.source], { timeout: 20_000 });
  return page.textContent("#status");
}

// In the page: the runs' database takes no more records (a write fails as
// a full one does) until it is cleared.
function databaseFull() {
  let full = true;
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    if (full && this.name === "runs") {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    }
    return put.apply(this, args);
  };
  const clear = IDBObjectStore.prototype.clear;
  IDBObjectStore.prototype.clear = function (...args) {
    full = false;
    return clear.apply(this, args);
  };
}

async function tableRows(page) {
  return page.$$eval("#results-runs tbody tr", (rows) =>
    rows.map((row) => [...row.cells].map((cell) => cell.textContent)));
}

async function exportCsv(page) {
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.click("#results-export"),
  ]);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

async function axe(page) {
  await page.evaluate(AXE);
  return page.evaluate(async () => {
    const result = await globalThis.axe.run(document);
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(", ")}`);
  });
}

describe("results in Chromium", () => {
  // Filled by the first test, used by the export and import tests.
  let exported = null;
  let recorded = null;

  test("two runs of 10.0 and one of 8.0 under two names: table, chart, grid, filters", async () => {
    const { page, seen } = await openPage(browser.context);
    await setPupil(page, "Ala");
    const first = await runProgram(page, "ilo_10", [false, true, true]);
    await setPupil(page, "Olek");
    await runProgram(page, "ilo_08", [true, true]);
    await setPupil(page, "Ala");
    await runProgram(page, "ilo_10", [false, true]);

    // The name is kept for the next visit.
    const again = await openPage(browser.context);
    assert.equal(await again.page.inputValue("#pupil"), "Ala");
    await again.page.close();

    await openResults(page);
    // Newest first: 10.0 (2 asked: a miss, then the same pair right), 8.0,
    // then the first 10.0 (3 asked).
    const rows = await tableRows(page);
    assert.deepEqual(rows.map((r) => r.slice(1, 7)), [
      ["Ala", "10.0", "0–10", "2", "50%", "Jedynka (1.0)"],
      ["Olek", "8.0", "0–10", "2", "100%", "Bardzo dobry (5.0)"],
      ["Ala", "10.0", "0–10", "3", "66%", "Mierny (2.0)"],
    ]);
    // The median seconds per answer: none where no answer came at the first try.
    assert.deepEqual(rows.map((r) => /^\d+,\d$/.test(r[7]) ? "s" : r[7]), ["—", "s", "s"]);
    // The chart's points, oldest first, and the grade bands behind them.
    assert.deepEqual(await page.$$eval("#results-chart circle", (cs) => cs.map((c) => c.dataset.percent)),
                     ["66", "100", "50"]);
    assert.deepEqual(await page.$$eval("#results-chart .band-label", (ts) => ts.map((t) => t.textContent)),
                     ["Jedynka (1.0)", "Mierny (2.0)", "Dostateczny (3.0)", "Dobry (4.0)", "Bardzo dobry (5.0)"]);
    // The pair missed first in the first run: its cell, its counts on focus,
    // and its line among the hardest facts.
    // 7 x 8 and 8 x 7 are one fact: its cell names both orders, and the
    // list has one line for it.
    const [left, right] = first[0];
    const [a, b] = [Math.min(left, right), Math.max(left, right)];
    const cell = `#results-grid td[data-pair="${left}x${right}"]`;
    const label = await page.getAttribute(cell, "aria-label");
    const name = a === b ? `${a} × ${a}` : `${a} × ${b} i ${b} × ${a}`;
    const figures = "[1-4] z [1-4] błędnie";
    assert.match(label, new RegExp(`^${name}: ${figures}( \\(.+\\))?$`));
    assert.doesNotMatch(await page.getAttribute(cell, "class"), /m0/);
    await page.focus(cell);
    assert.equal(await page.textContent("#grid-detail"), label);
    const hardest = await page.$$eval("#results-hardest li", (li) => li.map((l) => l.textContent));
    assert.equal(hardest.filter((line) => line.startsWith(`${a} × ${b}: `)).length, 1);
    assert.ok(hardest.every((line) => !line.startsWith(`${b} × ${a}: `) || a === b), hardest);
    assert.equal(await page.getAttribute(`#results-grid td[data-pair="${b}x${a}"]`, "aria-label"),
                 (await page.getAttribute(`#results-grid td[data-pair="${a}x${b}"]`, "aria-label")));

    // Filters: by pupil, by program.
    await page.selectOption("#filter-pupil", "Olek");
    assert.deepEqual((await tableRows(page)).map((r) => r[1]), ["Olek"]);
    assert.equal(await page.$$eval("#results-chart circle", (cs) => cs.length), 1);
    await page.selectOption("#filter-pupil", "*");
    await page.selectOption("#filter-program", "ilo_10");
    assert.deepEqual((await tableRows(page)).map((r) => r[4]), ["2", "3"]);
    await page.selectOption("#filter-program", "*");

    exported = await exportCsv(page);
    recorded = await page.evaluate(() => globalThis.iloczynek.results.runs());

    // On a phone the view fits the width (the grid and the table scroll in
    // their own boxes).
    await page.setViewportSize({ width: 390, height: 844 });
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), true);
    assert.deepEqual(seen.errors, []);
  });

  test("the CSV export read back: a row per question, the run's counts and percentages", () => {
    assert.ok(exported, "the first test exported a file");
    assert.match(exported.name, /^iloczynek-wyniki-wszyscy-\d{4}-\d\d-\d\d\.csv$/);
    assert.deepEqual([...exported.bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
    const text = exported.bytes.toString("utf8");
    const lines = text.slice(1).split("\r\n").filter((l) => l !== "");
    const header = lines[0].split(";");
    const rows = lines.slice(1).map((l) => l.split(";"));
    const col = (name) => header.indexOf(name);
    // Questions: 10.0 with a miss then right (2 questions: 1 with 2 tries, 1
    // more), 8.0 (2), 10.0 (1 question of 2 tries).
    const questions = recorded.reduce((n, run) => n + run.questions.length, 0);
    assert.equal(rows.length, questions);
    const byRun = new Map();
    for (const row of rows) byRun.set(row[col("Identyfikator")], row);
    assert.equal(byRun.size, 3);
    const summary = [...byRun.values()].map((row) =>
      ["Uczeń", "Wersja", "Pytania", "Dobrze", "Źle", "Procent dobrze", "Ocena"].map((n) => row[col(n)]));
    assert.deepEqual(summary.sort(), [
      ["Ala", "10.0", "2", "1", "1", "50", "Jedynka (1.0)"],
      ["Ala", "10.0", "3", "2", "1", "66", "Mierny (2.0)"],
      ["Olek", "8.0", "2", "2", "0", "100", "Bardzo dobry (5.0)"],
    ]);
    // The tries add up to the answers, and the times have a decimal comma.
    const tries = rows.reduce((n, row) => n + Number(row[col("Próby")]), 0);
    assert.equal(tries, 7);
    for (const row of rows) assert.match(row[col("Czas [s]")], /^\d+,\d$/);
    assert.deepEqual(R.fromCsv(text).map((run) => run.id).sort(),
                     recorded.map((run) => run.id).sort());
  });

  test("two devices' files imported into the class view: the sums over both", async () => {
    assert.ok(exported, "the first test exported a file");
    // A second device: a fresh profile, one pupil, one run.
    const other = await openBrowser();
    let second;
    try {
      const { page } = await openPage(other.context);
      await setPupil(page, "Zuzia");
      await runProgram(page, "ilo_10", [true, false, true]);
      await openResults(page);
      second = await exportCsv(page);
    } finally {
      await other.close();
    }
    const { page, seen } = await openPage(browser.context);
    await openResults(page);
    await page.click("#source-class");
    await page.setInputFiles("#results-import", [
      { name: "klasa-a.csv", mimeType: "text/csv", buffer: exported.bytes },
      { name: "klasa-b.csv", mimeType: "text/csv", buffer: second.bytes },
      // The same file twice counts once.
      { name: "klasa-a-kopia.csv", mimeType: "text/csv", buffer: exported.bytes },
    ]);
    await page.waitForFunction(() => /Wczytano/.test(document.getElementById("results-note").textContent));
    assert.match(await page.textContent("#results-note"),
                 /Wczytano 3 pliki; w widoku klasy: 4 ćwiczenia, uczniów: 3\./);
    const rows = await tableRows(page);
    assert.equal(rows.length, 4);
    assert.deepEqual([...new Set(rows.map((r) => r[1]))].sort(), ["Ala", "Olek", "Zuzia"]);
    // The grid's counts add up to every question of every run.
    // The cells below the diagonal repeat the fact above it.
    const sums = await page.$$eval("#results-grid td:not(.mirror)", (cells) => {
      let asked = 0;
      let missed = 0;
      for (const cell of cells) {
        const m = cell.getAttribute("aria-label").match(/: (\d+) z (\d+) błędnie/);
        if (m) {
          missed += Number(m[1]);
          asked += Number(m[2]);
        }
      }
      return { asked, missed };
    });
    const runs = R.mergeRuns([R.fromCsv(exported.bytes.toString("utf8")),
                              R.fromCsv(second.bytes.toString("utf8"))]);
    const questions = runs.flatMap((run) => run.questions);
    assert.equal(sums.asked, questions.length);
    assert.equal(sums.missed, questions.filter((q) => !R.firstRight(q)).length);
    assert.equal(sums.missed, 3); // one miss in each run that had one
    // The device's own results are untouched by the class view.
    await page.click("#source-device");
    assert.equal((await tableRows(page)).length, 3);
    await page.click("#source-class");
    if (process.env.ILO_WEB_SCREENSHOTS) {
      await page.setViewportSize({ width: 1000, height: 800 });
      await page.locator("#results").screenshot({
        path: join(process.env.ILO_WEB_SCREENSHOTS, "widok-klasy.png"),
      });
    }
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("runs another tab records show in an open view, and in a tab opened just before", async () => {
    const device = await openBrowser();
    try {
      const shown = await openPage(device.context);
      await addRuns(shown.page, 3);
      await openResults(shown.page);
      assert.match(await shown.page.textContent("#results-summary"), /^3 ćwiczenia,/);
      // A tab whose view is not open yet: it has read the runs while idle.
      const later = await openPage(device.context);
      await later.page.evaluate(() => globalThis.iloczynek.results.runs());
      const other = await openPage(device.context);
      await addRuns(other.page, 5);
      await shown.page.waitForFunction(() =>
        /^5 ćwiczeń,/.test(document.getElementById("results-summary").textContent));
      await openResults(later.page);
      assert.match(await later.page.textContent("#results-summary"), /^5 ćwiczeń,/);
    } finally {
      await device.close();
    }
  });

  test("a run stopped midway is recorded, marked as stopped", async () => {
    const { page } = await openPage(browser.context);
    await page.evaluate(() => globalThis.iloczynek.results.clear());
    await setPupil(page, "Ala");
    await page.click("#run-ilo_07");
    const [, left, right] = await waitPrompt(page, PROMPT(1));
    await answer(page, String(left * right));
    await waitPrompt(page, PROMPT(2));
    await page.click("#stop");
    await waitEnded(page);
    const [run] = await page.evaluate(() => globalThis.iloczynek.results.runs());
    assert.equal(run.program, "ilo_07");
    assert.equal(run.interrupted, true);
    assert.deepEqual([run.asked, run.right, run.percent], [1, 1, 100]);
    assert.deepEqual(run.questions.map((q) => q.slice(0, 4)), [[Number(left), Number(right), 1, 1]]);
    await openResults(page);
    const [row] = await tableRows(page);
    assert.deepEqual(row.slice(2, 7), ["7.0 (przerwane)", "0–10", "1", "100%", "Bardzo dobry (5.0)"]);
    // The median seconds per answer: of the one answer, as recorded.
    assert.equal(row[7], (run.questions[0][4] / 1000).toFixed(1).replace(".", ","));

    // A tab closed during a run of 6.0 d: the answers so far are recorded.
    await page.click("#run-ilo_06d");
    const [, l2, r2] = await waitPrompt(page, PROMPT(1));
    await answer(page, String(l2 * r2 + 1));
    await waitPrompt(page, PROMPT(2));
    await page.close({ runBeforeUnload: false });
    const again = await openPage(browser.context);
    const runs = await again.page.evaluate(async () => {
      await globalThis.iloczynek.results.load();
      return globalThis.iloczynek.results.runs();
    });
    assert.deepEqual(runs.map((r) => [r.program, r.asked, r.wrong, r.interrupted]),
                     [["ilo_07", 1, 0, true], ["ilo_06d", 1, 1, true]]);
    await again.page.close();
  });

  test("storage full while recording: the run and its report end as usual, the page says so", async () => {
    const { page, seen } = await openPage(browser.context);
    // The results' database is full; the files' storage is not.
    await page.evaluate(databaseFull);
    await page.evaluate(() => localStorage.removeItem("iloczynek:raport.txt"));
    await runProgram(page, "ilo_10", [true]);
    const status = await waitStatusMatch(page, /Wyniku nie zapisano/);
    assert.match(status, /Raport jest gotowy do pobrania\./);
    assert.match(status, /Wyniku nie zapisano w przeglądarce \(pamięć przeglądarki jest pełna\)/);
    assert.match(await page.evaluate(() => localStorage.getItem("iloczynek:raport.txt")),
                 /^Ilosc zadanych pytan: 1\r\n/);
    // The run is in the view while the page is open, and can be exported.
    await openResults(page);
    assert.equal((await tableRows(page))[0][4], "1");
    assert.match(await page.textContent("#results-note"), /pamięć przeglądarki jest pełna/);
    const file = await exportCsv(page);
    assert.equal(R.fromCsv(file.bytes.toString("utf8")).length >= 1, true);
    assert.deepEqual(seen.errors, []);
  });

  test("at the limit of kept runs the oldest goes, and the page says so", async () => {
    const { page } = await openPage(browser.context);
    const limit = R.RUN_LIMIT;
    await page.evaluate((limit) => {
      const { results } = globalThis.iloczynek;
      results.clear();
      for (let i = 0; i < limit; ++i) {
        results.add({ id: "old-" + i, pupil: "Ala", time: Date.UTC(2026, 0, 1) + i * 60_000,
                      program: "ilo_08", version: "8.0", range: 11, asked: 1, right: 1, wrong: 0,
                      percent: 100, grade: "Bardzo dobry (5.0)", interrupted: false,
                      questions: [[2, 2, 1, 1, 900]] });
      }
    }, limit);
    await runProgram(page, "ilo_08", [true]);
    assert.match(await waitStatusMatch(page, /Usunięto/),
                 new RegExp(`Usunięto najstarszy wynik: urządzenie przechowuje najwyżej ${limit} ćwiczeń\.`));
    const ids = await page.evaluate(() => globalThis.iloczynek.results.runs().map((r) => r.id));
    assert.equal(ids.length, limit);
    assert.equal(ids[0], "old-1");
    assert.doesNotMatch(ids.at(-1), /^old-/);
    await page.evaluate(() => globalThis.iloczynek.results.clear());
  });

  test("axe-core finds nothing; the view works by keyboard alone; clearing asks first", async () => {
    const { page } = await openPage(browser.context);
    await page.evaluate(() => {
      for (const [i, percent] of [[1, 50], [2, 100]]) {
        globalThis.iloczynek.results.add({
          id: "k" + i, pupil: "Ala", time: Date.UTC(2026, 0, i), program: "ilo_10", version: "10.0",
          range: 11, asked: 2, right: percent / 50, wrong: 2 - percent / 50, percent,
          grade: percent === 100 ? "Bardzo dobry (5.0)" : "Jedynka (1.0)", interrupted: false,
          questions: [[7, 8, percent === 100 ? 1 : 2, 1, 3000], [6, 9, 1, 1, 2000]],
        });
      }
    });
    await openResults(page);
    assert.deepEqual(await axe(page), []);
    // The pointer rests on the Wyniki button that opened the view; focusing
    // a cell further down scrolls the grid under it, and the detail stays
    // with the focused cell.
    await page.focus('#results-grid td[data-pair="10x10"]');
    await page.waitForTimeout(300);
    assert.match(await page.textContent("#grid-detail"), /^10 × 10: /);
    await page.evaluate(() => scrollTo(0, 0));

    // From the view's heading, where opening it puts the focus, Tab
    // reaches the controls in order and the grid as one stop; the arrows
    // move within it.
    await page.focus("#results-title");
    const order = [];
    for (let i = 0; i < 20; ++i) {
      await page.keyboard.press("Tab");
      order.push(await page.evaluate(() => {
        const el = document.activeElement;
        return el.id || el.dataset.pair || el.tagName;
      }));
    }
    const gridAt = order.indexOf("0x0");
    assert.ok(gridAt > 0, order.join(" "));
    assert.deepEqual(order.slice(0, 4), ["source-device", "source-class", "filter-pupil", "filter-program"]);
    await page.focus('#results-grid td[data-pair="0x0"]');
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.evaluate(() => document.activeElement.dataset.pair), "1x1");
    assert.match(await page.textContent("#grid-detail"), /^1 × 1: /);
    await page.keyboard.press("Tab");
    assert.notEqual(await page.evaluate(() => document.activeElement.dataset.pair || ""), "1x2");

    // A pointer resting over the grid while the page scrolls leaves the
    // detail with the focused cell; a pointer that moves takes it.
    await page.hover('#results-grid td[data-pair="3x3"]');
    assert.match(await page.textContent("#grid-detail"), /^3 × 3: /);
    await page.focus('#results-grid td[data-pair="5x5"]');
    await page.evaluate(() => scrollBy(0, 29));
    await page.waitForTimeout(300);
    assert.match(await page.textContent("#grid-detail"), /^5 × 5: /);
    await page.hover('#results-grid td[data-pair="2x2"]');
    assert.match(await page.textContent("#grid-detail"), /^2 × 2: /);

    // Clearing: the dialog asks; Escape keeps the results, the button clears.
    const before = (await tableRows(page)).length;
    assert.ok(before > 0);
    await page.focus("#results-clear");
    await page.keyboard.press("Enter");
    assert.equal(await page.isVisible("#results-confirm"), true);
    assert.deepEqual(await axe(page), []);
    await page.keyboard.press("Escape");
    await page.waitForSelector("#results-confirm", { state: "hidden" });
    assert.equal((await tableRows(page)).length, before);
    await page.focus("#results-clear");
    await page.keyboard.press("Enter");
    await page.focus("#confirm-clear");
    await page.keyboard.press("Enter");
    // The dialog's close event comes as a task of its own.
    await page.waitForFunction(() => /Wyniki usunięto/.test(
      document.getElementById("results-note").textContent));
    assert.equal((await tableRows(page)).length, 0);
    assert.equal(await page.textContent("#results-note"), "Wyniki usunięto.");
    assert.deepEqual(await page.evaluate(() => globalThis.iloczynek.results.runs()), []);
  });
});

// Runs put straight into the store: `count` runs of 10.0 by Ala, every
// other one with a miss.
async function addRuns(page, count) {
  await page.evaluate(async (count) => {
    const { results } = globalThis.iloczynek;
    await results.clear();
    const writes = [];
    for (let i = 0; i < count; ++i) {
      const miss = i % 2 === 1;
      writes.push(results.add({
        id: "w" + i, pupil: "Ala", time: Date.UTC(2026, 0, 1 + i), program: "ilo_10",
        version: "10.0", range: 11, asked: 2, right: miss ? 1 : 2, wrong: miss ? 1 : 0,
        percent: miss ? 50 : 100, grade: miss ? "Jedynka (1.0)" : "Bardzo dobry (5.0)",
        interrupted: false, questions: [[7, 8, 1, miss ? 0 : 1, 3000], [6, 9, 1, 1, 2000]],
      }));
    }
    await Promise.all(writes);
  }, count);
}

describe("results on narrow screens", () => {
  for (const width of [320, 360, 390, 544]) {
    test(`${width} px: the grid keeps 11 columns, the runs table its headers, the chart 12 px ` +
         "text; axe-core finds nothing",
         async () => {
      const { page } = await openPage(browser.context);
      await page.setViewportSize({ width, height: 800 });
      await addRuns(page, 12);
      await openResults(page);
      await page.waitForSelector("#results-chart .band-label");
      const shown = await page.evaluate(() => {
        const cells = [...document.querySelectorAll("#results-grid tbody tr:first-child td")];
        const lefts = cells.map((cell) => cell.getBoundingClientRect().left);
        const tops = cells.map((cell) => Math.round(cell.getBoundingClientRect().top));
        const number = parseFloat(getComputedStyle(cells[0]).fontSize);
        // Each value of the runs table stands under its column's header; a
        // column folded on a narrow screen (its header not shown) stands
        // in its row, below the row's other cells, and names its column.
        const table = document.getElementById("results-runs");
        const heads = [...table.tHead.rows[0].cells].map((th) => th.getBoundingClientRect());
        const misplaced = [];
        for (const row of table.tBodies[0].rows) {
          const line = row.getBoundingClientRect();
          const shownCells = [...row.cells].filter((_, i) => heads[i].width > 0);
          const lowest = Math.max(...shownCells.map((cell) => cell.getBoundingClientRect().bottom));
          [...row.cells].forEach((cell, i) => {
            const box = cell.getBoundingClientRect();
            const middle = (box.left + box.right) / 2;
            const placed = heads[i].width > 0
              ? middle > heads[i].left && middle < heads[i].right
              : box.left >= line.left && box.right <= line.right + 0.5 && box.top >= lowest - 0.5 &&
                getComputedStyle(cell, "::before").content.startsWith('"' + cell.dataset.label);
            if (!placed) misplaced.push(cell.textContent);
          });
        }
        // The chart's text as drawn: its font size times the picture's scale.
        const svg = document.querySelector("#results-chart svg");
        const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
        const texts = [...svg.querySelectorAll("text")]
          .map((text) => parseFloat(getComputedStyle(text).fontSize) * scale);
        // Band names stay within the picture.
        const frame = svg.getBoundingClientRect();
        const outside = [...svg.querySelectorAll("text")].filter((text) => {
          const box = text.getBoundingClientRect();
          return box.left < frame.left - 0.5 || box.right > frame.right + 0.5;
        }).map((text) => text.textContent);
        return {
          columns: new Set(lefts.map(Math.round)).size,
          oneRow: new Set(tops).size === 1,
          ascending: lefts.every((left, i) => i === 0 || left > lefts[i - 1]),
          number,
          rows: table.tBodies[0].rows.length,
          display: getComputedStyle(table).display,
          misplaced,
          texts: texts.length,
          smallest: Math.min(...texts),
          outside,
          fits: document.documentElement.scrollWidth <= innerWidth,
        };
      });
      assert.deepEqual(
        { columns: shown.columns, oneRow: shown.oneRow, ascending: shown.ascending,
          rows: shown.rows, display: shown.display, misplaced: shown.misplaced,
          outside: shown.outside, fits: shown.fits },
        { columns: 11, oneRow: true, ascending: true, rows: 12, display: "table",
          misplaced: [], outside: [], fits: true });
      assert.ok(shown.number >= 12, `grid numbers ${shown.number} px`);
      assert.ok(shown.texts >= 8, `${shown.texts} texts in the chart`);
      assert.ok(shown.smallest >= 12, `chart text ${shown.smallest.toFixed(1)} px`);
      // A table wider than the screen scrolls in its box, which the keyboard
      // must reach too.
      assert.deepEqual(await axe(page), []);
      await page.close();
    });
  }
});

describe("a storage that takes no more writes at load", () => {
  // Before the page's scripts: the storage holds what it holds and takes
  // nothing more, as a full one does; removing frees room again. What it
  // holds is measured at the first write, not here: a document's storage
  // touched this early (before the page's own scripts, as the document is
  // made) is now and then an empty one in Chromium, for the document's life.
  function fullStorage() {
    const used = (storage) => {
      let bytes = 0;
      for (let i = 0; i < storage.length; ++i) {
        const key = storage.key(i);
        bytes += key.length + storage.getItem(key).length;
      }
      return bytes;
    };
    let quota = null;
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (quota === null) quota = used(this);
      const old = this.getItem(key);
      const grown = used(this) + String(value).length - (old === null ? -String(key).length : old.length);
      if (grown > quota) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      return setItem.call(this, key, value);
    };
  }

  test("the stored runs, name and files show; export works; clearing frees room", async () => {
    const device = await openBrowser();
    try {
      const { page, seen } = await openPage(device.context);
      await addRuns(page, 200);
      await setPupil(page, "Ala");
      await page.setInputFiles("#load-kpoz\\.txt", {
        name: "kpoz.txt", mimeType: "text/plain", buffer: Buffer.from("Brawo!\n"),
      });
      await page.waitForFunction(() =>
        /^wczytany/.test(document.getElementById("state-kpoz.txt").textContent));

      // The next load of the page meets the storage full. The same tab, so
      // that what it reads does not wait on another process's writes.
      await device.context.addInitScript(fullStorage);
      await device.context.addInitScript(databaseFull);
      await page.reload();
      assert.equal(await page.inputValue("#pupil"), "Ala",
                   `keys kept: ${await page.evaluate(() => localStorage.length)}`);
      // The panel's line comes once the kernel has counted the file's lines.
      await page.waitForFunction(() => /^wczytany: 7 bajtów, 1 wiersz/.test(
        document.getElementById("state-kpoz.txt").textContent), null, { timeout: 20_000 })
        .catch(() => {});
      assert.match(await page.textContent("#state-kpoz\\.txt"), /^wczytany: 7 bajtów, 1 wiersz/);
      // The storage's refusal is found by a write after the first frame.
      await page.waitForFunction(() => document.getElementById("files-note").textContent);
      assert.match(await page.textContent("#files-note"),
                   /^Pamięć przeglądarki nie przyjmuje nowych danych \(brak miejsca w pamięci przeglądarki\): nowych wyników, plików ani raportów nie da się zapisać\./);
      await openResults(page);
      assert.match(await page.textContent("#results-summary"), /^200 ćwiczeń, 400 odpowiedzi\./);
      assert.match(await page.textContent("#results-note"), /nie przyjmuje nowych danych/);
      assert.equal((await tableRows(page)).length, 50);
      const file = await exportCsv(page);
      assert.equal(R.fromCsv(file.bytes.toString("utf8")).length, 200);
      // A run now is kept for the page only, and the page says so.
      await runProgram(page, "ilo_08", [true]);
      assert.match(await waitStatusMatch(page, /nie zapisano/), /Wyniku nie zapisano w przeglądarce \(pamięć przeglądarki jest pełna\)/);
      // Clearing, after the question, frees the room: the next run is kept.
      // (The run closed Wyniki.)
      await openResults(page);
      assert.equal(await page.isEnabled("#results-clear"), true);
      await page.click("#results-clear");
      await page.click("#confirm-clear");
      await page.waitForFunction(() => /Wyniki usunięto/.test(
        document.getElementById("results-note").textContent));
      assert.deepEqual(await storedRuns(page), []);
      await page.evaluate(() => document.addEventListener("iloczynek-recorded", () => {
        globalThis.recorded = true;
      }));
      await runProgram(page, "ilo_08", [true]);
      await page.waitForFunction(() => globalThis.recorded, null, { timeout: 20_000 });
      assert.doesNotMatch(await page.textContent("#status"), /nie zapisano/);
      assert.equal((await storedRuns(page)).length, 1);
      assert.deepEqual(seen.errors, []);
    } finally {
      await device.close();
    }
  });
});

describe("printing the results", () => {
  test("33 runs on two A4 pages: no menu, run or files; the grid keeps its colours and legend", async () => {
    const { page } = await openPage(browser.context);
    await addRuns(page, 33);
    await openResults(page);
    await page.waitForSelector("#results-chart .band-label");
    await page.emulateMedia({ media: "print" });
    const printed = await page.evaluate(() => {
      const shown = (selector) => {
        const el = document.querySelector(selector);
        return Boolean(el) && el.getClientRects().length > 0;
      };
      const missed = document.querySelector("#results-grid td.m2, #results-grid td.m3, #results-grid td.m4");
      const style = getComputedStyle(missed);
      return {
        hidden: ["header", "#menu", "#run", "#files", ".results-actions", ".results-filters"]
          .filter(shown),
        shown: ["#results-chart svg", "#results-grid table", ".legend", "#results-hardest",
                "#results-runs", "#results-pupils"].filter((s) => !shown(s)),
        background: style.backgroundColor,
        exact: style.printColorAdjust,
        swatch: getComputedStyle(document.querySelector(".legend .swatch.m4")).printColorAdjust,
      };
    });
    assert.deepEqual(printed.hidden, []);
    assert.deepEqual(printed.shown, []);
    assert.notEqual(printed.background, "rgba(0, 0, 0, 0)");
    assert.deepEqual([printed.exact, printed.swatch], ["exact", "exact"]);
    const pdf = (await page.pdf({ format: "A4" })).toString("latin1");
    assert.equal((pdf.match(/\/Type\s*\/Page[^s]/g) || []).length, 2);
    await page.emulateMedia({ media: "screen" });
    await page.close();
  });

  test("the class's pupils: one row each with runs, questions, right share, hardest facts, last date; " +
       "per-run and per-pupil CSV", async () => {
    const { page } = await openPage(browser.context);
    await addRuns(page, 4);
    await page.evaluate(() => globalThis.iloczynek.results.add({
      id: "z1", pupil: "Zuzia", time: Date.UTC(2026, 1, 3), program: "ilo_08", version: "8.0",
      range: 11, asked: 1, right: 1, wrong: 0, percent: 100, grade: "Bardzo dobry (5.0)",
      interrupted: false, questions: [[3, 4, 1, 1, 800]] }));
    await openResults(page);
    const rows = await page.$$eval("#results-pupils tbody tr", (trs) =>
      trs.map((tr) => [...tr.cells].map((cell) => cell.textContent)));
    assert.deepEqual(rows, [
      // Umiem: 6 x 9 four times right within 3 s; 7 x 8 slow or missed; 3 x 4 once.
      ["Ala", "4", "8", "75%", "7 × 8: 2 z 4 błędnie", "2026-01-04", "1 z 2"],
      ["Zuzia", "1", "1", "100%", "—", "2026-02-03", "0 z 1"],
    ]);
    const [runsFile] = await Promise.all([page.waitForEvent("download"), page.click("#results-export-runs")]);
    assert.match(runsFile.suggestedFilename(), /^iloczynek-cwiczenia-wszyscy-\d{4}-\d\d-\d\d\.csv$/);
    const runLines = readFileSync(await runsFile.path(), "utf8").split("\r\n").filter(Boolean);
    assert.equal(runLines.length, 1 + 5);
    const [pupilsFile] = await Promise.all([page.waitForEvent("download"), page.click("#results-export-pupils")]);
    assert.match(pupilsFile.suggestedFilename(), /^iloczynek-uczniowie-wszyscy-\d{4}-\d\d-\d\d\.csv$/);
    const pupilLines = readFileSync(await pupilsFile.path(), "utf8").split("\r\n").filter(Boolean);
    assert.deepEqual(pupilLines.slice(1).map((line) => line.split(";").slice(0, 6)),
                     [["Ala", "4", "8", "6", "2", "75"], ["Zuzia", "1", "1", "1", "0", "100"]]);
    // "Umiem" as the table gives it.
    const header = pupilLines[0].replace(/^\ufeff/, "").split(";");
    assert.deepEqual(pupilLines.slice(1).map((line) => line.split(";")[header.indexOf("Umiem")]),
                     ["1 z 2", "0 z 1"]);
    await page.close();
  });

  test("the print says which view, filter and days; no status line; dates whole; " +
       "a chart only for one pupil", async () => {
    const { page } = await openPage(browser.context);
    await addRuns(page, 4);
    await page.evaluate(() => globalThis.iloczynek.results.add({
      id: "z1", pupil: "Zuzia", time: new Date(2026, 1, 3, 12).getTime(), program: "ilo_08",
      version: "8.0", range: 11, asked: 1, right: 1, wrong: 0, percent: 100,
      grade: "Bardzo dobry (5.0)", interrupted: false, questions: [[3, 4, 1, 1, 800]] }));
    await openResults(page);
    await page.evaluate(() => globalThis.iloczynek.resultsView.note("Wczytano 2 pliki."));
    // A narrow page, where a date would wrap if it could.
    await page.setViewportSize({ width: 420, height: 900 });
    await page.emulateMedia({ media: "print" });
    const printed = () => page.evaluate(() => {
      const shown = (id) => document.getElementById(id).getClientRects().length > 0;
      const cells = [document.querySelector("#results-runs tbody td"),
                     document.querySelector("#results-pupils tbody td:nth-child(6)")];
      return {
        title: shown("results-print-title") && document.getElementById("results-print-title").textContent,
        note: shown("results-note"),
        chart: shown("results-chart"),
        // One box a line of the date's text.
        dateLines: Math.max(...cells.map((cell) => {
          const range = document.createRange();
          range.selectNodeContents(cell);
          return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
        })),
      };
    });
    const all = await printed();
    assert.match(all.title, /^Wyniki — to urządzenie; uczeń: wszyscy; program: wszystkie; od 2026-01-0\d do 2026-02-03$/);
    assert.equal(all.note, false);
    assert.equal(all.chart, false);
    assert.ok(all.dateLines <= 1, `a date in ${all.dateLines} lines`);
    await page.emulateMedia({ media: "screen" });
    await page.selectOption("#filter-pupil", "Zuzia");
    await page.emulateMedia({ media: "print" });
    const one = await printed();
    assert.equal(one.title, "Wyniki — to urządzenie; uczeń: Zuzia; program: wszystkie; dnia 2026-02-03");
    assert.equal(one.chart, true);
    await page.emulateMedia({ media: "screen" });
    await page.close();
  });
});
