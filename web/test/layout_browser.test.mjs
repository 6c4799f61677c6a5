// The page as a child and a teacher find it, on a phone held upright and
// tapped (390 x 844) and on a desktop (1280 x 800): the menu's order and
// what a phone shows without scrolling, the parts below the menu (Trening,
// the teacher's part, Wyniki, a run) taking turns with the focus where the
// opened one begins, the level buttons of 10.0, the grid of the results
// under a finger, and the results' tables and chart on a narrow screen.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { TABLE } from "./programs.mjs";
import { PHONE, axeViolations, openBrowser, openPage, screen, waitInput, waitScreen,
         waitStatus } from "./page.mjs";

const DEVICES = [
  { name: "a phone (390 x 844, touch)", options: PHONE, touch: true },
  { name: "a desktop (1280 x 800)", options: { viewport: { width: 1280, height: 800 } },
    touch: false },
];
const PROMPT = (n) => new RegExp(`^${n}\\) (\\d+) x (\\d+) =$`, "m");

// Runs put straight into the store: two pupils, every third run with
// misses, grades of every length.
async function addRuns(page, count) {
  await page.evaluate((count) => {
    const { results } = globalThis.iloczynek;
    results.clear();
    const grades = ["Jedynka (1.0)", "Dostateczny (3.0)", "Bardzo dobry (5.0)"];
    for (let i = 0; i < count; ++i) {
      const miss = i % 3 === 0;
      results.add({
        id: "l" + i, pupil: i % 2 ? "Aleksandra Wiśniewska-Kowalczyk" : "Ola",
        time: Date.UTC(2026, 0, 1 + i, 9, 30), program: i % 2 ? "ilo_10" : "practice",
        version: i % 2 ? "10.0" : "trening", range: 11, asked: 3, right: miss ? 1 : 3,
        wrong: miss ? 2 : 0, percent: miss ? 33 : 100, grade: grades[i % 3], interrupted: false,
        questions: [[7, 8, miss ? 2 : 1, 1, 3000], [6, 9, miss ? 3 : 1, 1, 2000],
                    [3, 7, 1, 1, 1500]],
      });
    }
  }, count);
}

const inView = (page, selector) => page.$eval(selector, (el) => {
  const box = el.getBoundingClientRect();
  return box.top >= 0 && box.top < innerHeight && box.left >= 0 && box.right <= innerWidth;
});
const shown = (page, selector) => page.$eval(selector, (el) => el.getClientRects().length > 0);
const focused = (page) => page.evaluate(() => {
  const el = document.activeElement;
  return el.id || el.value || el.dataset.pair || el.tagName;
});

