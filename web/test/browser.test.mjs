// The page in a real browser (Debian's Chromium, headless), opened from disk
// as a pupil or a teacher would: the programs run, the dialogue is read from
// the DOM, message files are loaded and removed, the report downloads,
// Ctrl-D and Stop end a run.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { TABLE, byName } from "./programs.mjs";
import { openBrowser, openPage, screen, typeLine, waitInput, waitPause, waitScreen,
         waitStatus } from "./page.mjs";

const PROMPT = (n) => new RegExp(`^${n}\\) (\\d+) x (\\d+) =$`, "m");
const LEVEL = /Ktory poziom wybierasz: 1 - podstawowy, 2 - rozszerzony:$/m;
const PAUSE = /^Nacisnij klawisz ENTER\.\.\.$/m;
const ENDED = /zakończone/;
const STOPPED = /przerwane/;

let browser;
before(async () => {
  browser = await openBrowser();
});
after(async () => {
  await browser?.close();
});

// Runs ilo_10 at the basic level up to its first prompt; gives the pair.
async function startIlo10(page) {
  await page.click("#run-ilo_10");
  await waitScreen(page, LEVEL);
  await typeLine(page, "1");
  const [, left, right] = await waitScreen(page, PROMPT(1));
  await waitInput(page);
  return { left: Number(left), right: Number(right), product: left * right };
}

async function download(page, selector = "#download-raport\\.txt") {
  const [file] = await Promise.all([
    page.waitForEvent("download"),
    page.click(selector),
  ]);
  // Named for the pupil (none here) and the day, its bytes the program's.
  const today = new Date();
  const day = [today.getFullYear(), today.getMonth() + 1, today.getDate()]
    .map((n) => String(n).padStart(2, "0")).join("-");
  assert.equal(file.suggestedFilename(), `raport-${day}.txt`);
  return readFileSync(await file.path(), "latin1");
}

// The panel's line about a message file once it reads as `expected` (a
// string, or a pattern), or as it stands after 20 s: the page reads a
// chosen file asynchronously.
async function fileState(page, name, expected) {
  const selector = `#state-${name}\\.txt`;
  const [source, flags, exact] = expected instanceof RegExp
    ? [expected.source, expected.flags, null] : ["", "", expected];
  await page.waitForFunction(([sel, src, fl, text]) => {
    const shown = document.querySelector(sel).textContent;
    return text !== null ? shown === text : new RegExp(src, fl).test(shown);
  }, [selector, source, flags, exact], { timeout: 20_000 }).catch(() => {});
  return page.textContent(selector);
}

