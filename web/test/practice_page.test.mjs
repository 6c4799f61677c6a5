// Trening in the built page (Chromium, headless), as a pupil meets it: the
// menu's entry, the set's form, the run with its progress line, its end,
// its record in Wyniki and "Jeszcze raz"; by keyboard alone and by touch.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import {
  PHONE, axeViolations, openBrowser, openPage, screen, storedRuns, tabTo, typeLine, waitInput,
  waitPause, waitScreen, waitStatus,
} from "./page.mjs";
import { PROMPT, answerSet, assertSevensWithOneMiss } from "./practice_set.mjs";

const ENDED = /zakończon[ey]\./;

let browser;
before(async () => {
  browser = await openBrowser();
});
after(async () => {
  await browser?.close();
});

const progressText = (page) => page.textContent("#practice-progress .practice-progress-text");

// Answers the set's questions (answerSet), the input ready at each prompt.
async function answerWithProgress(page, questions, send, miss = new Set()) {
  return answerSet(page, questions, send, { miss, atPrompt: () => waitInput(page) });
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
    // The fourth answer is wrong: it comes back after one or two others.
    const answered = await answerWithProgress(page, 10, typed, new Set([4]));
    found.running = await axeViolations(page);
    assert.equal(await page.getByRole("progressbar", { name: "Pytanie 10 z 10" }).count(), 1);
    await waitPause(page);
    assertSevensWithOneMiss(await screen(page), answered);
    await page.keyboard.press("Enter");
    assert.match(await waitStatus(page, ENDED), /^Trening zakończony\./);
    found.ended = await axeViolations(page);

    const kept = await page.evaluate(() => globalThis.iloczynek.results.runs().at(-1));
    // The record: 11 answers, 10 questions, the repeat a second try of the
    // fourth; the choice it was drawn from, and no grade.
    assert.deepEqual([kept.program, kept.version, kept.asked, kept.right, kept.grade,
                      kept.choice, kept.questions.length, kept.questions[3][2]],
                     ["practice", "trening", 11, 10, "", "7;10", 10, 2]);

    // Jeszcze raz: the same set again, x7 and 10 questions.
    await page.focus("#again");
    await page.keyboard.press("Enter");
    const again = await answerWithProgress(page, 10, typed);
    for (const [left, right] of again.shown) assert.ok(left === 7 || right === 7);
    assert.deepEqual(again.progress, tens);
    await waitPause(page);
    assert.match(await screen(page), /^Najlepszy wynik w tym wyborze: 10 z 10$/m);
    await page.keyboard.press("Enter");
    await waitStatus(page, ENDED);
    assert.equal(await page.evaluate(() => globalThis.iloczynek.results.runs().length), 2);
    await page.click("#show-results");
    await page.waitForSelector("#results-runs");
    assert.match(await page.textContent("#results-runs tbody tr"), /trening/);
    assert.deepEqual(found, { form: [], running: [], ended: [] });
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("keyboard only: a division set of the 7s; no form chosen is refused; axe-core clean",
       async () => {
    const { page, seen } = await openPage(browser.context);
    await page.waitForFunction(() => globalThis.iloczynek);
    await page.focus("#pupil");
    await tabTo(page, "#run-practice");
    await page.keyboard.press("Enter");
    await tabTo(page, "#practice input[type=checkbox][value='7']");
    await page.keyboard.press("Space");
    // mnożenie off: no form left, and the form says so.
    await tabTo(page, "#practice input[type=checkbox][value='product']");
    await page.keyboard.press("Space");
    await tabTo(page, "#practice-start");
    await page.keyboard.press("Enter");
    assert.equal(await page.textContent("#practice .practice-error"),
                 "Wybierz co najmniej jeden rodzaj pytań.");
    assert.equal(await page.evaluate(() => globalThis.iloczynek.run), null);
    await tabTo(page, "#practice input[type=checkbox][value='quotient']");
    await page.keyboard.press("Space");
    const found = { form: await axeViolations(page) };
    await tabTo(page, "#practice-start");
    await page.keyboard.press("Enter");
    const typed = async (line) => typeLine(page, line);
    const { shown, forms } = await answerWithProgress(page, 10, typed, new Set([3]));
    found.running = await axeViolations(page);
    assert.deepEqual(forms, Array(10).fill("quotient"));
    for (const [quotient, divisor] of shown) {
      assert.ok(quotient === 7 || divisor === 7, `${quotient * divisor} : ${divisor}`);
      assert.notEqual(divisor, 0);
    }
    await waitPause(page);
    const text = await screen(page);
    assert.match(text, /^3\) \d+ : \d+ = \d+$/m);
    assert.match(text, /^ +Prawidlowy wynik to \d+\.$/m);
    assert.match(text, /^Za pierwszym razem: 9 z 10$/m);
    await page.keyboard.press("Enter");
    await waitStatus(page, ENDED);
    // The record keeps the form of each question, and the choice.
    const kept = await page.evaluate(() => globalThis.iloczynek.results.runs().at(-1));
    assert.deepEqual(kept.questions.map((q) => q[5]), Array(10).fill(1));
    assert.equal(kept.choice, "7;10;quotient");
    // Wyniki: the grid of the quotients.
    await page.click("#show-results");
    await page.waitForSelector("#results-runs");
    await page.click("#grid-form-1");
    const [q, d] = shown[2];
    const label = await page.getAttribute(`#results-grid td[data-pair="${q}x${d}"]`, "aria-label");
    assert.match(label, new RegExp(`${q * d} : ${d}.*: 1 z [12] błędnie`));
    assert.equal(await page.isDisabled("#grid-31"), true);
    found.results = await axeViolations(page);
    await page.click("#grid-form-0");
    assert.match(await page.getAttribute("#results-grid td[data-pair='0x0']", "aria-label"),
                 /nie było pytania/);
    assert.deepEqual(found, { form: [], running: [], results: [] });
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("a division set left while its verdict is typed keeps its two answers as divisions",
       async () => {
    const { page, seen } = await openPage(browser.context);
    await page.waitForFunction(() => globalThis.iloczynek);
    await page.click("#run-practice");
    await page.check("#practice input[type=checkbox][value='7']");
    await page.uncheck("#practice input[type=checkbox][value='product']");
    await page.check("#practice input[type=checkbox][value='quotient']");
    await page.click("#practice-start");
    const { forms } = await answerWithProgress(page, 2, (line) => typeLine(page, line));
    // The second answer is judged, its verdict still being typed, when the
    // pupil leaves the page: the run is recorded as the page goes.
    await page.waitForFunction(() => globalThis.iloczynek.run.host.judgements.length === 2);
    await page.goto("about:blank");
    const again = await openPage(browser.context);
    const kept = (await storedRuns(again.page)).at(-1);
    assert.deepEqual(forms, ["quotient", "quotient"]);
    assert.equal(kept.interrupted, true);
    assert.deepEqual(kept.questions.map((q) => q[5]), [1, 1]);
    assert.deepEqual(seen.errors, []);
    await page.close();
    await again.page.close();
  });

  test("the choice is kept per pupil: do 50 of 2, 5 and 10 offered again to Ola, not to Ela",
       async () => {
    const { page, seen } = await openPage(browser.context);
    await page.waitForFunction(() => globalThis.iloczynek);
    await page.evaluate(() => {
      const { results } = globalThis.iloczynek;
      results.clear();
      results.add({ id: "ola-1", pupil: "Ola", time: Date.now() - 86400000, program: "practice",
                    version: "trening", range: 11, asked: 1, right: 1, wrong: 0, percent: 100,
                    grade: "", interrupted: false, choice: "2,5,10;20;;50",
                    questions: [[5, 5, 1, 1, 1000]] });
    });
    const checked = () => page.$$eval("#practice form:not(.check-form) input:checked", (boxes) => boxes.map((b) => b.value));
    await page.fill("#pupil", "Ola");
    await page.dispatchEvent("#pupil", "change");
    await page.click("#run-practice");
    assert.deepEqual(await checked(), ["2", "5", "10", "50", "20", "product", "hard"]);
    await page.click("#practice-start");
    const { shown } = await answerWithProgress(page, 20, (line) => typeLine(page, line));
    for (const [left, right] of shown) {
      assert.ok([2, 5, 10].includes(left) || [2, 5, 10].includes(right), `${left} x ${right}`);
      assert.ok(left * right <= 50, `${left} x ${right}`);
    }
    await waitPause(page);
    await page.keyboard.press("Enter");
    await waitStatus(page, ENDED);
    await page.fill("#pupil", "Ela");
    await page.dispatchEvent("#pupil", "change");
    await page.click("#run-practice");
    assert.deepEqual(await checked(), ["10", "product", "hard"]);
    await page.fill("#pupil", "Ola");
    await page.dispatchEvent("#pupil", "change");
    assert.deepEqual(await checked(), ["2", "5", "10", "50", "20", "product", "hard"]);
    assert.deepEqual(seen.errors, []);
    // The tests after this one start from an empty store and no name.
    await page.evaluate(() => {
      globalThis.iloczynek.results.clear();
      globalThis.iloczynek.results.setPupil("");
    });
    await page.close();
  });

  test("a phone by touch: x3 and x4, the missing factor and the product, 10 questions, " +
       "to its end", async () => {
    const phone = await openBrowser(PHONE);
    try {
      const { page, seen } = await openPage(phone.context);
      await page.waitForFunction(() => globalThis.iloczynek);
      await page.tap("#run-practice");
      await page.getByRole("button", { name: "3 i 4", exact: true }).tap();
      await page.tap("#practice input[type=checkbox][value='factor']");
      await page.tap("#practice-start");
      const tapped = async (line) => {
        await page.keyboard.insertText(line);
        await page.tap("#log button.ok");
      };
      const { shown, forms, progress } = await answerWithProgress(page, 10, tapped);
      for (const [left, right] of shown) {
        assert.ok([3, 4].includes(left) || [3, 4].includes(right), `${left} x ${right}`);
      }
      for (const form of forms) assert.ok(["product", "factor"].includes(form), form);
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
      // (once the runs are read from the database, a moment after the load)
      await page.click("#run-practice");
      await page.waitForFunction((source) => new RegExp(source).test(
        document.getElementById("practice").textContent), (leads ? /jednej trzeciej/ : /po równo/).source);
    }
    await page.close();
  });
});

