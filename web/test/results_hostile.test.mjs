// The results view against what an attacker or a careless device hands
// it, in Chromium: the class files in hostile/ imported together, damaged
// and hostile records in the device's own database, an earlier version's
// history with a broken index, two tabs recording at full speed, and a
// class file of 30 MB. No script of the data runs, no policy is violated,
// every figure shown is finite and comes from the question rows, and the
// teacher's own history stays as it was.

import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";

import { openBrowser, openPage, openResults, storedRuns } from "./page.mjs";
import * as Csv from "../src/results_csv.js";

const HOSTILE = fileURLToPath(new URL("./hostile/", import.meta.url));

let device;
before(async () => {
  device = await openBrowser();
  // Every policy violation and every sign of a payload run, from the start.
  await device.context.addInitScript(() => {
    globalThis.violations = [];
    document.addEventListener("securitypolicyviolation", (e) => {
      globalThis.violations.push(e.violatedDirective + " " + e.sample);
    });
  });
});
after(async () => {
  await device?.close();
});

const good = (i, over = {}) => ({
  id: "own-" + i, pupil: "Nauczycielka", time: Date.UTC(2026, 8, 1 + i), program: "ilo_08",
  version: "8.0", range: 11, asked: 2, right: 1, wrong: 1, percent: 50, grade: "Jedynka (1.0)",
  interrupted: false, questions: [[7, 8, 1, 1, 2000], [6, 9, 1, 0, 3000]], ...over,
});

// Every text of the view's tables and chart, and the chart's numbers.
async function shown(page) {
  return page.evaluate(() => {
    const cells = (id) => [...document.querySelectorAll(`#${id} tbody tr`)]
      .map((tr) => [...tr.cells].map((td) => td.textContent));
    const numbers = [...document.querySelectorAll("#results-chart svg *")].flatMap((el) =>
      ["x", "y", "cx", "cy", "width", "height", "points"].map((a) => el.getAttribute(a))
        .filter((v) => v !== null).flatMap((v) => v.split(/[ ,]/)));
    return {
      runs: cells("results-runs"), pupils: cells("results-pupils"), numbers,
      text: document.getElementById("results").textContent,
      foreign: document.querySelectorAll("#results img, #results iframe, #results script, " +
                                         "#results style, #results a[href^='javascript'], " +
                                         "#results svg svg").length,
      title: document.title, violations: globalThis.violations,
    };
  });
}

function assertSafe(view) {
  assert.equal(view.foreign, 0);
  assert.doesNotMatch(view.title, /pwned/);
  assert.deepEqual(view.violations, []);
  assert.doesNotMatch(view.text, /NaN|Infinity|undefined|1899|1970-01-01/);
  for (const value of view.numbers) assert.ok(Number.isFinite(Number(value)), value);
  for (const row of view.runs) {
    // Pytania, the right share: from the rows, within their ranges.
    assert.ok(Number(row[4]) >= 1 && Number(row[4]) <= 100000, row.join("|"));
    const percent = Number(row[5].replace("%", ""));
    assert.ok(percent >= 0 && percent <= 100, row.join("|"));
    assert.match(row[0], /^20\d\d-\d\d-\d\d \d\d:\d\d$/);
  }
}

