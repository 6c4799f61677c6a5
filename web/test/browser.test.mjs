// The page in a real browser (Debian's Chromium, headless), opened from disk
// as a pupil or a teacher would: the programs run, the dialogue is read from
// the DOM, message files are loaded and removed, the report downloads,
// Ctrl-D and Stop end a run.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { after, before, describe, test } from "node:test";

import { PAGE, openBrowser, openPage, screen, typeLine, waitScreen, waitStatus } from "./page.mjs";

const PROMPT = (n) => new RegExp(`^${n}\\) (\\d+) x (\\d+) =$`, "m");
const LEVEL = /Ktory poziom wybierasz: 1 - podstawowy, 2 - rozszerzony:$/m;
const PAUSE = /^Nacisnij klawisz ENTER\.\.\.$/m;
const ENDED = /zakonczyl dzialanie/;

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
  return { left: Number(left), right: Number(right), product: left * right };
}

async function download(page) {
  const [file] = await Promise.all([
    page.waitForEvent("download"),
    page.click("#download-raport\\.txt"),
  ]);
  assert.equal(file.suggestedFilename(), "raport.txt");
  return readFileSync(await file.path(), "latin1");
}

describe("the page in Chromium", () => {
  test("opened from disk, it runs each of the nine programs and loads nothing else",
       async () => {
    const { page, seen, url } = await openPage(browser.context);
    const programs = [["ilo_10", "10.0"], ["ilo_08", "8.0"], ["ilo_07", "7.0"],
                      ["ilo_06d", "6.0"], ["ilo_06c", "6.0"], ["ilo_06b", "6.0"],
                      ["ilo_06a", "6.0"], ["ilo_05b", "5.0"], ["ilo_04", "4.0"]];
    // The menu lists 10.0 first.
    const menu = await page.$$eval("#programs button", (buttons) => buttons.map((b) => b.id));
    assert.deepEqual(menu, programs.map(([name]) => `run-${name}`));
    for (const [name, version] of programs) {
      await page.click(`#run-${name}`);
      await waitScreen(page, new RegExp(`^--== Iloczynek - wersja ${version.replace(".", "\\.")} ==--$`, "m"));
      if (name === "ilo_10") {
        await waitScreen(page, LEVEL);
        await typeLine(page, "1");
      }
      await waitScreen(page, PROMPT(1));
      await typeLine(page, ["ilo_10", "ilo_08", "ilo_07"].includes(name) ? "koniec" : "-1");
      const status = await waitStatus(page, ENDED);
      assert.match(status, new RegExp(`\\(${name}\\) zakonczyl dzialanie\\.`));
      assert.equal(await page.isEnabled(`#run-${name}`), true);
    }
    assert.deepEqual(seen.requests, [url.replace(/#.*/, "")]);
    assert.deepEqual(seen.errors, []);
  });

  test("served by a plain web server on this machine, it runs as from disk", async () => {
    const server = createServer((request, response) => {
      response.writeHead(200, { "Content-Type": "text/html" });
      response.end(readFileSync(PAGE));
    });
    await new Promise((done) => server.listen(0, "127.0.0.1", done));
    try {
      const url = `http://127.0.0.1:${server.address().port}/tabliczka.html`;
      const page = await browser.context.newPage();
      const requests = [];
      page.on("request", (request) => requests.push(request.url()));
      await page.goto(url);
      await page.click("#run-ilo_04");
      await waitScreen(page, PROMPT(1));
      await typeLine(page, "-1");
      await waitStatus(page, ENDED);
      assert.deepEqual(requests, [url]);
      await page.close();
    } finally {
      server.close();
    }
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
    await waitScreen(page, PAUSE);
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
    assert.equal(await download(page), [
      "Ilosc zadanych pytan: 2",
      "  Odpowiedzi poprawnych : 1 (50%)",
      "  Odpowiedzi negatywnych: 1 (50%)",
      "",
      "Otrzymana ocena to: Jedynka (1.0)",
      "",
    ].join("\r\n"));

    // The last report stays with the page, also after it is opened again.
    const again = await openPage(browser.context);
    assert.match(await again.page.textContent("#state-raport\\.txt"), /132 bajtow/);
    assert.match(await download(again.page), /^Ilosc zadanych pytan: 2\r\n/);
  });

  test("message files loaded on the page give the verdicts, and can be removed",
       async () => {
    const { page } = await openPage(browser.context);
    await page.setInputFiles("#load-kpoz\\.txt", {
      name: "pochwaly.txt", mimeType: "text/plain", buffer: Buffer.from("Znakomicie!\r\n"),
    });
    await page.setInputFiles("#load-kneg\\.txt", {
      name: "nagany.txt", mimeType: "text/plain", buffer: Buffer.from("Jeszcze raz.\n"),
    });
    assert.match(await page.textContent("#state-kpoz\\.txt"), /wczytany: 13 bajtow, 1 wierszy/);
    assert.match(await page.textContent("#state-kneg\\.txt"), /wczytany: 13 bajtow, 1 wierszy/);

    const { product } = await startIlo10(page);
    await typeLine(page, String(product));
    await waitScreen(page, /^     Znakomicie!$/m);
    await waitScreen(page, PROMPT(2));
    await typeLine(page, String(product + 1));
    await waitScreen(page, /^     Jeszcze raz\.$/m);
    await waitScreen(page, PROMPT(3));
    await typeLine(page, "koniec");
    await waitScreen(page, PAUSE);
    await page.keyboard.press("Enter");
    await waitStatus(page, ENDED);

    for (const name of ["kpoz", "kneg"]) {
      await page.click(`#remove-${name}\\.txt`);
      assert.equal(await page.textContent(`#state-${name}\\.txt`), "brak");
      assert.equal(await page.evaluate((key) => localStorage.getItem(key),
                                       `iloczynek:${name}.txt`), null);
    }
  });

  test("Ctrl-D at a prompt is the end of input: the program ends as on koniec",
       async () => {
    const { page } = await openPage(browser.context);
    await page.click("#run-ilo_07");
    const [prompt] = await waitScreen(page, PROMPT(1));
    await page.keyboard.press("Control+D");
    await waitStatus(page, ENDED);
    const shown = await screen(page);
    assert.ok(shown.endsWith(prompt), shown);

    // Ctrl-D after some typing sends that much without a line end (nor its
    // echo), and a second one ends the input: ilo_04 judges "7" as the last
    // entry, its verdict follows on the same line, and it ends at the next
    // prompt.
    await page.click("#run-ilo_04");
    await waitScreen(page, PROMPT(1));
    await page.keyboard.type("7");
    await page.keyboard.press("Control+D");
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
    await page.keyboard.type(`9${product}`);
    await page.keyboard.press("Home"); // left out, as in a console
    for (let i = 0; i <= String(product).length; ++i) await page.keyboard.press("Backspace");
    await typeLine(page, String(product));
    await waitScreen(page, new RegExp(`^1\\) ${left} x ${right} = ${product}$`, "m"));
    await waitScreen(page, PROMPT(2));
    // The answer was right: a new question, typed after the praise.
    const shown = await screen(page);
    assert.doesNotMatch(shown, /Prawidlowy wynik/);
    await typeLine(page, "koniec");
    await waitStatus(page, ENDED);
  });

  test("Stop ends ilo_10 as Ctrl-C does: the tally and the report are kept",
       async () => {
    const { page } = await openPage(browser.context);
    const { product } = await startIlo10(page);
    await typeLine(page, String(product + 1));
    await waitScreen(page, /^     Bardzo z/m);
    await page.click("#stop");
    // Programs that react to the interruption close with the summary and
    // wait at the closing pause; ENTER ends them there.
    const ended = await Promise.race([
      waitStatus(page, /przerwany/).then(() => "ended"),
      waitScreen(page, PAUSE).then(() => "pause"),
    ]);
    if (ended === "pause") {
      await page.keyboard.press("Enter");
      await waitStatus(page, /przerwany/);
    }
    await waitScreen(page, /^Ilosc zadanych pytan: 1$/m);
    await waitScreen(page, /^  Odpowiedzi negatywnych: 1 \(100%\)$/m);
    assert.match(await page.textContent("#status"),
                 /\(ilo_10\) zostal przerwany\. Raport jest gotowy do pobrania\./);
    assert.match(await download(page), /^Ilosc zadanych pytan: 1\r\n/);
    assert.equal(await page.isEnabled("#run-ilo_10"), true);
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

  test("Stop stops the typing where it is", async () => {
    const { page } = await openPage(browser.context);
    const { product } = await startIlo10(page);
    await typeLine(page, String(product + 1));
    await waitScreen(page, /^     Bardzo z/m);
    await page.click("#stop");
    await waitScreen(page, /^Ilosc zadanych pytan: 1$/m);
    assert.doesNotMatch(await screen(page), /Prawidlowy wynik to/);
  });
});
