// The practice form and progress line (web/src/practice_form.js) on a page
// of their own in Chromium: keyboard only, touch on a phone, axe-core, and
// the join of a set to a run's host.

import assert from "node:assert/strict";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";

import { axeViolations, openBrowser, sourceModules } from "./page.mjs";

const SCRIPT = sourceModules({ IloczynekHost: "host.js", IloczynekPractice: "practice.js",
                                IloczynekPracticeForm: "practice_form.js" });

const BLANK = "<!doctype html><html lang=\"pl\"><head><meta charset=\"utf-8\">" +
  "<meta name=\"viewport\" content=\"width=device-width\"><title>Trening</title></head>" +
  "<body><main><h1>Iloczynek</h1></main></body></html>";

// A page with the form mounted; each start it reports lands in
// globalThis.started.
async function formPage(context, options = {}) {
  const page = await context.newPage();
  await page.setContent(BLANK);
  await page.addScriptTag({ content: SCRIPT });
  await page.evaluate((opts) => {
    const { PracticeForm } = globalThis.IloczynekPracticeForm;
    globalThis.started = [];
    const form = new PracticeForm({ ...opts, onStart: (value) => globalThis.started.push(value) });
    document.querySelector("main").append(form.element);
    globalThis.form = form;
  }, options);
  return page;
}

// Presses Tab until the focus is on the element the selector names.
async function tabTo(page, selector) {
  for (let i = 0; i < 20; ++i) {
    await page.keyboard.press("Tab");
    if (await page.evaluate((s) => document.activeElement?.matches(s), selector)) return;
  }
  throw new Error(`Tab never reached ${selector}`);
}

const table = (n) => `input[type=checkbox][value="${n}"]`;