describe("hostile class files in the class view", () => {
  test("all of hostile/ at once: nothing runs, every figure from the rows, the own history unchanged",
       async () => {
    const { page, seen } = await openPage(device.context);
    await page.evaluate(async (runs) => {
      await globalThis.iloczynek.results.clear();
      await Promise.all(runs.map((run) => globalThis.iloczynek.results.add(run)));
    }, [good(1), good(2), good(3)]);
    const before = await storedRuns(page);
    await openResults(page);
    await page.click("#source-class");
    const files = readdirSync(HOSTILE).sort();
    await page.setInputFiles("#results-import", files.map((name) => join(HOSTILE, name)));
    await page.waitForFunction(() => /Wczytano/.test(document.getElementById("results-note").textContent));
    const note = await page.textContent("#results-note");
    // What the page says: the files read and their encodings, the rows left
    // out, the runs given by their rows, the identifier under two names,
    // and the file refused for its open quote, with its line.
    assert.match(note, new RegExp(`^Wczytano ${files.length - 1} plików;`));
    for (const name of ["UTF-8", "UTF-8 z BOM", "UTF-16 LE", "UTF-16 BE", "Windows-1250 \\(ANSI\\)"]) {
      assert.match(note, new RegExp(`enc-[^ ]+\\.csv ${name}`));
    }
    assert.match(note, /Pominięto błędne wiersze: 36\./);
    assert.match(note, /według pytań\): 38\./);
    assert.match(note, /Ten sam identyfikator pod różnymi imionami \(osobne ćwiczenia\): 2\./);
    assert.match(note, /unterminated-quote\.csv: cudzysłów otwarty w wierszu 3 nie jest zamknięty/);
    const view = await shown(page);
    assertSafe(view);
    // The markup is there as text.
    assert.match(view.text, /<img src=x onerror=/);
    // Ala and Olek under one identifier: both shown.
    const pupils = view.pupils.map((row) => row[0]);
    assert.ok(pupils.includes("Olek Kowalski"));
    // The look-alikes: "Ala Nowak" once, and the two with Cyrillic letters flagged.
    assert.equal(pupils.filter((name) => name.startsWith("Ala Nowak")).length, 1);
    assert.equal(pupils.filter((name) => /uwaga: litery cyrylicy/.test(name)).length, 2);
    assert.deepEqual(await storedRuns(page), before);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test("a file of 30 MB is read in pieces: the page answers meanwhile", async () => {
    const dir = mkdtempSync(join(tmpdir(), "ilo-big-"));
    try {
      const [header, row] = Csv.toCsv([good(1)]).slice(1).split("\r\n");
      const rows = [header];
      let size = 0;
      // Runs of 16 questions, 16 runs a pupil.
      const fields = row.split(";");
      for (let i = 0; size < 30 * 1024 * 1024; ++i) {
        fields[0] = "Uczeń " + (i >> 8);
        fields[12] = String((i % 16) + 1);
        fields[20] = "big-" + (i >> 4);
        const line = fields.join(";");
        rows.push(line);
        size += line.length + 2;
      }
      const file = join(dir, "klasa.csv");
      writeFileSync(file, rows.join("\r\n") + "\r\n");
      const { page } = await openPage(device.context);
      await openResults(page);
      await page.click("#source-class");
      await page.evaluate(() => {
        globalThis.ticks = 0;
        globalThis.ticking = setInterval(() => { globalThis.ticks += 1; }, 50);
      });
      await page.setInputFiles("#results-import", file);
      await page.waitForFunction(() => /Wczytano/.test(document.getElementById("results-note").textContent),
                                 null, { timeout: 120_000 });
      const ticks = await page.evaluate(() => globalThis.ticks);
      assert.ok(ticks > 2, `the page's timer ran ${ticks} times while the file was read`);
      assert.match(await page.textContent("#results-note"), /^Wczytano 1 plik; w widoku klasy: \d+ ćwicze(ń|nia), uczniów: \d+\. Kodowanie: klasa\.csv UTF-8\. Ćwiczenia, których sumy/);
      assertSafe(await shown(page));
      await page.close();
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test("a file over 50 MB is refused before it is read, in Polish", async () => {
    const { page } = await openPage(device.context);
    await openResults(page);
    await page.click("#source-class");
    await page.evaluate(() => {
      const input = document.getElementById("results-import");
      const big = new File([new Uint8Array(50 * 1024 * 1024 + 1)], "duzy.csv");
      const list = new DataTransfer();
      list.items.add(big);
      input.files = list.files;
      input.dispatchEvent(new Event("change"));
    });
    await page.waitForFunction(() => /Wczytano/.test(document.getElementById("results-note").textContent));
    assert.match(await page.textContent("#results-note"),
                 /Pominięto: duzy\.csv: plik ma 50,0 MB, a wczytać można najwyżej 50,0 MB\./);
    await page.close();
  });
});

describe("message files", () => {
  test("one larger than the storage could hold is refused before it is read", async () => {
    const { page } = await openPage(device.context);
    await page.evaluate(() => {
      const input = document.getElementById("load-kpoz.txt");
      const list = new DataTransfer();
      list.items.add(new File([new Uint8Array(4 * 1024 * 1024 + 1)], "pochwaly.txt"));
      input.files = list.files;
      input.dispatchEvent(new Event("change"));
    });
    await page.waitForFunction(() => /pochwaly/.test(document.getElementById("files-note").textContent));
    assert.equal(await page.textContent("#files-note"),
                 "Nie można wczytać pliku pochwaly.txt: plik ma 4,0 MB, a wczytać można najwyżej 4,0 MB.");
    assert.equal(await page.textContent("#state-kpoz\\.txt"), "brak");
    await page.close();
  });
});

describe("the device's own history", () => {
  test("damaged and hostile records are skipped and counted; the good ones all show, as text", async () => {
    const { page, seen } = await openPage(device.context);
    await page.evaluate(async () => globalThis.iloczynek.results.clear());
    const goods = Array.from({ length: 20 }, (_, i) => good(i));
    const bad = [
      { ...good(30), questions: [null] },
      { ...good(31), questions: [[7, 8, 1e308, 1, 0]] },
      { ...good(32), asked: "<img src=x onerror=\"document.title='pwned'\">" },
      { ...good(33), percent: "<img src=x onerror=\"document.title='pwned'\">", range: "<b>11</b>" },
      { ...good(34), time: 8.64e15 },
      { id: "partial", pupil: "Ala" },
      { id: "text", damaged: '{"id":"r9","questions":[[1,' },
    ];
    await page.evaluate(([records]) => new Promise((resolve, reject) => {
      const open = indexedDB.open("iloczynek", 1);
      open.onsuccess = () => {
        const transaction = open.result.transaction("runs", "readwrite");
        for (const record of records) transaction.objectStore("runs").put(record);
        transaction.oncomplete = resolve;
        transaction.onerror = () => reject(transaction.error);
      };
    }), [goods.concat(bad)]);
    await page.reload();
    const runs = await storedRuns(page);
    // A count that is markup is not believed: the run is given by its rows.
    assert.deepEqual(runs.map((r) => r.id), goods.map((r) => r.id).concat("own-32"));
    assert.deepEqual([runs.at(-1).asked, runs.at(-1).percent, runs.at(-1).grade], [2, 50, ""]);
    await openResults(page);
    assert.match(await page.textContent("#results-summary"), /^21 ćwiczeń, 42 odpowiedzi\..* Pominięto uszkodzone zapisy: 6\.$/);
    assertSafe(await shown(page));
    assert.deepEqual(seen.errors, []);
    // Wyczyść clears them all, the damaged ones too.
    await page.click("#results-clear");
    await page.click("#confirm-clear");
    await page.waitForFunction(() => /Wyniki usunięto/.test(document.getElementById("results-note").textContent));
    const left = await page.evaluate(() => new Promise((resolve) => {
      const open = indexedDB.open("iloczynek", 1);
      open.onsuccess = () => {
        const count = open.result.transaction("runs").objectStore("runs").count();
        count.onsuccess = () => resolve(count.result);
      };
    }));
    assert.equal(left, 0);
    await page.close();
  });

  test("an earlier version's history, its index broken, is moved once, whole", async () => {
    const fresh = await openBrowser();
    try {
      const { page } = await openPage(fresh.context);
      await page.evaluate((runs) => {
        localStorage.setItem("iloczynek-wyniki", '["old-1","old-2",');
        for (const run of runs) localStorage.setItem("iloczynek-wyniki:" + run.id, JSON.stringify(run));
        localStorage.setItem("iloczynek-wyniki:old-9", '{"id":"old-9","questi');
        localStorage.setItem("iloczynek-uczen", "Nauczycielka");
      }, [good(1, { id: "old-1" }), good(2, { id: "old-2" }), good(3, { id: "old-3" })]);
      await page.reload();
      assert.deepEqual((await storedRuns(page)).map((r) => r.id), ["old-1", "old-2", "old-3"]);
      // Trening leads the menu for the pupil at the next open, from the mark.
      const leftover = await page.evaluate(() => Object.keys(localStorage).sort());
      assert.deepEqual(leftover.filter((k) => k.startsWith("iloczynek-wyniki")), []);
      assert.ok(leftover.includes("iloczynek-ma-wyniki:Nauczycielka"));
      await page.reload();
      assert.equal(await page.$eval("#programs li:first-child button", (b) => b.id), "run-practice");
      assert.deepEqual((await storedRuns(page)).map((r) => r.id), ["old-1", "old-2", "old-3"]);
      await openResults(page);
      assert.match(await page.textContent("#results-summary"), /Pominięto uszkodzone zapisy: 1\./);
    } finally {
      await fresh.close();
    }
  });

  test("runs recorded just before the tab is closed or reloaded are kept", async () => {
    const fresh = await openBrowser();
    try {
      const { page } = await openPage(fresh.context);
      await storedRuns(page);
      // Not waited for: the tab goes at once.
      await page.evaluate((runs) => {
        for (const run of runs) globalThis.iloczynek.results.add(run);
      }, Array.from({ length: 20 }, (_, i) => good(i, { id: "late-" + i })));
      await page.reload();
      await page.evaluate((run) => { globalThis.iloczynek.results.add(run); }, good(30, { id: "late-30" }));
      await page.close({ runBeforeUnload: false });
      const again = await openPage(fresh.context);
      assert.equal((await storedRuns(again.page)).length, 21);
    } finally {
      await fresh.close();
    }
  });

  test("two tabs recording 200 runs each at full speed keep all 400", async () => {
    const fresh = await openBrowser();
    try {
      const tabs = [await openPage(fresh.context), await openPage(fresh.context)];
      const said = await Promise.all(tabs.map(({ page }, tab) => page.evaluate(async (tab) => {
        const { results } = globalThis.iloczynek;
        const writes = [];
        for (let i = 0; i < 200; ++i) {
          writes.push(results.add({
            id: `t${tab}-${i}`, pupil: "Tab " + tab, time: Date.now(), program: "ilo_08", version: "8.0",
            range: 11, asked: 1, right: 1, wrong: 0, percent: 100, grade: "Bardzo dobry (5.0)",
            interrupted: false, questions: [[i % 11, tab, 1, 1, 900]],
          }));
          if (i % 10 === 0) await new Promise((resolve) => setTimeout(resolve, i % 3));
        }
        return (await Promise.all(writes)).filter((r) => r.saved).length;
      }, tab)));
      assert.deepEqual(said, [200, 200]);
      const third = await openPage(fresh.context);
      const runs = await storedRuns(third.page);
      assert.equal(runs.length, 400);
      assert.equal(new Set(runs.map((r) => r.id)).size, 400);
      // Both tabs see all of them.
      for (const { page } of tabs) assert.equal((await storedRuns(page)).length, 400);
    } finally {
      await fresh.close();
    }
  });
});
