// The class view by fact in the built page (Chromium, headless), from a
// fixed class of CSV files: the grid of pupils by facts with a text in
// every cell, its legend, its order by pupil or by fact from the keyboard,
// the class's hardest facts, axe-core on the view and on its print; the
// sentences; the worksheets and the diploma printed to PDF. With
// ILO_WEB_SCREENSHOTS=DIR the grid, the sentences, a worksheet and the
// diploma are also saved as the pictures README.pl.md shows
// (web/screenshots/).

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { CLASS_FILES } from "./class_files.mjs";
import { axeViolations, openBrowser, openPage, typeLine, waitPause, waitStatus } from "./page.mjs";
import { answerSet } from "./practice_set.mjs";

let browser;
let scratch;
before(async () => {
  browser = await openBrowser();
  scratch = mkdtempSync(join(tmpdir(), "ilo-sheets-"));
});
after(async () => {
  await browser?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// The page printed to PDF as Chromium prints it (A4, the page's own
// margins), and the text of each of its pages as pdftotext (poppler-utils)
// reads it.
async function printedPages(page, name) {
  await page.emulateMedia({ media: "print" });
  const file = join(scratch, name + ".pdf");
  writeFileSync(file, await page.pdf({ format: "A4", preferCSSPageSize: true }));
  await page.emulateMedia({ media: "screen" });
  return execFileSync("pdftotext", ["-layout", file, "-"], { encoding: "utf8" })
    .split("\f").slice(0, -1);
}

// Saves a picture of what `selector` shows, in print when `print`, where
// ILO_WEB_SCREENSHOTS names a folder.
async function picture(page, selector, name, print = false) {
  if (!process.env.ILO_WEB_SCREENSHOTS) return;
  if (print) await page.emulateMedia({ media: "print" });
  await page.locator(selector).first().screenshot({ path: join(process.env.ILO_WEB_SCREENSHOTS, name) });
  if (print) await page.emulateMedia({ media: "screen" });
}

// The questions of a page of questions: "7 × 8 =", "56 : 8 =", "7 × … = 56".
const QUESTION = /(\d+) (×|:) (\d+|…) = ?(\d+)?/g;
// Every answer of an answers page, checked by its arithmetic: [text, ...].
function wrongAnswers(text) {
  return [...text.matchAll(/(\d+) (×|:) (\d+) = (\d+)/g)].filter(([, a, op, b, c]) =>
    (op === "×" ? Number(a) * Number(b) : Number(a) / Number(b)) !== Number(c)).map((m) => m[0]);
}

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
    await picture(page, "#class-grid-box", "uczniowie-dzialania.png");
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

  test("a worksheet per pupil in one print: each an A4 page of the pupil's weak facts and a " +
       "page of answers", async () => {
    const { page, seen } = await openClass();
    await page.evaluate(() => { globalThis.print = () => {}; });
    await page.click("#results-sheets");
    await picture(page, "#worksheets .sheet-page", "karta-pracy.png", true);
    const pages = await printedPages(page, "pupils");
    assert.equal(pages.length, 6);
    const weak = { Ala: ["2 × 2", "3 × 4", "6 × 9"], Olek: ["6 × 9", "7 × 8"], Zuzia: ["6 × 9", "7 × 8"] };
    Object.entries(weak).forEach(([pupil, facts], i) => {
      const [questions, answers] = [pages[2 * i], pages[2 * i + 1]];
      assert.match(questions, /Karta pracy — działania do powtórki/);
      assert.match(questions, new RegExp(`Imię i nazwisko:\\s+${pupil}\\s+Data:`));
      const asked = [...questions.matchAll(QUESTION)];
      assert.equal(asked.length, 30, pupil);
      const met = new Set(asked.map(([, a, , b]) => [Number(a), Number(b)].sort((x, y) => x - y).join(" × ")));
      assert.deepEqual([...met].sort(), facts, pupil);
      assert.match(answers, new RegExp(`Odpowiedzi — działania do powtórki \\(${pupil}\\)`));
      assert.equal([...answers.matchAll(/(\d+) (×|:) (\d+) = (\d+)/g)].length, 30);
      assert.deepEqual(wrongAnswers(answers), []);
    });
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("a set's sheet of 40 in three forms, and as cover-copy-compare: one A4 page of questions " +
       "and its answers each; axe-core clean in the print preview", async () => {
    const { page, seen } = await openPage(browser.context);
    await page.evaluate(() => { globalThis.print = () => {}; });
    await page.click("#show-teacher");
    await page.check("#teacher input[name$='-table'][value='8']");
    await page.check("#teacher input[name='teacher-sheet-count'][value='40']");
    await page.check("#teacher input[name='teacher-sheet-form'][value='quotient']");
    await page.check("#teacher input[name='teacher-sheet-form'][value='factor']");
    await page.click("#teacher-sheet-print");
    await page.emulateMedia({ media: "print" });
    assert.deepEqual(await axeViolations(page), []);
    await page.emulateMedia({ media: "screen" });
    const [questions, answers, ...more] = await printedPages(page, "set");
    assert.deepEqual(more, []);
    assert.match(questions, /Karta pracy — tabliczka 8/);
    const asked = [...questions.matchAll(QUESTION)].map((m) => m[0]);
    assert.equal(asked.length, 40);
    assert.ok(asked.some((q) => q.includes(":")) && asked.some((q) => q.includes("…")), asked.join("; "));
    assert.equal([...answers.matchAll(/(\d+) (×|:) (\d+) = (\d+)/g)].length, 40);
    assert.deepEqual(wrongAnswers(answers), []);

    await page.check("#teacher input[name='teacher-sheet-layout'][value='cover']");
    await page.click("#teacher-sheet-print");
    const cover = await printedPages(page, "cover");
    assert.equal(cover.length, 2);
    assert.match(cover[0], /zakryj, przepisz, sprawdź/);
    assert.equal([...cover[0].matchAll(/(\d+) × (\d+) = (\d+)/g)].length, 40);
    assert.deepEqual(wrongAnswers(cover[0]), []);

    // A check chosen: its own 25 questions, each fact of the tables 2 to
    // 10 once, as products.
    await page.check("#teacher input[name='teacher-sheet-layout'][value='plain']");
    await page.check("#teacher input[name='teacher-kind'][value='timed']");
    await page.click("#teacher-sheet-print");
    const [checkSheet, checkAnswers, ...beyond] = await printedPages(page, "check");
    assert.deepEqual(beyond, []);
    assert.match(checkSheet, /Karta pracy — sprawdzian/);
    const pairs = [...checkSheet.matchAll(QUESTION)].map((m) => [m[1], m[2], m[3]]);
    assert.equal(pairs.length, 25);
    for (const [left, sign, right] of pairs) {
      assert.ok(sign === "×" && left >= 2 && left <= 10 && right >= 2 && right <= 10,
                `${left} ${sign} ${right}`);
    }
    assert.equal(new Set(pairs.map(([l, , r]) => Math.min(l, r) + "x" + Math.max(l, r))).size, 25);
    assert.deepEqual(wrongAnswers(checkAnswers), []);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("a sentence per pupil, copied in one press from the keyboard, and in the pupils' CSV",
       async () => {
    const { page, seen } = await openClass();
    await page.evaluate(() => {
      globalThis.copied = [];
      navigator.clipboard.writeText = async (text) => { globalThis.copied.push(text); };
    });
    const shown = await page.$$eval("#pupil-sentences .sentence", (all) => all.map((s) => s.textContent));
    assert.equal(shown.length, 3);
    assert.match(shown[0], /^Ala umie 1 z 4 ćwiczonych działań; niepewne: 6 × 9, 2 × 2, 3 × 4;/);
    await page.focus('#pupil-sentences button[aria-label="Kopiuj zdanie: Olek"]');
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => globalThis.copied.length === 1);
    assert.deepEqual(await page.evaluate(() => globalThis.copied), [shown[1]]);
    assert.equal(await page.textContent("#pupil-sentence-copied"), "Skopiowano zdanie: Olek.");
    const [file] = await Promise.all([page.waitForEvent("download"), page.click("#results-export-pupils")]);
    const [header, ...rows] = readFileSync(await file.path(), "utf8").replace(/^\ufeff/, "")
      .split("\r\n").filter(Boolean);
    const column = header.split(";").indexOf("Ocena opisowa");
    // A sentence holds semicolons: the field is quoted.
    assert.deepEqual(rows.map((row) => /;"([^"]*)"$/.exec(row)?.[1]), shown);
    assert.equal(column, header.split(";").length - 1);
    await picture(page, "#pupil-sentences", "ocena-opisowa.png");
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("a set of 30 all right offers the diploma: one A4 page with the name, the date, the score",
       async () => {
    const { page, seen } = await openPage(browser.context, "#zestaw?t=3&n=30&h=0");
    await page.evaluate(() => { globalThis.print = () => {}; });
    await page.fill("#pupil", "Ola");
    await page.click("#teacher-set-start");
    await answerSet(page, 30, (line) => typeLine(page, line));
    await waitPause(page);
    await page.keyboard.press("Enter");
    await waitStatus(page, /^Trening zakończony\./);
    assert.equal(await page.isVisible("#diploma-print"), true);
    await page.focus("#diploma-print");
    await page.keyboard.press("Enter");
    await page.emulateMedia({ media: "print" });
    assert.deepEqual(await axeViolations(page), []);
    await page.emulateMedia({ media: "screen" });
    await picture(page, "#worksheets .diploma", "dyplom.png", true);
    const pages = await printedPages(page, "diploma");
    assert.equal(pages.length, 1);
    const text = pages[0].replace(/\s+/g, " ");
    assert.match(text, /Dyplom — Ekspert Tabliczki Mnożenia dla Ola za 30 z 30 dobrych odpowiedzi w tabliczce mnożenia Data: \d{4}-\d\d-\d\d/);
    // The next run hides it until it earns one.
    await page.click("#again");
    assert.equal(await page.isVisible("#diploma-print"), false);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });
});