describe("speed and facts known in Wyniki", () => {
  // [pupil, day, questions]: a question is [left, right, tries, solved, ms].
  const RUNS = [
    ["Ala", 1, [[7, 8, 1, 1, 2000], [8, 7, 1, 1, 1500], [2, 2, 1, 0, 4000], [3, 3, 2, 1, 9000]]],
    ["Ala", 2, [[7, 8, 1, 1, 1000], [2, 3, 1, 1, 5000]]],
    ["Bob", 3, [[7, 8, 1, 0, 1000]]],
  ];

  test("seconds per answer per run; the grid's czas and umiem; facts known per pupil; " +
       "axe-core clean", async () => {
    const { page, seen } = await openPage(browser.context);
    await page.waitForFunction(() => globalThis.iloczynek);
    await page.evaluate((runs) => {
      const { results } = globalThis.iloczynek;
      results.clear();
      for (const [pupil, day, questions] of runs) {
        const right = questions.filter((q) => q[2] === 1 && q[3] === 1).length;
        results.add({ id: `s-${pupil}-${day}`, pupil, time: Date.UTC(2026, 0, day),
                      program: "practice", version: "trening", range: 11,
                      asked: questions.length, right, wrong: questions.length - right,
                      percent: Math.floor((100 * right) / questions.length),
                      grade: "Dostateczny (3.0)", interrupted: false, questions });
      }
    }, RUNS);
    await page.click("#show-results");
    await page.waitForSelector("#results-runs");
    const rows = await page.$$eval("#results-runs tbody tr",
                                   (trs) => trs.map((tr) => [tr.cells[1].textContent,
                                                             tr.cells[2].textContent,
                                                             tr.cells[7].textContent]));
    // Medians of the answers given at the first try: 1 s; 1 and 5 s; 2, 1.5 and 4 s.
    assert.deepEqual(rows, [["Bob", "trening", "1,0"], ["Ala", "trening", "3,0"],
                            ["Ala", "trening", "2,0"]]);
    const known = await page.$$eval("#results-pupils tbody tr",
                                    (trs) => trs.map((tr) => [tr.cells[0].textContent,
                                                              tr.cells[tr.cells.length - 1].textContent]));
    assert.deepEqual(known, [["Ala", "1 z 4"], ["Bob", "0 z 1"]]);

    const cell = (pair) => page.$eval(`#results-grid td[data-pair="${pair}"]`,
                                      (td) => [td.className, td.textContent, td.getAttribute("aria-label")]);
    const found = {};
    await page.selectOption("#filter-pupil", "Ala");
    await page.click("#grid-time");
    assert.equal(await page.getAttribute("#grid-time", "aria-pressed"), "true");
    assert.equal(await page.isDisabled("#grid-31"), true);
    const time = [
      // [cell, class, text, label]
      // One fact for both orders, each order's median in the label.
      ["7x8", "t0", "1,5", "7 × 8 i 8 × 7: mediana 1,5 s (7 × 8: 1,5 s, 8 × 7: 1,5 s)"],
      ["8x7", "t0 mirror", "", "7 × 8 i 8 × 7: mediana 1,5 s (7 × 8: 1,5 s, 8 × 7: 1,5 s)"],
      ["2x3", "t1", "5,0", "2 × 3 i 3 × 2: mediana 5,0 s (2 × 3: 5,0 s)"],
      ["2x2", "none", "", "2 × 2: brak dobrej odpowiedzi w jednej próbie"],
      ["3x3", "none", "", "3 × 3: brak dobrej odpowiedzi w jednej próbie"],
      ["0x0", "none", "", "0 × 0: nie było pytania"],
    ];
    for (const [pair, ...expected] of time) assert.deepEqual(await cell(pair), expected, pair);
    found.time = await axeViolations(page);

    await page.click("#grid-known");
    const umiem = [
      ["7x8", "k1", "✓", "7 × 8 i 8 × 7: umiem"],
      ["8x7", "k1 mirror", "", "7 × 8 i 8 × 7: umiem"],
      ["2x3", "k0", "", "2 × 3 i 3 × 2: jeszcze nie"],
      ["2x2", "k0", "", "2 × 2: jeszcze nie"],
      ["0x0", "none", "", "0 × 0: nie było pytania"],
    ];
    for (const [pair, ...expected] of umiem) assert.deepEqual(await cell(pair), expected, pair);
    assert.equal(await page.textContent("#grid-known-summary"), "Umiem 1 z 4 ćwiczonych działań.");
    assert.equal(await page.isVisible(".legend-known"), true);
    assert.equal(await page.isVisible(".legend-misses"), false);
    found.known = await axeViolations(page);

    // Back to the misses: the grid counts them again, 0–30 offered as before.
    await page.click("#grid-misses");
    assert.equal((await cell("2x2"))[0], "m4");
    for (const pair of ["7x8", "8x7"]) {
      assert.deepEqual((await cell(pair)).slice(1),
                       ["", "7 × 8 i 8 × 7: 0 z 3 błędnie (7 × 8: 0 z 2, 8 × 7: 0 z 1)"]);
    }
    assert.equal((await cell("8x7"))[0], "m0 mirror");
    assert.equal(await page.isVisible("#grid-known-summary"), false);
    assert.deepEqual(found, { time: [], known: [] });
    assert.deepEqual(seen.errors, []);
    await page.close();
  });
});

