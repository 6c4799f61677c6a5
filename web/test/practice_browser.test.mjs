// A practice set in the built page (Chromium, headless), put together from
// the page's own run host, view and input (globalThis.iloczynek) and the
// practice scripts the page carries, as the page's practice form will start
// it: x7 only, 10 questions.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { byName } from "./programs.mjs";
import { openBrowser, openPage, screen, sourceModules, typeLine, waitPause } from "./page.mjs";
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

// The page keeps its module's factory and its own modules to itself; the
// test loads the same built module and the practice modules beside it,
// evaluated by the browser directly: the page's policy runs no script but
// its own.
async function openWithFactory() {
  const opened = await openPage(browser.context);
  await opened.page.waitForFunction(() => globalThis.iloczynek?.results);
  await opened.page.evaluate(readFileSync(MODULE, "utf8"));
  await opened.page.evaluate(sourceModules({ IloczynekPractice: "practice.js",
                                             IloczynekPracticeForm: "practice_form.js" }));
  return opened;
}

// In the page: starts a set as the page's start() starts a program, with
// the set's pairs from a picker over `runs`, and the progress line above
// the log, kept up to date at every prompt. The set's end lands in
// globalThis.practiceEnded.
async function startSet({ number, tables, questions, runs, seed }) {
  const page = globalThis.iloczynek;
  const { PairPicker, factStats, pupilRuns } = globalThis.IloczynekPractice;
  const { PracticeProgress, practiceAsks } = globalThis.IloczynekPracticeForm;
  const program = { number, name: "practice", edition: "trening", quits: "koniec",
                    title: "Trening", repeats: true };
  for (const run of runs) page.results.add(run);
  const stats = factStats(pupilRuns(page.results.runs(), "Ala"));
  const picker = new PairPicker({ tables, questions, stats, seed });
  const asks = practiceAsks(picker);
  const host = page.makeHost(null, null, asks);
  const question = () => asks.question();
  const progress = new PracticeProgress({ total: questions });
  progress.element.id = "practice-progress";
  document.getElementById("log").before(progress.element);
  const beginEntry = host.beginEntry.bind(host);
  host.beginEntry = () => {
    const now = question();
    progress.show(now.question, now.repeat);
    beginEntry();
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

const FACT = ([left, right]) => `${Math.min(left, right)}x${Math.max(left, right)}`;

describe("a practice set in the page", { concurrency: false }, () => {
  test("x7 only, 10 questions: every question has a 7, a miss comes back as a repeat, the " +
       "progress counts first asks, it ends itself", async () => {
    const { page, seen } = await openWithFactory();
    const running = page.evaluate(startSet, { number: PRACTICE.number, tables: [7],
                                              questions: 10, runs: [], seed: 7 });
    const answered = await answerSet(page, 10, typed(page), { miss: new Set([4]) });
    await waitPause(page);
    assertSevensWithOneMiss(await screen(page), answered);
    assert.equal(await page.getByRole("progressbar", { name: "Pytanie 10 z 10" }).count(), 1);
    await page.keyboard.press("Enter");
    await running;
    assert.equal(await page.evaluate(() => globalThis.practiceEnded), 0);
    // Wyniki keeps the set, the repeat as a second try of question 4.
    const kept = await page.evaluate(() => globalThis.iloczynek.results.runs().at(-1));
    assert.equal(kept.program, "practice");
    assert.equal(kept.asked, 11);
    assert.equal(kept.grade, "");
    assert.equal(kept.questions.length, 10);
    assert.deepEqual(kept.questions[3].slice(0, 4), [...answered.shown[3], 2, 1]);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("najpierw trudne with two missed facts and a slow one: a set of 10 covers 7 facts or " +
       "more, the weak ones a third, and a miss shows powtórka", async () => {
    const { page } = await openWithFactory();
    // Yesterday: 7 x 8 and 9 x 7 missed, 7 x 3 right but slow, 7 x 7 fast.
    const runs = [{
      id: "hist-1", pupil: "Ala", time: Date.now() - 86400000, program: "practice",
      version: "trening", range: 11, asked: 4, right: 2, wrong: 2, percent: 50,
      grade: "", interrupted: false,
      questions: [[7, 8, 1, 0, 4000], [9, 7, 1, 0, 4000], [7, 3, 1, 1, 4300], [7, 7, 1, 1, 1000]],
    }];
    await page.fill("#pupil", "Ala");
    const running = page.evaluate(startSet, { number: PRACTICE.number, tables: [7],
                                              questions: 10, runs, seed: 3 });
    const { shown, repeats, progress } = await answerSet(page, 10, typed(page),
                                                         { miss: new Set([2]) });
    await waitPause(page);
    await page.keyboard.press("Enter");
    await running;
    const facts = new Set(shown.map(FACT));
    assert.ok(facts.size >= 7, JSON.stringify(shown));
    const weak = shown.filter((pair) => ["7x8", "7x9", "3x7"].includes(FACT(pair))).length;
    assert.ok(weak >= 1 && weak <= 4, JSON.stringify(shown));
    assert.equal(repeats.length, 1);
    assert.ok(progress.some((line) => / — powtórka$/.test(line)), JSON.stringify(progress));
    await page.close();
  });
});