for (const device of DEVICES) {
  describe(device.name, () => {
    let browser;
    before(async () => { browser = await openBrowser(device.options); });
    after(() => browser?.close());
    const press = (page, selector) => (device.touch ? page.tap(selector) : page.click(selector));

    test("the menu leads with 10.0 and Trening, Trening above the fold; the versions follow " +
         "in the table's order", async () => {
      const { page, seen } = await openPage(browser.context);
      await page.waitForFunction(() => globalThis.iloczynek);
      const ids = (list) => page.$$eval(`#${list} button`, (all) => all.map((b) => b.id));
      assert.deepEqual(await ids("programs"), ["run-ilo_10", "run-practice"]);
      assert.deepEqual(await ids("versions"),
                       TABLE.map((p) => (p.name === "ilo_10" ? "version-" : "run-") + p.name));
      const fold = await page.evaluate(() => ({
        practice: document.getElementById("run-practice").getBoundingClientRect().bottom,
        latest: document.getElementById("run-ilo_10").getBoundingClientRect().bottom,
        sideways: document.documentElement.scrollWidth > innerWidth,
        height: innerHeight,
      }));
      assert.ok(fold.practice <= fold.height && fold.latest <= fold.height, JSON.stringify(fold));
      assert.equal(fold.sideways, false);
      // 10.0 among the versions starts 10.0 as well.
      await press(page, "#version-ilo_10");
      await waitScreen(page, /^--== Iloczynek - wersja 10\.0 ==--$/m);
      await press(page, "#stop");
      await waitStatus(page, /przerwane/);
      assert.deepEqual(seen.errors, []);
      await page.close();
    });

    test("Trening, Wyniki, the teacher's part and a program take turns, each in view with " +
         "the focus on its heading or first control; 10.0's level by a button; axe-core finds nothing",
         async () => {
      const { page, seen } = await openPage(browser.context);
      await page.waitForFunction(() => globalThis.iloczynek);
      const parts = async () => Object.fromEntries(await Promise.all(
        ["practice", "teacher", "results", "run"].map(async (id) =>
          [id, await shown(page, "#" + id)])));
      const found = {};

      await press(page, "#run-practice");
      assert.deepEqual(await parts(), { practice: true, teacher: false, results: false, run: false });
      assert.equal(await focused(page), "all");
      assert.equal(await inView(page, "#practice"), true);
      found.practice = await axeViolations(page);

      await press(page, "#show-teacher");
      assert.deepEqual(await parts(), { practice: false, teacher: true, results: false, run: false });
      assert.equal(await page.evaluate(() =>
        document.getElementById("teacher").contains(document.activeElement)), true);
      assert.equal(await page.evaluate(() => {
        const box = document.activeElement.getBoundingClientRect();
        return box.top >= 0 && box.bottom <= innerHeight;
      }), true);
      found.teacher = await axeViolations(page);

      await press(page, "#show-results");
      await page.waitForSelector("#results-runs");
      assert.deepEqual(await parts(), { practice: false, teacher: false, results: true, run: false });
      assert.equal(await focused(page), "results-title");
      assert.equal(await inView(page, "#results-title"), true);
      assert.deepEqual(await Promise.all(["#run-practice", "#show-teacher", "#show-results"]
        .map((id) => page.getAttribute(id, "aria-expanded"))), ["false", "false", "true"]);
      found.results = await axeViolations(page);

      await press(page, "#run-ilo_10");
      await waitInput(page);
      assert.deepEqual(await parts(), { practice: false, teacher: false, results: false, run: true });
      assert.equal(await focused(page), "answer");
      assert.deepEqual(await page.$$eval("#log button.level", (all) =>
        all.map((b) => [b.textContent, b.getClientRects().length > 0])),
                       [["1 — podstawowy", true], ["2 — rozszerzony", true]]);
      found.level = await axeViolations(page);
      // The button sends its digit as if typed: the dialogue is the same.
      await press(page, "#log button.level >> nth=1");
      const [, left, right] = await waitScreen(page, PROMPT(1));
      assert.match(await screen(page),
                   /^Ktory poziom wybierasz: 1 - podstawowy, 2 - rozszerzony: 2\n\n1\) \d+ x \d+ =$/m);
      assert.ok(Number(left) <= 30 && Number(right) <= 30);
      await waitInput(page);
      assert.equal(await page.$$eval("#log button.level",
                                     (all) => all.some((b) => b.getClientRects().length > 0)), false);
      // Wyniki during a run: the run stays.
      await press(page, "#show-results");
      assert.deepEqual(await parts(), { practice: false, teacher: false, results: true, run: true });
      await press(page, "#stop");
      await waitStatus(page, /^Ćwiczenie 10\.0 przerwane\./);
      // Trening after the run: the run's part closes.
      await press(page, "#run-practice");
      assert.deepEqual(await parts(), { practice: true, teacher: false, results: false, run: false });
      assert.deepEqual(found, { practice: [], teacher: [], results: [], level: [] });
      assert.deepEqual(seen.errors, []);
      await page.close();
    });

    test("the first tap or click on five cells of the grid selects that cell; the grid " +
         "stays put from the press to the click; the line above it fits the input; its row " +
         "labels stay in view", async () => {
      const { page, seen } = await openPage(browser.context);
      await page.waitForFunction(() => globalThis.iloczynek);
      await addRuns(page, 9);
      await press(page, "#show-results");
      await page.waitForSelector("#results-grid td");
      assert.equal(await page.textContent("#grid-detail"), device.touch
        ? "Dotknij kratki, aby zobaczyć jej liczby."
        : "Najedź na pole albo przejdź do niego klawiszem Tab i strzałkami, aby zobaczyć liczby.");
      if (device.touch) {
        // A keyboard on the tablet: the words for it, which the first tap
        // turns back to the finger's after its click.
        await page.keyboard.press("Tab");
        assert.match(await page.textContent("#grid-detail"), /^Najedź na pole/);
      }
      // Where the grid stands at each press and at each click.
      await page.evaluate(() => {
        globalThis.gridAt = [];
        const top = () => document.getElementById("results-grid").getBoundingClientRect().top;
        for (const type of ["pointerdown", "click"]) {
          document.addEventListener(type, () => globalThis.gridAt.push([type, top()]),
                                    { capture: true });
        }
      });
      for (const pair of ["0x0", "7x8", "3x7", "10x2", "5x10"]) {
        const selector = `#results-grid td[data-pair="${pair}"]`;
        const point = await page.$eval(selector, (cell) => {
          cell.scrollIntoView({ block: "center", inline: "center" });
          const box = cell.getBoundingClientRect();
          return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
        });
        await page.evaluate(() => { globalThis.gridAt.length = 0; });
        if (device.touch) await page.touchscreen.tap(point.x, point.y);
        else await page.mouse.click(point.x, point.y);
        await page.waitForFunction((sel) => document.getElementById("grid-detail").textContent ===
          document.querySelector(sel).getAttribute("aria-label"), selector, { timeout: 2000 })
          .catch(() => {});
        assert.equal(await focused(page), pair);
        assert.equal(await page.textContent("#grid-detail"),
                     await page.getAttribute(selector, "aria-label"));
        const at = await page.evaluate(() => globalThis.gridAt);
        assert.deepEqual(at.map(([type]) => type), ["pointerdown", "click"]);
        assert.equal(at[1][1], at[0][1], `${pair}: the grid moved from ${at[0][1]} to ${at[1][1]}`);
      }
      // Scrolled sideways as far as it goes, the row labels stay at its
      // left edge, on top.
      const sticky = await page.evaluate(() => {
        const box = document.getElementById("results-grid");
        box.scrollLeft = box.scrollWidth;
        const label = box.querySelector("tbody tr:nth-child(6) th");
        const at = label.getBoundingClientRect();
        const hit = document.elementFromPoint(at.left + at.width / 2, at.top + at.height / 2);
        return { scrolled: box.scrollLeft, apart: Math.abs(at.left - box.getBoundingClientRect().left),
                 onTop: hit === label };
      });
      if (device.touch) assert.ok(sticky.scrolled > 0, "the grid does not scroll on a phone");
      assert.ok(sticky.apart < 1, JSON.stringify(sticky));
      assert.equal(sticky.onTop, true);
      assert.deepEqual(seen.errors, []);
      await page.close();
    });
  });
}