describe("reading the questions aloud", () => {
  test("without a Polish voice the toggle is off, disabled, and says why; axe-core clean",
       async () => {
    const { page, seen } = await openPage(browser.context);
    await page.waitForFunction(() => globalThis.iloczynek);
    const voices = await page.evaluate(() => speechSynthesis.getVoices()
      .filter((voice) => /^pl/i.test(voice.lang)).length);
    // This test is for a browser without one (the headless Chromium here).
    assert.equal(voices, 0);
    assert.deepEqual(await page.$eval("#speak", (box) => [box.checked, box.disabled]),
                     [false, true]);
    assert.equal(await page.getByRole("checkbox", { name: "Czytaj pytania na głos" }).count(), 1);
    assert.match(await page.evaluate(() => document.getElementById("speak").labels[0]
      .closest("p").textContent), /nie ma polskiego głosu/);
    assert.equal(await page.getAttribute("#speak", "aria-describedby"), "speak-note");
    assert.deepEqual(await axeViolations(page), []);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("with a Polish voice it is off until turned on, then reads each question in pl-PL",
       async () => {
    const page = await browser.context.newPage();
    // A browser with one Polish voice that comes after the page loads.
    await page.addInitScript(() => {
      const listeners = [];
      let voices = [];
      globalThis.spoken = [];
      const fake = {
        getVoices: () => voices,
        speak: (u) => globalThis.spoken.push([u.text, u.lang]),
        cancel: () => {},
        addEventListener: (type, listener) => listeners.push(listener),
      };
      Object.defineProperty(globalThis, "speechSynthesis", { value: fake });
      globalThis.addVoice = () => {
        voices = [{ lang: "pl-PL", name: "Polski" }];
        for (const listener of listeners) listener();
      };
    });
    const { pathToFileURL } = await import("node:url");
    const { PAGE } = await import("./page.mjs");
    await page.goto(pathToFileURL(PAGE).href);
    await page.waitForFunction(() => globalThis.iloczynek);
    assert.equal(await page.isDisabled("#speak"), true);
    await page.evaluate(() => globalThis.addVoice());
    assert.deepEqual(await page.$eval("#speak", (box) => [box.checked, box.disabled]),
                     [false, false]);
    assert.equal(await page.textContent("#speak-note"), "");
    // Off: nothing is read.
    await page.click("#run-ilo_08");
    const [, left0, right0] = await waitScreen(page, PROMPT(1));
    await typeLine(page, String(Number(left0) * Number(right0)));
    await waitScreen(page, PROMPT(2));
    await typeLine(page, "koniec");
    await waitPause(page);
    await page.keyboard.press("Enter");
    await waitStatus(page, ENDED);
    assert.deepEqual(await page.evaluate(() => globalThis.spoken), []);
    // On: each question as "7 razy 8", in Polish.
    await page.check("#speak");
    await page.click("#run-ilo_08");
    const [, left, right] = await waitScreen(page, PROMPT(1));
    await typeLine(page, String(Number(left) * Number(right)));
    const [, left2, right2] = await waitScreen(page, PROMPT(2));
    await waitInput(page);
    assert.deepEqual(await page.evaluate(() => globalThis.spoken),
                     [[`${left} razy ${right}`, "pl-PL"], [`${left2} razy ${right2}`, "pl-PL"]]);
    await typeLine(page, "koniec");
    await waitPause(page);
    await page.keyboard.press("Enter");
    await waitStatus(page, ENDED);
    await page.close();
  });
});