describe("the practice form", { concurrency: false }, () => {
  let browser;
  before(async () => {
    browser = await openBrowser();
  });
  after(async () => {
    await browser.close();
  });

  test("keyboard only: x7, 20 questions, Zacznij", async () => {
    const page = await formPage(browser.context);
    await tabTo(page, table(7));
    await page.keyboard.press("Space");
    await tabTo(page, "input[type=radio]");
    await page.keyboard.press("ArrowRight");
    await tabTo(page, "button[type=submit]");
    await page.keyboard.press("Enter");
    assert.deepEqual(await page.evaluate(() => globalThis.started),
                     [{ tables: [7], questions: 20, hardFirst: true }]);
    await page.close();
  });

  test("the curriculum's quick choices, do 50 and the forms, by keyboard; a choice set again",
       async () => {
    const page = await formPage(browser.context, { offerForms: true, offerRanges: true });
    const cases = [
      // [quick choice, tables it leaves checked]
      ["2, 5 i 10", [2, 5, 10]],
      ["3 i 4", [3, 4]],
      ["6, 7, 8 i 9", [6, 7, 8, 9]],
    ];
    for (const [name, tables] of cases) {
      await page.getByRole("button", { name, exact: true }).focus();
      await page.keyboard.press("Enter");
      const checked = await page.$$eval(".practice-tables input[name$=-table]:checked",
                                        (boxes) => boxes.map((b) => Number(b.value)));
      assert.deepEqual(checked, tables, name);
    }
    await page.getByRole("checkbox", { name: /^do 50/ }).focus();
    await page.keyboard.press("Space");
    await page.getByRole("checkbox", { name: /^dzielenie/ }).focus();
    await page.keyboard.press("Space");
    await page.getByRole("button", { name: "Zacznij" }).focus();
    await page.keyboard.press("Enter");
    assert.deepEqual(await page.evaluate(() => globalThis.started), [
      { tables: [6, 7, 8, 9], questions: 10, hardFirst: true, forms: ["product", "quotient"],
        upTo: 50 },
    ]);
    // The pupil's last choice offered again.
    await page.evaluate(() => globalThis.form.setChoice({ tables: [3, 4], questions: 30,
                                                           forms: ["factor"], upTo: null }));
    await page.getByRole("button", { name: "Zacznij" }).click();
    assert.deepEqual((await page.evaluate(() => globalThis.started))[1],
                     { tables: [3, 4], questions: 30, hardFirst: true, forms: ["factor"],
                       upTo: null });
    await page.close();
  });

  test("no table chosen: it says so and goes back to the tables", async () => {
    const page = await formPage(browser.context);
    await tabTo(page, "button[type=submit]");
    await page.keyboard.press("Enter");
    assert.deepEqual(await page.evaluate(() => globalThis.started), []);
    assert.equal(await page.textContent("[role=alert]"), "Wybierz co najmniej jedną tabliczkę.");
    assert.equal(await page.evaluate(() => document.activeElement.value), "all");
    assert.equal(await page.getAttribute(table(4), "aria-invalid"), "true");
    // Choosing a table takes the message away.
    await page.keyboard.press("Space");
    assert.equal(await page.textContent("[role=alert]"), "");
    await page.close();
  });

  test("wszystkie chooses every table; one left out makes it mixed", async () => {
    const page = await formPage(browser.context);
    await page.getByLabel("wszystkie").check();
    await page.getByRole("checkbox", { name: "3", exact: true }).uncheck();
    assert.equal(await page.evaluate(() => document.querySelector("input[value=all]")
      .indeterminate), true);
    await page.getByRole("button", { name: "Zacznij" }).click();
    assert.deepEqual(await page.evaluate(() => globalThis.started),
                     [{ tables: [1, 2, 4, 5, 6, 7, 8, 9, 10], questions: 10, hardFirst: true }]);
    await page.close();
  });

  test("najpierw trudne says what it does, with and without a history", async () => {
    const cases = [
      [true, /jednej trzeciej.*Na dziś nie ma działań do powtórki\.$/],
      [{ facts: 4, due: 1 }, /Na dziś do powtórki: 1 działanie\.$/],
      [{ facts: 9, due: 3 }, /Na dziś do powtórki: 3 działania\.$/],
      [{ facts: 30, due: 12 }, /Na dziś do powtórki: 12 działań\.$/],
      [{ facts: 30, due: 22 }, /Na dziś do powtórki: 22 działania\.$/],
      [false, /po równo/],
      [{ facts: 0, due: 0 }, /po równo/],
    ];
    for (const [hasHistory, said] of cases) {
      const page = await formPage(browser.context, { hasHistory });
      const hint = await page.evaluate(() => {
        const box = [...document.querySelectorAll("input[type=checkbox]")]
          .find((b) => b.value === "hard");
        return document.getElementById(box.getAttribute("aria-describedby")).textContent;
      });
      assert.match(hint, said);
      await page.close();
    }
  });

  test("a phone with touch can start a set", async () => {
    const mobile = await openBrowser({ viewport: { width: 390, height: 844 }, hasTouch: true,
                                       isMobile: true });
    try {
      const page = await formPage(mobile.context);
      await page.getByText("3", { exact: true }).tap();
      await page.getByText("30", { exact: true }).tap();
      await page.getByText("najpierw trudne").tap();
      await page.getByRole("button", { name: "Zacznij" }).tap();
      assert.deepEqual(await page.evaluate(() => globalThis.started),
                       [{ tables: [3], questions: 30, hardFirst: false }]);
    } finally {
      await mobile.close();
    }
  });

  test("axe-core finds nothing in the form and the progress line", async () => {
    const page = await formPage(browser.context, { hasHistory: true });
    await page.evaluate(() => {
      const { PracticeProgress } = globalThis.IloczynekPracticeForm;
      const progress = new PracticeProgress({ total: 20 });
      progress.show(3);
      document.querySelector("main").append(progress.element);
    });
    assert.deepEqual(await axeViolations(page), []);
    const bar = page.getByRole("progressbar", { name: "Pytanie 3 z 20" });
    assert.equal(await bar.evaluate((b) => [b.value, b.max].join("/")), "3/20");
    // A repeat says so, and keeps k.
    await page.evaluate(() => document.querySelector(".practice-progress").remove());
    await page.evaluate(() => {
      const { PracticeProgress } = globalThis.IloczynekPracticeForm;
      const progress = new PracticeProgress({ total: 20 });
      progress.show(3, true);
      document.querySelector("main").append(progress.element);
    });
    const repeat = page.getByRole("progressbar", { name: "Pytanie 3 z 20 — powtórka" });
    assert.equal(await repeat.evaluate((b) => b.value), 3);
    await page.close();
  });

  test("a set joined to a host asks the picker for its questions and feeds it the answers",
       async () => {
    const page = await formPage(browser.context);
    const result = await page.evaluate(() => {
      const { PairPicker } = globalThis.IloczynekPractice;
      const { practiceAsks } = globalThis.IloczynekPracticeForm;
      const { RunHost } = globalThis.IloczynekHost;
      const picker = new PairPicker({ tables: [7], questions: 4, runs: [], seed: 11 });
      const set = practiceAsks(picker, { right: 4, asked: 4 });
      const host = new RunHost({ output: null, files: null, asks: set });
      const question = () => set.question();
      const asks = [];
      const shown = [];
      // The first ask missed, everything else right.
      for (let ask = host.nextAsk(1); ask; ask = host.nextAsk(asks.length + 1)) {
        asks.push(ask);
        shown.push(question());
        host.judgements.push({ left: ask.left, right: ask.right, range: 11,
                               correct: asks.length !== 1, ms: 900 });
      }
      const lines = host.practiceProgress();
      return { asks, shown, lines, repeats: host.judgements.map((j) => j.repeat) };
    });
    for (const { left, right } of result.asks) {
      assert.ok(left === 7 || right === 7, `${left} x ${right}`);
    }
    // Four first asks and the repeat of the first, which leaves k as it was.
    assert.equal(result.asks.length, 5);
    const at = result.repeats.indexOf(true);
    assert.ok(at === 2 || at === 3, String(result.repeats));
    assert.deepEqual(result.shown.map((s) => s.question),
                     at === 2 ? [1, 2, 2, 3, 4] : [1, 2, 3, 3, 4]);
    assert.deepEqual(result.shown.map((s) => s.repeat), result.repeats);
    assert.deepEqual([result.asks[at].left, result.asks[at].right],
                     [result.asks[0].left, result.asks[0].right]);
    assert.equal(result.lines.at(-1), "Najlepszy wynik w tym wyborze: 4 z 4");
    await page.close();
  });
});
