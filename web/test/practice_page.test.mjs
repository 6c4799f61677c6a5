// Trening in the built page (Chromium, headless), as a pupil meets it: the
// menu's entry, the set's form, the run with its progress line, its end,
// its record in Wyniki and "Jeszcze raz"; by keyboard alone and by touch.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { axeViolations, openBrowser, openPage, screen, typeLine, waitInput, waitPause,
         waitScreen, waitStatus } from "./page.mjs";

const PROMPT = (n) => new RegExp(`^${n}\\) (\\d+) x (\\d+) =$`, "m");
const ENDED = /zakończone/;

let browser;
before(async () => {
  browser = await openBrowser();
});
after(async () => {
  await browser?.close();
});

// Presses Tab until the focused element matches `selector`.
async function tabTo(page, selector) {
  for (let i = 0; i < 40; ++i) {
    if (await page.evaluate((s) => document.activeElement?.matches(s), selector)) return;
    await page.keyboard.press("Tab");
  }
  throw new Error(`Tab never reached ${selector}`);
}

const progressText = (page) => page.textContent("#practice-progress .practice-progress-text");

// Answers the set's questions, the ones in `miss` wrong once; gives the
// pairs and the progress line at each prompt. `send` types the answer.
async function answerSet(page, questions, send, miss = new Set()) {
  const shown = [];
  const progress = [];
  for (let n = 1; n <= questions; ++n) {
    const [, left, right] = await waitScreen(page, PROMPT(n));
    await waitInput(page);
    shown.push([Number(left), Number(right)]);
    progress.push(await progressText(page));
    const product = Number(left) * Number(right);
    await send(String(miss.has(n) ? product + 1 : product));
  }
  return { shown, progress };
}

const tens = Array.from({ length: 10 }, (_, i) => `Pytanie ${i + 1} z 10`);

