// A practice set in the built page (Chromium, headless), put together from
// the page's own run host, view and input (globalThis.iloczynek) and the
// practice scripts the page carries, as the page's practice form will start
// it: x7 only, 10 questions.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { byName } from "./programs.mjs";
import { openBrowser, openPage, screen, typeLine, waitPause } from "./page.mjs";
import { answerSet, assertSevensWithOneMiss } from "./practice_set.mjs";
import { MODULE } from "./scripted.mjs";

const PRACTICE = byName("practice");

let browser;
before(async () => {
  browser = await openBrowser();
});
after(async () => {
  await browser?.close();
});

// The page keeps its module's factory to itself (its script is a module);
// the test loads the same built module beside it, evaluated by the browser
// directly: the page's policy runs no script but its own.
async function openWithFactory() {
  const opened = await openPage(browser.context);
  await opened.page.waitForFunction(() => globalThis.iloczynek?.results);
  await opened.page.evaluate(readFileSync(MODULE, "utf8"));
  return opened;
}

// In the page: starts a set as the page's start() starts a program, with
// the set's pairs from a picker over `runs`, and the progress line above
// the log, kept up to date at every prompt. The set's end lands in
// globalThis.practiceEnded.
async function startSet({ number, tables, questions, runs, seed }) {
  const page = globalThis.iloczynek;
  const { PairPicker, factStats, pupilRuns } = globalThis.IloczynekPractice;
  const { PracticeProgress, joinHost } = globalThis.IloczynekPracticeForm;
  const program = { number, name: "practice", edition: "trening", quits: "koniec",
                    title: "Trening", repeats: true };
  for (const run of runs) page.results.add(run);
  const stats = factStats(pupilRuns(page.results.runs(), "Ala"));
  const picker = new PairPicker({ tables, stats, seed });
  const host = page.makeHost();
  const question = joinHost(host, picker);
  const progress = new PracticeProgress({ total: questions });
  progress.element.id = "practice-progress";
  document.getElementById("log").before(progress.element);
  const beginEntry = host.beginEntry.bind(host);
  host.beginEntry = () => {
    progress.show(question());
    beginEntry();
  };
  globalThis.progressShown = [];
  const show = progress.show.bind(progress);
  progress.show = (k) => {
    show(k);
    globalThis.progressShown.push(progress.text.textContent);
  };
  page.beginRun(program, host);
  const drill = await globalThis.createIloczynek();
  drill.iloHost = host;
  const status = await drill.ccall("ilo_practice", "number", ["number"], [questions],
                                   { async: true });
  page.endRun(program, "Trening zakończony.");
  globalThis.practiceEnded = status;
}

const typed = (page) => (line) => typeLine(page, line);

describe("a practice set in the page", { concurrency: false }, () => {
  test("x7 only, 10 questions: every question has a 7, the progress counts, it ends itself",
       async () => {
    const { page, seen } = await openWithFactory();
    const running = page.evaluate(startSet, { number: PRACTICE.number, tables: [7],
                                              questions: 10, runs: [], seed: 7 });
    // The fourth answer is wrong: the fifth question asks the same pair.
    const shown = await answerSet(page, 10, typed(page), { miss: new Set([4]) });
    await waitPause(page);
    assertSevensWithOneMiss(await screen(page), shown);
    // A line per prompt, and the closing pause keeps the last.
    assert.deepEqual(await page.evaluate(() => globalThis.progressShown),
                     [...Array.from({ length: 10 }, (_, i) => `Pytanie ${i + 1} z 10`),
                      "Pytanie 10 z 10"]);
    assert.equal(await page.getByRole("progressbar", { name: "Pytanie 10 z 10" }).count(), 1);
    await page.keyboard.press("Enter");
    await running;
    assert.equal(await page.evaluate(() => globalThis.practiceEnded), 0);
    // Wyniki keeps the set, the repeat as a second try of question 4.
    const kept = await page.evaluate(() => globalThis.iloczynek.results.runs().at(-1));
    assert.equal(kept.program, "practice");
    assert.equal(kept.asked, 10);
    assert.equal(kept.questions.length, 9);
    assert.deepEqual(kept.questions[3].slice(0, 4), [...shown[3], 2, 1]);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("najpierw trudne: with a history that misses 7 x 8, it comes more often", async () => {
    const { page } = await openWithFactory();
    // Three runs that missed 7 x 8 and answered 7 x 7 right and fast.
    const runs = [0, 1, 2].map((i) => ({
      id: "hist-" + i, pupil: "Ala", time: Date.UTC(2026, 11, 1 + i), program: "ilo_10",
      version: "10.0", range: 11, asked: 2, right: 1, wrong: 1, percent: 50,
      grade: "Jedynka (1.0)", interrupted: false,
      questions: [[7, 8, 1, 0, 4000], [7, 7, 1, 1, 1000]],
    }));
    await page.fill("#pupil", "Ala");
    const running = page.evaluate(startSet, { number: PRACTICE.number, tables: [7],
                                              questions: 10, runs, seed: 3 });
    const shown = await answerSet(page, 10, typed(page));
    await waitPause(page);
    await page.keyboard.press("Enter");
    await running;
    const hard = shown.filter(([l, r]) => l * r === 56).length;
    const easy = shown.filter(([l, r]) => l === 7 && r === 7).length;
    // Drawn evenly, 7 x 8 in either order would come about once in 10 (2 of
    // the 21 pairs of x7), and 7 x 7 half as often; here the missed fact
    // comes three times or more, the known one at most once.
    assert.ok(hard >= 3 && easy <= 1, JSON.stringify(shown));
    await page.close();
  });
});
