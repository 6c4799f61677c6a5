// The teacher's part in the built page (Chromium, headless): a set made by
// the keyboard alone gives a link and a QR code that an independent reader
// (zbarimg, from Debian's zbar-tools) reads as that link; the pupil who
// opens the link gets exactly that set, without a form to widen it, and
// the run keeps the set's name; a check from the teacher starts as that
// check on a phone, with no way to take its time limit off; a link whose
// set cannot be read says so.
// With ILO_WEB_SCREENSHOTS=DIR the set's link and code are also saved as the
// picture README.pl.md shows (web/screenshots/).

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import {
  PHONE, axeViolations, openBrowser, openPage, screen, tabTo, typeLine, waitInput, waitPause,
  waitScreen, waitStatus,
} from "./page.mjs";
import { PROMPT, answerSet } from "./practice_set.mjs";

let browser;
let scratch;
before(async () => {
  browser = await openBrowser();
  scratch = mkdtempSync(join(tmpdir(), "ilo-teacher-"));
});
after(async () => {
  await browser?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// The teacher makes a set by the keyboard: the tables, the length, and
// "najpierw trudne" as given. Gives the link's address.
async function makeSet(page, { tables, questions, hardFirst = true }) {
  if (await page.getAttribute("#show-teacher", "aria-expanded") !== "true") {
    await page.focus("#pupil");
    await tabTo(page, "#show-teacher");
    await page.keyboard.press("Enter");
  }
  assert.equal(await page.getAttribute("#show-teacher", "aria-expanded"), "true");
  for (const table of tables) {
    await tabTo(page, `#teacher input[type=checkbox][value='${table}']`);
    await page.keyboard.press("Space");
  }
  // The length's radio buttons are one Tab stop; the arrows choose.
  await tabTo(page, "#teacher input[type=radio]:checked");
  for (let i = 0; i < 3 && await page.evaluate(() => document.activeElement.value) !== String(questions); ++i) {
    await page.keyboard.press("ArrowRight");
  }
  if (!hardFirst) {
    await tabTo(page, "#teacher input[value='hard']");
    await page.keyboard.press("Space");
  }
  await tabTo(page, "#teacher-make");
  await page.keyboard.press("Enter");
  await page.waitForSelector("#teacher-result:not([hidden])");
  return page.getAttribute("#teacher-link", "href");
}

// What zbarimg reads from a picture of the element.
async function readQr(page, selector, name) {
  const file = join(scratch, name + ".png");
  await page.locator(selector).screenshot({ path: file });
  return execFileSync("zbarimg", ["--quiet", "--raw", file], { encoding: "utf8" }).trimEnd();
}

describe("a set from the teacher, by link and QR code", { concurrency: false }, () => {
  test("the teacher's part by keyboard alone: the link, its set's name, a QR code that " +
       "reads as the link; axe-core clean", async () => {
    const { page, seen, url } = await openPage(browser.context);
    const found = {};
    const href = await makeSet(page, { tables: [7, 8], questions: 20 });
    assert.equal(href, url + "#zestaw?t=7.8&n=20&h=1");
    assert.equal(await page.textContent("#teacher-link"), href);
    assert.equal(await page.textContent("#teacher-set-name"), "Zestaw: tabliczki 7 i 8, 20 pytań");
    assert.equal(await readQr(page, "#teacher-qr svg", "qr-7-8"), href);
    if (process.env.ILO_WEB_SCREENSHOTS) {
      // As the page shows it from a school's server.
      await page.evaluate(() => {
        const view = globalThis.iloczynek.teacherView;
        const own = view.pageAddress;
        view.pageAddress = () => "https://szkola.example/iloczynek.html";
        view.show(view.set);
        view.pageAddress = own;
      });
      await page.locator("#teacher-result").screenshot({
        path: join(process.env.ILO_WEB_SCREENSHOTS, "zestaw-link.png") });
      await page.evaluate(() => globalThis.iloczynek.teacherView.show(globalThis.iloczynek.teacherView.set));
    }
    found.link = await axeViolations(page);
    // Another set replaces it; the code follows.
    const all = await makeSet(page, { tables: ["all"], questions: 30, hardFirst: false });
    assert.equal(all, url + "#zestaw?t=1.2.3.4.5.6.7.8.9.10&n=30&h=0");
    assert.equal(await readQr(page, "#teacher-qr svg", "qr-all"), all);
    // Printed for the board: the set's name, link and code alone.
    await page.emulateMedia({ media: "print" });
    assert.deepEqual(await page.evaluate(() => ["#menu", "#teacher form", "#teacher-copy", "#teacher-qr svg",
                                                "#teacher-link"].map((s) => document.querySelector(s)
      .getClientRects().length > 0)), [false, false, false, true, true]);
    found.print = await axeViolations(page);
    await page.emulateMedia({ media: "screen" });
    assert.deepEqual(found, { link: [], print: [] });
    // Nothing went to any address but the page's own.
    assert.deepEqual(seen.requests.filter((r) => !r.startsWith(url.split("#")[0]) &&
                                                 !r.startsWith("data:")), []);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("the pupil's link: the set ready, no form to widen it; the run is that set and keeps " +
       "its name, which the class view filters by", async () => {
    const { page, seen } = await openPage(browser.context, "#zestaw?t=7&n=10&h=0");
    await page.waitForSelector("#practice:not([hidden])");
    assert.equal(await page.textContent("#teacher-set-text"),
                 "Zestaw od nauczyciela: tabliczka 7, 10 pytań, po równo");
    // Nothing that would choose other tables or another length.
    assert.equal(await page.locator("#practice input").count(), 0);
    assert.deepEqual(await axeViolations(page), []);
    // Trening from the menu gives the same panel.
    await page.focus("#pupil");
    await page.keyboard.type("Ola");
    await tabTo(page, "#run-practice");
    await page.keyboard.press("Enter");
    assert.equal(await page.evaluate(() => document.activeElement.id), "teacher-set-start");
    assert.equal(await page.locator("#practice input").count(), 0);
    await page.keyboard.press("Enter");
    const { shown } = await answerSet(page, 10, (line) => typeLine(page, line));
    await waitPause(page);
    await page.keyboard.press("Enter");
    await waitStatus(page, /^Trening zakończony\./);
    for (const [left, right] of shown) assert.ok(left === 7 || right === 7, `${left} x ${right}`);
    const run = await page.evaluate(() => globalThis.iloczynek.results.runs().at(-1));
    assert.equal(run.set, "tabliczka 7, 10 pytań, po równo");
    assert.equal(run.pupil, "Ola");
    assert.equal(run.questions.length, 10);
    // Wyniki offer the set as a filter.
    await page.evaluate(() => globalThis.iloczynek.showResults(true));
    const sets = await page.$$eval("#filter-set option", (options) => options.map((o) => o.textContent));
    assert.deepEqual(sets, ["wszystkie", "tabliczka 7, 10 pytań, po równo"]);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("the range to 50 from the teacher's form to the pupil's questions", async () => {
    const { page, seen, url } = await openPage(browser.context);
    await page.click("#show-teacher");
    await page.check("#teacher input[name$='-table'][value='6']");
    await page.check("#teacher input[name$='-table'][value='7']");
    await page.check("#teacher input[name$='-up-to']");
    await page.click("#teacher-make");
    const href = await page.getAttribute("#teacher-link", "href");
    assert.equal(href, url + "#zestaw?t=6.7&n=10&u=50&h=1");
    assert.equal(await page.textContent("#teacher-set-name"), "Zestaw: tabliczki 6 i 7 do 50, 10 pytań");
    await page.close();
    const pupil = await openPage(browser.context, href.slice(href.indexOf("#")));
    await pupil.page.click("#teacher-set-start");
    const { shown } = await answerSet(pupil.page, 10, (line) => typeLine(pupil.page, line));
    for (const [left, right] of shown) {
      assert.ok((left === 6 || right === 6 || left === 7 || right === 7) && left * right <= 50,
                `${left} x ${right}`);
    }
    assert.deepEqual([...seen.errors, ...pupil.seen.errors], []);
    await pupil.page.close();
  });

  test("the teacher's bar for the diploma: in the link, said to the pupil, met by 9 of 10", async () => {
    const { page, url } = await openPage(browser.context);
    await page.click("#show-teacher");
    await page.check("#teacher input[name$='-table'][value='2']");
    await page.fill("#teacher-bar", "9");
    await page.click("#teacher-make");
    const href = await page.getAttribute("#teacher-link", "href");
    assert.equal(href, url + "#zestaw?t=2&n=10&d=9&h=1");
    await page.close();
    const pupil = await openPage(browser.context, href.slice(href.indexOf("#")));
    assert.equal(await pupil.page.textContent("#teacher-set-bar"), "Dyplom za co najmniej 9 dobrych odpowiedzi.");
    await pupil.page.click("#teacher-set-start");
    await answerSet(pupil.page, 10, (line) => typeLine(pupil.page, line), { miss: new Set([3]) });
    await waitPause(pupil.page);
    await pupil.page.keyboard.press("Enter");
    await waitStatus(pupil.page, /^Trening zakończony\./);
    assert.equal(await pupil.page.isVisible("#diploma-print"), true);
    assert.deepEqual(pupil.seen.errors, []);
    await pupil.page.close();
  });

  test("a timed check from the teacher, by keyboard: on a phone the link starts exactly that " +
       "check, which the pupil cannot widen; the run keeps the set's name and the check, and " +
       "24 of 25 meets the teacher's bar; axe-core clean", async () => {
    const { page, seen, url } = await openPage(browser.context);
    await page.focus("#pupil");
    await tabTo(page, "#show-teacher");
    await page.keyboard.press("Enter");
    // The kind of set comes first: a check against the clock.
    assert.equal(await page.evaluate(() => document.activeElement.value), "practice");
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.evaluate(() => document.activeElement.value), "timed");
    // Trening's choices are off, and out of the Tab order; the bar stays.
    assert.deepEqual(await page.$$eval("#teacher form input:not([name=teacher-kind], #teacher-bar)",
                                       (inputs) => [...new Set(inputs.map((i) => i.matches(":disabled")))]), [true]);
    await tabTo(page, "#teacher-bar");
    await page.keyboard.type("24");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "teacher-make");
    await page.keyboard.press("Enter");
    await page.waitForSelector("#teacher-result:not([hidden])");
    const href = await page.getAttribute("#teacher-link", "href");
    assert.equal(href, url + "#zestaw?s=czas&d=24");
    const name = "sprawdzian, 25 pytań, 6 s na odpowiedź";
    assert.equal(await page.textContent("#teacher-set-name"), "Zestaw: " + name);
    assert.deepEqual(await axeViolations(page), []);
    // Back to Trening: its choices are on again, and the link is a Trening set's.
    await page.focus("#teacher input[name=teacher-kind]:checked");
    await page.keyboard.press("ArrowUp");
    await tabTo(page, "#teacher input[name$='-table'][value='3']");
    await page.keyboard.press("Space");
    await tabTo(page, "#teacher-make");
    await page.keyboard.press("Enter");
    assert.equal(await page.getAttribute("#teacher-link", "href"), url + "#zestaw?t=3&n=10&d=10&h=1");
    assert.deepEqual(seen.errors, []);
    await page.close();

    const phone = await openBrowser(PHONE);
    try {
      const pupil = await openPage(phone.context, href.slice(href.indexOf("#")));
      const { page } = pupil;
      await page.waitForSelector("#practice:not([hidden])");
      assert.equal(await page.textContent("#teacher-set-text"), "Zestaw od nauczyciela: " + name);
      assert.equal(await page.textContent("#teacher-set-bar"), "Dyplom za co najmniej 24 dobrych odpowiedzi.");
      // Neither the time limit nor the questions to change: no input, no
      // check of the pupil's own.
      assert.equal(await page.locator("#practice input, #check-start").count(), 0);
      assert.deepEqual(await axeViolations(page), []);
      await page.focus("#pupil");
      await page.keyboard.type("Ola");
      await tabTo(page, "#run-practice");
      await page.keyboard.press("Enter");
      assert.equal(await page.evaluate(() => document.activeElement.id), "teacher-set-start");
      await page.keyboard.press("Enter");
      const pairs = [];
      for (let n = 1; n <= 25; ++n) {
        const [, left, right] = await waitScreen(page, PROMPT(n));
        pairs.push([Number(left), Number(right)]);
        await waitInput(page);
        assert.equal(await page.getByRole("progressbar", {
          name: `Pytanie ${n} z 25: 6 sekund na odpowiedź` }).isVisible(), true);
        if (n === 1) {
          assert.match(await page.textContent("#status"), /^Trwa: Sprawdzian — 25 pytań, 6 s na odpowiedź\./);
          assert.deepEqual(await axeViolations(page), []);
        }
        await typeLine(page, String(n === 7 ? left * right + 1 : left * right));
      }
      await waitPause(page);
      assert.match(await screen(page), /^Sprawdzian: 24 z 25$/m);
      assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= 390), true);
      await page.keyboard.press("Enter");
      await waitStatus(page, /^Sprawdzian zakończony\./);
      const run = await page.evaluate(() => globalThis.iloczynek.results.runs().at(-1));
      assert.equal(run.set, name);
      assert.deepEqual(run.check, { questions: 25, timed: true, right: 24 });
      assert.equal(run.pupil, "Ola");
      assert.deepEqual(run.questions.map((q) => [q[0], q[1]]), pairs);
      // 24 of 25 falls short of the page's own bar, not of the teacher's.
      assert.equal(await page.isVisible("#diploma-print"), true);
      assert.deepEqual(await axeViolations(page), []);
      // Once more is the same check.
      await tabTo(page, "#again");
      await page.keyboard.press("Enter");
      await waitScreen(page, PROMPT(1));
      assert.match(await page.textContent("#status"), /^Trwa: Sprawdzian — 25 pytań, 6 s na odpowiedź\./);
      await waitInput(page);
      await page.keyboard.press("Control+c");
      await waitStatus(page, /^Sprawdzian przerwany\./);
      assert.deepEqual(pupil.seen.errors, []);
    } finally {
      await phone.close();
    }
  });

  test("a link opened in a tab that shows the page already: the set from the new address", async () => {
    const { page, seen, url } = await openPage(browser.context);
    await page.waitForFunction(() => globalThis.iloczynek);
    await page.evaluate((href) => { location.href = href; }, url + "#zestaw?t=9&n=20&h=1");
    await page.waitForFunction(() => document.getElementById("teacher-set-text")?.textContent ===
                               "Zestaw od nauczyciela: tabliczka 9, 20 pytań");
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("a link whose set cannot be read: the page says so in Polish and opens as usual", async () => {
    const { page, seen } = await openPage(browser.context, "#zestaw?t=7&n=15");
    await page.waitForFunction(() => globalThis.iloczynek);
    assert.match(await page.textContent("#set-note"),
                 /^Nie można otworzyć zestawu od nauczyciela z tego linku \(liczba pytań „15”/);
    assert.equal(await page.isHidden("#practice"), true);
    // Trening opens its usual form.
    await page.click("#run-practice");
    assert.ok(await page.locator("#practice input[type=checkbox]").count() > 10);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });
});
