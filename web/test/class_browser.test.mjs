// The class view by fact in the built page (Chromium, headless), from a
// fixed class of CSV files: the grid of pupils by facts with a text in
// every cell, its legend, its order by pupil or by fact from the keyboard,
// the class's hardest facts, axe-core on the view and on its print.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { CLASS_FILES } from "./class_files.mjs";
import { axeViolations, openBrowser, openPage } from "./page.mjs";

let browser;
before(async () => {
  browser = await openBrowser();
});
after(async () => {
  await browser?.close();
});

// The page with the class's files loaded into the class view.
export async function openClass() {
  const { page, seen } = await openPage(browser.context);
  await page.click("#show-results");
  await page.click("#source-class");
  await page.setInputFiles("#results-import", CLASS_FILES.map((text, i) =>
    ({ name: `uczen-${i + 1}.csv`, mimeType: "text/csv", buffer: Buffer.from(text) })));
  await page.waitForFunction(() => /Wczytano 3 pliki/.test(
    document.getElementById("results-note").textContent));
  return { page, seen };
}

// The grid as a screen reader reads it: the header row, then each row's
// pupil and cells' words.
const gridText = (page) => page.$$eval("#class-grid tr", (rows) =>
  rows.map((row) => [...row.cells].map((cell) =>
    (cell.querySelector(".visually-hidden") || cell).textContent)));

describe("the class by fact", { concurrency: false }, () => {
  test("pupils by the class's hardest facts, a word in every cell; by table; sorted from the " +
       "keyboard; axe-core clean on screen and in print", async () => {
    const { page, seen } = await openClass();
    assert.deepEqual(await gridText(page), [
      ["Uczeń", "6 × 9", "7 × 8", "2 × 2", "3 × 4"],
      ["Ala", "błędy", "umiem", "ćwiczy", "ćwiczy"],
      ["Olek", "błędy", "błędy", "nie było", "nie było"],
      ["Zuzia", "błędy", "ćwiczy", "nie było", "nie było"],
    ]);
    assert.deepEqual(await page.$$eval("#class-hardest li", (items) => items.map((li) => li.textContent)),
                     ["6 × 9: błędy u 3 uczniów", "7 × 8: błędy u 1 ucznia, ćwiczy 1"]);
    assert.match(await page.textContent(".class-legend"), /umiem.*ćwiczy.*błędy.*nie było/);
    assert.deepEqual(await axeViolations(page), []);

    // By fact, from the keyboard: 7 x 8's button orders the rows by it.
    await page.focus('#class-grid button[data-sort="pupil"]');
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.dataset.sort), "7x8");
    await page.keyboard.press("Enter");
    assert.deepEqual((await gridText(page)).slice(1).map((row) => row[0]), ["Olek", "Zuzia", "Ala"]);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.sort), "7x8");
    assert.equal(await page.getAttribute('#class-grid th:has(button[data-sort="7x8"])', "aria-sort"),
                 "ascending");
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Enter");
    assert.deepEqual((await gridText(page)).slice(1).map((row) => row[0]), ["Ala", "Olek", "Zuzia"]);

    // A table's facts as the columns.
    await page.selectOption("#class-grid-columns", "7");
    const seven = await gridText(page);
    assert.equal(seven[0].length, 1 + 11);
    assert.deepEqual(seven[0].slice(9, 11), ["7 × 8", "7 × 9"]);
    assert.deepEqual(seven.slice(1).map((row) => row[9]), ["umiem", "błędy", "ćwiczy"]);

    // In print: the grid with its legend, the marks in black and white.
    await page.emulateMedia({ media: "print" });
    const printed = await page.evaluate(() => ({
      grid: document.getElementById("class-grid").getClientRects().length > 0,
      legend: document.querySelector(".class-legend").getClientRects().length > 0,
      choice: document.querySelector(".class-grid-choice").getClientRects().length > 0,
      marks: [...document.querySelectorAll("#class-grid td [aria-hidden]")].map((s) => s.textContent)
        .join(""),
    }));
    assert.deepEqual({ ...printed, marks: [...new Set(printed.marks)].sort().join("") },
                     { grid: true, legend: true, choice: false, marks: "~–✓✗" });
    assert.deepEqual(await axeViolations(page), []);
    await page.emulateMedia({ media: "screen" });
    assert.deepEqual(seen.errors, []);
    await page.close();
  });
});