describe("the same visit (1280 x 800)", () => {
  test("Trening's note and its place in the menu follow the pupil's runs without a reload",
       async () => {
    const browser = await openBrowser({ viewport: { width: 1280, height: 800 } });
    try {
      const { page, seen } = await openPage(browser.context);
      await page.waitForFunction(() => globalThis.iloczynek);
      const first = () => page.$eval("#programs li:first-child button", (b) => b.id);
      const NONE = /Brak zapisanych wyników dla tego imienia/;
      await page.fill("#pupil", "Ola");
      await page.press("#pupil", "Tab");
      assert.equal(await first(), "run-ilo_10");
      await page.click("#run-practice");
      assert.match(await page.textContent("#practice"), NONE);
      // One answer to 4.0, and its end: the form closes as the run starts.
      await page.click("#run-ilo_04");
      assert.equal(await shown(page, "#practice"), false);
      const [, left, right] = await waitScreen(page, PROMPT(1));
      await waitInput(page);
      await page.keyboard.type(String(left * right));
      await page.keyboard.press("Enter");
      await waitScreen(page, PROMPT(2));
      await waitInput(page);
      await page.keyboard.type("-1");
      await page.keyboard.press("Enter");
      await waitStatus(page, /^Ćwiczenie 4\.0 zakończone\./);
      assert.equal(await first(), "run-practice");
      await page.click("#run-practice");
      assert.doesNotMatch(await page.textContent("#practice"), NONE);
      // The next child: 10.0 leads again, and the note is back.
      await page.click("#new-pupil");
      assert.equal(await first(), "run-ilo_10");
      assert.match(await page.textContent("#practice"), NONE);
      assert.deepEqual(seen.errors, []);
    } finally {
      await browser.close();
    }
  });
});

describe("the results on a narrow screen (360 x 800) and a desktop (1280 x 800)", () => {
  for (const width of [360, 1280]) {
    test(`${width} px: the runs' and pupils' tables need no sideways scrolling; the chart's ` +
         "grade labels stand off the line; axe-core finds nothing", async () => {
      const browser = await openBrowser({ viewport: { width, height: 800 } });
      try {
        const { page } = await openPage(browser.context);
        await page.waitForFunction(() => globalThis.iloczynek);
        await addRuns(page, 12);
        await page.click("#show-results");
        await page.waitForSelector("#results-chart .band-label");
        const laid = await page.evaluate(() => {
          const wide = [...document.querySelectorAll(".results-table-wrap")]
            .filter((wrap) => wrap.scrollWidth > wrap.clientWidth + 1)
            .map((wrap) => `${wrap.querySelector("table").id}: ${wrap.scrollWidth} px in ${wrap.clientWidth}`);
          const svg = document.querySelector("#results-chart svg");
          const plotRight = Math.max(...[...svg.querySelectorAll("rect.band")]
            .map((rect) => rect.getBoundingClientRect().right));
          const frame = svg.getBoundingClientRect();
          const labels = [...svg.querySelectorAll(".band-label")].map((text) => {
            const box = text.getBoundingClientRect();
            return { text: text.textContent, off: box.left >= plotRight, within: box.right <= frame.right + 0.5 };
          });
          return { wide, sideways: document.documentElement.scrollWidth > innerWidth, labels };
        });
        assert.deepEqual(laid.wide, []);
        assert.equal(laid.sideways, false);
        assert.equal(laid.labels.length, 5);
        for (const label of laid.labels) assert.deepEqual([label.off, label.within], [true, true], label.text);
        if (width === 360) {
          // The marks alone where the names do not fit.
          assert.deepEqual(laid.labels.map((label) => label.text), ["1.0", "2.0", "3.0", "4.0", "5.0"]);
        } else {
          assert.equal(laid.labels[0].text, "Jedynka (1.0)");
        }
        assert.deepEqual(await axeViolations(page), []);
      } finally {
        await browser.close();
      }
    });
  }
});