describe("the page in Chromium", () => {
  test("opened from disk, it runs each of the nine programs and loads nothing else",
       async () => {
    const { page, seen, url } = await openPage(browser.context);
    const programs = [...TABLE].reverse().map((p) => [p.name, p.label]);
    assert.equal(programs.length, 9);
    // The menu leads with 10.0, then Trening (for a pupil without a
    // history), each by its title from the table.
    const buttons = (list) => page.$$eval(`#${list} button`,
                                          (all) => all.map((b) => [b.id, b.textContent]));
    assert.deepEqual(await buttons("programs"), [
      ["run-ilo_10", "Tabliczka do 10 i do 30 — z oceną i raportem (10.0)"],
      ["run-practice", byName("practice").title],
    ]);
    // Below, the nine editions as the program's versions, in the table's
    // order, each by its title with the edition last; 10.0 is the last.
    const versions = await buttons("versions");
    assert.deepEqual(versions.map(([id]) => id),
                     TABLE.map((p) => (p.name === "ilo_10" ? "version-" : "run-") + p.name));
    assert.deepEqual(versions.map(([, text]) => text), TABLE.map((p) => p.title));
    versions.forEach(([, text], i) => {
      assert.ok(text.startsWith("Tabliczka do ") && text.endsWith(`(${TABLE[i].label})`), text);
    });
    for (const [name, version] of programs) {
      await page.click(`#run-${name}`);
      const edition = version.split(" ")[0].replace(".", "\\.");
      await waitScreen(page, new RegExp(`^--== Iloczynek - wersja ${edition} ==--$`, "m"));
      if (name === "ilo_10") {
        await waitScreen(page, LEVEL);
        await typeLine(page, "1");
      }
      await waitScreen(page, PROMPT(1));
      await typeLine(page, ["ilo_10", "ilo_08", "ilo_07"].includes(name) ? "koniec" : "-1");
      const status = await waitStatus(page, ENDED);
      assert.match(status, new RegExp(`^Ćwiczenie ${version} zakończone\\.`));
      assert.equal(await page.isEnabled(`#run-${name}`), true);
    }
    assert.deepEqual(seen.requests, [url.replace(/#.*/, "")]);
    assert.deepEqual(seen.errors, []);
  });

  test("ilo_10: a wrong and a right answer, koniec, the summary and the report",
       async () => {
    const { page } = await openPage(browser.context);
    const { left, right, product } = await startIlo10(page);
    await typeLine(page, String(product + 1));
    await waitScreen(page, PROMPT(2));
    await typeLine(page, String(product));
    const [, left3, right3] = await waitScreen(page, PROMPT(3));
    await typeLine(page, "koniec");
    await waitPause(page);
    const shown = await screen(page);
    assert.equal(shown, [
      "--== Iloczynek - wersja 10.0 ==--",
      "Iloczynek - cwiczenie tabliczki mnozenia, wolne oprogramowanie na licencji MIT",
      "",
      "Ktory poziom wybierasz: 1 - podstawowy, 2 - rozszerzony: 1",
      "",
      `1) ${left} x ${right} = ${product + 1}`,
      "     Bardzo zle",
      `     Prawidlowy wynik to ${product}.`,
      "",
      `2) ${left} x ${right} = ${product}`,
      "     Bardzo dobrze",
      "",
      `3) ${left3} x ${right3} = koniec`,
      "",
      "",
      "Ilosc zadanych pytan: 2",
      "  Odpowiedzi poprawnych : 1 (50%)",
      "  Odpowiedzi negatywnych: 1 (50%)",
      "",
      "Otrzymana ocena to: Jedynka (1.0)",
      "",
      "Nacisnij klawisz ENTER...",
    ].join("\n"));
    await page.keyboard.press("Enter");
    assert.match(await waitStatus(page, ENDED), /Raport jest gotowy do pobrania/);
    // The summary stays, and the report's link is beside the end message.
    assert.equal(await screen(page), shown);
    const report = [
      "Ilosc zadanych pytan: 2",
      "  Odpowiedzi poprawnych : 1 (50%)",
      "  Odpowiedzi negatywnych: 1 (50%)",
      "",
      "Otrzymana ocena to: Jedynka (1.0)",
      "",
    ].join("\r\n");
    assert.equal(await download(page, "#end-download"), report);
    assert.equal(await download(page), report);

    // The last report stays with the page, also after it is opened again
    // (in a tab of its own, which hears of the other's write once it has
    // reached the browser's storage).
    const again = await openPage(browser.context);
    await again.page.waitForFunction(() =>
      document.getElementById("state-raport.txt").textContent !== "brak");
    assert.equal(await again.page.textContent("#state-raport\\.txt"),
                 "ostatni raport: 132 bajty");
    assert.match(await download(again.page), /^Ilosc zadanych pytan: 2\r\n/);
  });

  test("message files loaded on the page give the verdicts, and can be removed",
       async () => {
    const { page } = await openPage(browser.context);
    await page.setInputFiles("#load-kpoz\\.txt", {
      name: "pochwaly.txt", mimeType: "text/plain", buffer: Buffer.from("Znakomicie!\r\n"),
    });
    await page.setInputFiles("#load-kneg\\.txt", {
      name: "nagany.txt", mimeType: "text/plain",
      buffer: Buffer.from("Jeszcze raz.\nDrugi\n\x1aTrzeci\n"),
    });
    const kpoz = "wczytany: 13 bajtów, 1 wiersz; znaki ASCII, bez polskich liter";
    assert.equal(await fileState(page, "kpoz", kpoz), kpoz);
    const kneg = "wczytany: 27 bajtów, 2 wiersze; znaki ASCII, bez polskich liter";
    assert.equal(await fileState(page, "kneg", kneg), kneg);
    assert.equal(await page.isHidden("#samples-offer"), true);

    const { product } = await startIlo10(page);
    await typeLine(page, String(product));
    await waitScreen(page, /^     Znakomicie!$/m);
    await waitScreen(page, PROMPT(2));
    await typeLine(page, String(product + 1));
    await waitScreen(page, /^     (Jeszcze raz\.|Drugi)$/m);
    await waitScreen(page, PROMPT(3));
    await typeLine(page, "koniec");
    await waitPause(page);
    await page.keyboard.press("Enter");
    await waitStatus(page, ENDED);

    for (const name of ["kpoz", "kneg"]) {
      await page.click(`#remove-${name}\\.txt`);
      assert.equal(await page.textContent(`#state-${name}\\.txt`), "brak");
      assert.equal(await page.evaluate((key) => localStorage.getItem(key),
                                       `iloczynek:${name}.txt`), null);
    }
    // With neither file, the samples are on offer, one click away.
    await page.click("#samples");
    for (const name of ["kpoz", "kneg"]) {
      const sample = readFileSync(new URL(`../../examples/${name}.txt`, import.meta.url));
      assert.equal(await page.textContent(`#state-${name}\\.txt`),
                   `wczytany: ${sample.length} bajtów, 5 wierszy; znaki ASCII, bez polskich liter`);
    }
    for (const name of ["kpoz", "kneg"]) await page.click(`#remove-${name}\\.txt`);
  });

  test("another tab's files show in the panel without a reload", async () => {
    const first = await openPage(browser.context);
    const second = await openPage(browser.context);
    const state = (page) => page.textContent("#state-kpoz\\.txt");
    assert.equal(await state(second.page), "brak");
    await first.page.click("#samples");
    await second.page.waitForFunction(() =>
      document.getElementById("state-kpoz.txt").textContent.startsWith("wczytany: "));
    assert.equal(await state(second.page), await state(first.page));
    await first.page.click("#remove-kpoz\\.txt");
    await second.page.waitForFunction(() =>
      document.getElementById("state-kpoz.txt").textContent === "brak");
    await first.page.click("#remove-kneg\\.txt");
    await first.page.close();
    await second.page.close();
  });

  test("message files in UTF-8, Windows-1250 and CP852 show as the panel says",
       async () => {
    const { page } = await openPage(browser.context);
    const cases = [
      { bytes: Buffer.from("Źle, spróbuj jeszcze raz.\n", "utf8"),
        says: "polskie litery w UTF-8", shows: "Źle, spróbuj jeszcze raz." },
      { bytes: Buffer.from([0x8f, ...Buffer.from("le, spr"), 0xf3,
                            ...Buffer.from("buj jeszcze raz.\r\n")]),
        says: "polskie litery w Windows-1250 (ANSI)", shows: "Źle, spróbuj jeszcze raz." },
      // CP852 is not UTF-8: the panel says Windows-1250, and the letters
      // show as Windows-1250 reads those bytes, none of them lost.
      { bytes: Buffer.from([0x8d, ...Buffer.from("le, spr"), 0xa2,
                            ...Buffer.from("buj jeszcze raz.\r\n")]),
        says: "polskie litery w Windows-1250 (ANSI)", shows: "Ťle, spr˘buj jeszcze raz." },
    ];
    for (const c of cases) {
      await page.setInputFiles("#load-kneg\\.txt", {
        name: "kneg.txt", mimeType: "text/plain", buffer: c.bytes,
      });
      const says = new RegExp(`; ${c.says.replace(/[()]/g, "\\$&")}$`);
      assert.match(await fileState(page, "kneg", says), says);
      const { product } = await startIlo10(page);
      await typeLine(page, String(product + 1));
      await waitScreen(page, new RegExp(`^     ${c.shows.replace(/\./g, "\\.")}$`, "m"));
      await waitScreen(page, PROMPT(2));
      await typeLine(page, "koniec");
      await waitPause(page);
      await page.keyboard.press("Enter");
      await waitStatus(page, ENDED);
    }
    await page.click("#remove-kneg\\.txt");
  });

  test("Ctrl-D at a prompt is the end of input: the program ends as on koniec",
       async () => {
    const { page } = await openPage(browser.context);
    await page.click("#run-ilo_07");
    const [prompt] = await waitScreen(page, PROMPT(1));
    await waitInput(page);
    await page.keyboard.press("Control+D");
    await waitStatus(page, ENDED);
    const shown = await screen(page);
    assert.ok(shown.endsWith(prompt), shown);

    // Ctrl-D after some typing sends that much without a line end, and then
    // the end of input: ilo_04 judges "7" as the last entry, its verdict
    // follows on the same line, and it ends at the next prompt.
    await page.click("#run-ilo_04");
    await waitScreen(page, PROMPT(1));
    await waitInput(page);
    await page.keyboard.type("7");
    await page.keyboard.press("Control+D");
    await waitScreen(page, /^1\) \d+ x \d+ = 7     \S/m);
    await waitStatus(page, ENDED);
    await waitScreen(page, PROMPT(2));
  });

  test("Backspace edits the line before Enter sends it", async () => {
    const { page } = await openPage(browser.context);
    await page.click("#run-ilo_07");
    const [, left, right] = await waitScreen(page, PROMPT(1));
    const product = Number(left) * Number(right);
    await waitInput(page);
    await page.keyboard.type(`9${product}`);
    await page.keyboard.press("Home");
    await page.keyboard.press("Delete");
    await page.keyboard.press("Enter");
    await waitScreen(page, new RegExp(`^1\\) ${left} x ${right} = ${product}$`, "m"));
    await waitScreen(page, PROMPT(2));
    assert.doesNotMatch(await screen(page), /Prawidlowy wynik/);
    await typeLine(page, "koniec");
    await waitStatus(page, ENDED);
  });

  test("closing the page during a run of ilo_10 still saves its report", async () => {
    const { page } = await openPage(browser.context);
    await page.evaluate(() => localStorage.removeItem("iloczynek:raport.txt"));
    const { product } = await startIlo10(page);
    await typeLine(page, String(product));
    await waitScreen(page, PROMPT(2));
    await typeLine(page, String(product + 1));
    await waitScreen(page, /^     \S/m);
    await page.close({ runBeforeUnload: false });
    const again = await openPage(browser.context);
    assert.match(await download(again.page), /^Ilosc zadanych pytan: 2\r\n/);
  });
});

describe("Stop (Przerwij)", () => {
  test("while 10.0 types: one press stops the typing, the tally and report are kept",
       async () => {
    const { page } = await openPage(browser.context);
    const { product } = await startIlo10(page);
    await typeLine(page, String(product + 1));
    await waitScreen(page, /^     Bardzo z/m);
    await page.click("#stop");
    assert.match(await waitStatus(page, STOPPED),
                 /^Ćwiczenie 10\.0 przerwane\. Raport jest gotowy do pobrania\./);
    const shown = await screen(page);
    assert.match(shown, /^Ilosc zadanych pytan: 1$/m);
    assert.match(shown, /^  Odpowiedzi negatywnych: 1 \(100%\)$/m);
    assert.doesNotMatch(shown, /Prawidlowy wynik to/);
    assert.match(await download(page), /^Ilosc zadanych pytan: 1\r\n/);
    assert.equal(await page.isEnabled("#run-ilo_10"), true);
  });

  // Every kind of waiting point: a number prompt, a line prompt, the level
  // question, the closing pause. One press ends the run; nothing typed in
  // the input before it is judged.
  const points = [
    { name: "ilo_04 at a number prompt", program: "ilo_04", prompts: 1 },
    { name: "ilo_06d at a number prompt after a wrong answer", program: "ilo_06d",
      answers: ["1000"], prompts: 2 },
    { name: "ilo_07 at a line prompt", program: "ilo_07", prompts: 1 },
    { name: "ilo_08 at a line prompt", program: "ilo_08", answers: ["1000"], prompts: 2,
      summary: true },
    { name: "ilo_10 at the level question", program: "ilo_10", level: true },
    { name: "ilo_10 at a prompt", program: "ilo_10", answers: ["1", "1000"], prompts: 2,
      summary: true },
    { name: "ilo_08 at the closing pause", program: "ilo_08", answers: ["1000", "koniec"],
      pause: true, summary: true },
  ];
  for (const c of points) {
    test(c.name, async () => {
      const { page } = await openPage(browser.context);
      await page.click(`#run-${c.program}`);
      for (const answer of c.answers || []) await typeLine(page, answer);
      if (c.pause) {
        await waitPause(page);
      } else {
        await waitInput(page);
        if (c.level) await waitScreen(page, LEVEL);
        else await waitScreen(page, PROMPT(c.prompts));
        await page.keyboard.type("1"); // typed, not sent: not judged
      }
      const before = await screen(page);
      await page.click("#stop");
      await waitStatus(page, STOPPED);
      const shown = await screen(page);
      assert.ok(shown.startsWith(before), shown);
      assert.doesNotMatch(shown.slice(before.length), /Bardzo|Prawidlowy|\) \d+ x/);
      assert.equal(/Ilosc zadanych pytan/.test(shown), Boolean(c.summary));
      assert.equal(await page.$("#answer"), null);
      await page.close();
    });
  }

  test("a double Enter at the closing pause keeps the summary", async () => {
    const { page } = await openPage(browser.context);
    const { product } = await startIlo10(page);
    await typeLine(page, String(product));
    await typeLine(page, "koniec");
    await waitPause(page);
    await page.keyboard.press("Enter");
    await page.waitForTimeout(150);
    await page.keyboard.press("Enter");
    await waitStatus(page, ENDED);
    await page.waitForTimeout(500);
    await page.keyboard.press("Enter");
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => globalThis.iloczynek.run), null);
    assert.match(await screen(page), /^Ilosc zadanych pytan: 1$/m);
    assert.match(await screen(page), /Nacisnij klawisz ENTER\.\.\.$/);
  });
});