describe("Trening in the page", { concurrency: false }, () => {
  test("keyboard only: x7, 10 questions; every question has a 7, the progress counts, the " +
       "set ends by itself, Wyniki keeps it, Jeszcze raz repeats it; axe-core clean",
       async () => {
    const { page, seen } = await openPage(browser.context);
    await page.waitForFunction(() => globalThis.iloczynek);
    const found = {};
    // The menu's entry, last for a pupil without a history.
    assert.equal(await page.$eval("#programs li:last-child button", (b) => b.id), "run-practice");
    await page.focus("#pupil");
    await tabTo(page, "#run-practice");
    await page.keyboard.press("Enter");
    assert.equal(await page.getAttribute("#run-practice", "aria-expanded"), "true");
    // The form takes the focus: "wszystkie" first.
    assert.equal(await page.evaluate(() => document.activeElement.value), "all");
    assert.match(await page.textContent("#practice"), /po równo/);
    // Zacznij with no table says why, and keeps the set from starting.
    await tabTo(page, "#practice-start");
    await page.keyboard.press("Enter");
    assert.equal(await page.textContent("#practice .practice-error"),
                 "Wybierz co najmniej jedną tabliczkę.");
    assert.equal(await page.evaluate(() => globalThis.iloczynek.run), null);
    await tabTo(page, "#practice input[type=checkbox][value='7']");
    await page.keyboard.press("Space");
    found.form = await axeViolations(page);
    await tabTo(page, "#practice-start");
    await page.keyboard.press("Enter");

    const typed = async (line) => typeLine(page, line);
    // The fourth answer is wrong: the fifth question asks the same pair.
    const { shown, progress } = await answerSet(page, 10, typed, new Set([4]));
    found.running = await axeViolations(page);
    for (const [left, right] of shown) assert.ok(left === 7 || right === 7, `${left} x ${right}`);
    assert.deepEqual(shown[4], shown[3]);
    assert.deepEqual(progress, tens);
    assert.equal(await page.getByRole("progressbar", { name: "Pytanie 10 z 10" }).count(), 1);
    await waitPause(page);
    const text = await screen(page);
    assert.match(text, /^--== Iloczynek - trening ==--$/m);
    assert.match(text, /^Ilosc zadanych pytan: 10$/m);
    assert.match(text, /^ {2}Odpowiedzi poprawnych : 9 \(90%\)$/m);
    assert.ok(!PROMPT(11).test(text), text);
    await page.keyboard.press("Enter");
    assert.match(await waitStatus(page, ENDED), /^Ćwiczenie trening zakończone\./);
    found.ended = await axeViolations(page);

    const kept = await page.evaluate(() => globalThis.iloczynek.results.runs().at(-1));
    assert.deepEqual([kept.program, kept.version, kept.asked, kept.right],
                     ["practice", "trening", 10, 9]);
    await page.click("#show-results");
    await page.waitForSelector("#results-runs");
    assert.match(await page.textContent("#results-runs tbody tr"), /trening/);

    // Jeszcze raz: the same set again, x7 and 10 questions.
    await page.focus("#again");
    await page.keyboard.press("Enter");
    const again = await answerSet(page, 10, typed);
    for (const [left, right] of again.shown) assert.ok(left === 7 || right === 7);
    assert.deepEqual(again.progress, tens);
    await waitPause(page);
    await page.keyboard.press("Enter");
    await waitStatus(page, ENDED);
    assert.equal(await page.evaluate(() => globalThis.iloczynek.results.runs().length), 2);
    assert.deepEqual(found, { form: [], running: [], ended: [] });
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("a phone by touch: x3 and x4, 10 questions, to its end", async () => {
    const phone = await openBrowser({ viewport: { width: 390, height: 844 }, hasTouch: true,
                                      isMobile: true, deviceScaleFactor: 2 });
    try {
      const { page, seen } = await openPage(phone.context);
      await page.waitForFunction(() => globalThis.iloczynek);
      await page.tap("#run-practice");
      await page.tap("#practice input[type=checkbox][value='3']");
      await page.tap("#practice input[type=checkbox][value='4']");
      await page.tap("#practice-start");
      const tapped = async (line) => {
        await page.keyboard.insertText(line);
        await page.tap("#log button.ok");
      };
      const { shown, progress } = await answerSet(page, 10, tapped);
      for (const [left, right] of shown) {
        assert.ok([3, 4].includes(left) || [3, 4].includes(right), `${left} x ${right}`);
      }
      assert.deepEqual(progress, tens);
      await waitPause(page);
      await page.tap("#log button.next");
      await waitStatus(page, ENDED);
      assert.equal(await page.evaluate(
        () => document.documentElement.scrollWidth <= globalThis.innerWidth), true);
      assert.deepEqual(seen.errors, []);
    } finally {
      await phone.close();
    }
  });

  test("Trening leads the menu from the first paint for a pupil who has runs here",
       async () => {
    const { page } = await openPage(browser.context);
    await page.waitForFunction(() => globalThis.iloczynek);
    const first = () => page.$eval("#programs li:first-child button", (b) => b.id);
    const cases = [
      // [name on the page, runs kept under that name, Trening first]
      ["", false, false],
      ["Ola", false, false],
      ["Ola", true, true],
      ["Ela", false, false],
    ];
    for (const [name, seeded, leads] of cases) {
      await page.evaluate(([name, seeded]) => {
        const { results } = globalThis.iloczynek;
        results.setPupil(name);
        if (seeded && !results.runs().some((run) => run.pupil === name)) {
          results.add({ id: "seed-" + name, pupil: name, time: Date.UTC(2026, 11, 1),
                        program: "ilo_08", version: "8.0", range: 11, asked: 1, right: 1,
                        wrong: 0, percent: 100, grade: "Celujący (6.0)", interrupted: false,
                        questions: [[7, 8, 1, 1, 2000]] });
        }
      }, [name, seeded]);
      await page.reload();
      await page.waitForFunction(() => globalThis.iloczynek);
      assert.equal(await first(), leads ? "run-practice" : "run-ilo_10", `${name} ${seeded}`);
      // The form says whether "najpierw trudne" has a history to go by.
      await page.click("#run-practice");
      assert.match(await page.textContent("#practice"),
                   leads ? /wracają częściej/ : /po równo/);
    }
    await page.close();
  });
});
