// Sprawdzian in the built page (Chromium, headless): a check of 10 against
// the clock by keyboard alone, one question left to run out, Dalej, the
// score and the record; a check of 25 without a time limit on a phone by
// touch, which earns the diploma.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import {
  PHONE, axeViolations, openBrowser, openPage, screen, sourceModules, tabTo, typeLine, waitInput,
  waitPause, waitScreen, waitStatus,
} from "./page.mjs";
import { PROMPT } from "./practice_set.mjs";

let browser;
before(async () => {
  browser = await openBrowser();
});
after(async () => {
  await browser?.close();
});

// The tables a check's questions came from (the left factor), counted.
function perTable(pairs) {
  const counts = new Map();
  for (const [left] of pairs) counts.set(left, (counts.get(left) || 0) + 1);
  return counts;
}

describe("Sprawdzian in the page", { concurrency: false }, () => {
  test("keyboard only: a check of 10, the third question runs out, Dalej, the score and the " +
       "facts missed, the check in the record; the countdown named once a question; " +
       "axe-core clean", async () => {
    const { page, seen } = await openPage(browser.context);
    await page.waitForFunction(() => globalThis.iloczynek);
    await page.fill("#pupil", "Ola");
    await page.dispatchEvent("#pupil", "change");
    await tabTo(page, "#run-practice");
    await page.keyboard.press("Enter");
    await tabTo(page, "#practice input[name=check-size]:checked");
    assert.equal(await page.evaluate(() => document.activeElement.value), "25");
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.evaluate(() => document.activeElement.value), "10");
    const found = { form: await axeViolations(page) };
    // Each change of the countdown's name, counted in the page.
    await page.evaluate(() => {
      globalThis.namings = [];
      new MutationObserver((changes) => {
        for (const change of changes) {
          if (change.target.id === "check-countdown") {
            globalThis.namings.push(change.target.getAttribute("aria-label"));
          }
        }
      }).observe(document.body, { attributes: true, subtree: true,
                                  attributeFilter: ["aria-label"] });
    });
    await tabTo(page, "#check-start");
    await page.keyboard.press("Enter");

    const pairs = [];
    for (let n = 1; n <= 10; ++n) {
      const [, left, right] = await waitScreen(page, PROMPT(n));
      if (n === 1) {
        assert.match(await page.textContent("#status"),
                     /^Trwa: Sprawdzian — 10 pytań, 6 s na odpowiedź\. Kończy je słowo koniec/);
      }
      pairs.push([Number(left), Number(right)]);
      await waitInput(page);
      const name = `Pytanie ${n} z 10: 6 sekund na odpowiedź`;
      assert.equal(await page.getByRole("progressbar", { name }).isVisible(), true);
      if (n === 3) {
        const shown = Date.now();
        found.running = await axeViolations(page);
        // No answer: the time runs out, "Czas minal." and Dalej.
        await waitScreen(page, /Czas minal\.$/, 10_000);
        await waitPause(page, 10_000);
        assert.ok(Date.now() - shown >= 5500, `ran out after ${Date.now() - shown} ms`);
        assert.equal(await page.getByRole("button", { name: "Dalej" }).isVisible(), true);
        found.gap = await axeViolations(page);
        await page.keyboard.press("Enter");
        continue;
      }
      await typeLine(page, String(n === 5 ? left * right + 1 : left * right));
    }
    await waitPause(page);
    const text = await screen(page);
    const missed = [pairs[2], pairs[4]].map(([l, r]) => `${l} x ${r} = ${l * r}`).join(", ");
    assert.match(text, new RegExp(`^Sprawdzian: 8 z 10\\nDo powtorki: ${missed}$`, "m"));
    assert.doesNotMatch(text, /Prawidlowy wynik|11\) /);
    assert.equal((text.match(/Czas minal\./g) || []).length, 1);
    await page.keyboard.press("Enter");
    assert.match(await waitStatus(page, /zakończony\./), /^Sprawdzian zakończony\./);
    found.ended = await axeViolations(page);
    assert.deepEqual(found, { form: [], running: [], gap: [], ended: [] });

    // One name per question, set as it came.
    const namings = await page.evaluate(() => globalThis.namings);
    assert.deepEqual(namings, pairs.map((_, i) => `Pytanie ${i + 1} z 10: 6 sekund na odpowiedź`));
    // The shorter check's tables: at most 2 of each, 6-9 at least once each.
    const counts = perTable(pairs);
    for (const [table, count] of counts) assert.ok(table >= 2 && table <= 10 && count <= 2);
    for (const table of [6, 7, 8, 9]) assert.ok(counts.get(table) >= 1, `${table}`);

    const kept = await page.evaluate(() => globalThis.iloczynek.results.runs().at(-1));
    assert.deepEqual(kept.check, { questions: 10, timed: true, right: 8 });
    assert.equal(kept.pupil, "Ola");
    assert.equal(kept.program, "practice");
    assert.deepEqual(kept.questions.map((q) => [q[0], q[1], q[2], q[3]]),
                     pairs.map(([l, r], i) => [l, r, 1, i === 2 || i === 4 ? 0 : 1]));
    assert.ok(kept.questions[2][4] >= 5500, `${kept.questions[2][4]} ms`);
    assert.equal(await page.isVisible("#end-diploma"), false);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("a 390 px phone by touch: a check of 25 without a time limit, no countdown, the " +
       "tables of a full check, the diploma offered for 25 of 25", async () => {
    const phone = await openBrowser(PHONE);
    try {
      const { page, seen } = await openPage(phone.context);
      await page.waitForFunction(() => globalThis.iloczynek);
      await page.tap("#run-practice");
      await page.tap("#practice input[name=check-untimed]");
      await page.tap("#check-start");
      const pairs = [];
      for (let n = 1; n <= 25; ++n) {
        const [, left, right] = await waitScreen(page, PROMPT(n));
        pairs.push([Number(left), Number(right)]);
        await waitInput(page);
        assert.equal(await page.isVisible("#check-countdown"), false);
        await page.fill("#answer", String(left * right));
        await page.tap("#log button.ok");
      }
      await waitPause(page);
      assert.match(await screen(page), /^Sprawdzian: 25 z 25\nBez bledow\.$/m);
      assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= 390), true);
      await page.tap("#log button.next");
      await waitStatus(page, /Sprawdzian zakończony\./);
      const counts = perTable(pairs);
      for (const [, count] of counts) assert.ok(count <= 4);
      for (const table of [6, 7, 8, 9]) assert.ok(counts.get(table) >= 3, `${table}`);
      const kept = await page.evaluate(() => globalThis.iloczynek.results.runs().at(-1));
      assert.deepEqual(kept.check, { questions: 25, timed: false, right: 25 });
      assert.equal(await page.isVisible("#end-diploma"), true);
      await page.evaluate(sourceModules({ IloczynekDiploma: "diploma.js" }));
      assert.match(await page.evaluate(() => globalThis.IloczynekDiploma.diploma(
        document, globalThis.iloczynek.results.runs().at(-1)).textContent),
                   /za 25 z 25 dobrych odpowiedzi w sprawdzianieData/);
      assert.deepEqual(await axeViolations(page), []);
      assert.deepEqual(seen.errors, []);
    } finally {
      await phone.close();
    }
  });
});
