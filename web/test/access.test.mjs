// The page for every pupil's device, in Chromium: a phone and a tablet with
// touch, the keyboard alone, and what a screen reader gets (axe-core's
// checks and the live region's announcements).

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { PAGE, PHONE, axeViolations, openBrowser, openPage, screen, typeLine, waitInput,
         waitPause, waitScreen, waitStatus } from "./page.mjs";
import { pathToFileURL } from "node:url";

const PROMPT = (n) => new RegExp(`^${n}\\) (\\d+) x (\\d+) =$`, "m");
const ENDED = /zakończone/;

async function pairAt(page, n) {
  const [, left, right] = await waitScreen(page, PROMPT(n));
  await waitInput(page);
  return Number(left) * Number(right);
}

describe("phones and tablets", () => {
  const devices = [
    { name: "a phone (390 x 844)", viewport: { width: 390, height: 844 } },
    { name: "a tablet (768 x 1024)", viewport: { width: 768, height: 1024 } },
  ];
  for (const device of devices) {
    test(`${device.name}, by touch: digits keyboard, insertText, Koniec`, async () => {
      const browser = await openBrowser({ viewport: device.viewport, hasTouch: true,
                                          isMobile: true, deviceScaleFactor: 2 });
      try {
        const { page, seen } = await openPage(browser.context);
        const fits = () => page.evaluate(
          () => document.documentElement.scrollWidth <= globalThis.innerWidth);
        assert.equal(await fits(), true);
        await page.tap("#run-ilo_10");
        await waitInput(page);
        await page.keyboard.insertText("1");
        await page.tap("#log button.ok");
        const product = await pairAt(page, 1);
        const input = await page.evaluate(() => {
          const focused = document.activeElement;
          const box = focused.getBoundingClientRect();
          return {
            tag: focused.tagName, inputMode: focused.inputMode,
            enterKeyHint: focused.enterKeyHint, autocomplete: focused.autocomplete,
            inView: box.left >= 0 && box.right <= innerWidth && box.top >= 0 &&
                    box.bottom <= innerHeight,
          };
        });
        assert.deepEqual(input, { tag: "INPUT", inputMode: "numeric", enterKeyHint: "send",
                                  autocomplete: "off", inView: true });
        // The prompt's line is in view beside its input.
        const promptInView = await page.evaluate(() => {
          const range = document.createRange();
          range.selectNodeContents(document.querySelector("#log .entry").previousSibling);
          const rects = [...range.getClientRects()];
          const last = rects.at(-1);
          return last.left >= 0 && last.right <= innerWidth && last.top >= 0 &&
                 last.bottom <= innerHeight;
        });
        assert.equal(promptInView, true);
        // Przerwij is in view below the entry: stopping needs no scrolling.
        assert.equal(await page.evaluate(() => {
          const box = document.getElementById("stop").getBoundingClientRect();
          return box.top >= 0 && box.bottom <= innerHeight;
        }), true);
        // Text that comes without key events (an on-screen keyboard's
        // composition, voice typing) arrives whole.
        await page.keyboard.insertText(String(product));
        await page.tap("#log button.ok");
        await waitScreen(page, /^     Bardzo dobrze$/m);
        await pairAt(page, 2);
        assert.equal(await fits(), true);
        await page.tap("#log button.quit");
        await waitPause(page);
        assert.match(await screen(page), /^Ilosc zadanych pytan: 1$/m);
        assert.match(await screen(page), /^  Odpowiedzi poprawnych : 1 \(100%\)$/m);
        await page.tap("#log button.next");
        await waitStatus(page, ENDED);
        assert.equal(await fits(), true);
        // The end message and the report's link are in view.
        const endInView = await page.evaluate(() => {
          const box = document.getElementById("end-download").getBoundingClientRect();
          return box.top >= 0 && box.bottom <= innerHeight;
        });
        assert.equal(endInView, true);
        // Stop stays on one line.
        const stop = await page.evaluate(() => {
          const button = document.getElementById("stop");
          return button.getBoundingClientRect().height <
                 2 * parseFloat(getComputedStyle(button).lineHeight) ;
        });
        assert.equal(stop, true);
        assert.deepEqual(seen.errors, []);
      } finally {
        await browser.close();
      }
    });
  }
});

describe("sizes for fingers on a phone (390 x 844)", () => {
  // The controls a finger can reach now that are smaller than 44 x 44 px
  // (at least `least` of them shown).
  async function small(page, least = 10) {
    return page.evaluate((least) => {
      const shown = [...document.querySelectorAll(
        "button, input, select, a[href], [tabindex='0']")]
        .filter((el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility === "visible");
      if (shown.length < least) return [`only ${shown.length} controls shown`];
      return shown.map((el) => [el.id || el.className || el.textContent, el.getBoundingClientRect()])
        .filter(([, box]) => box.width < 43.5 || box.height < 43.5)
        .map(([name, box]) => `${name} ${box.width.toFixed(0)} x ${box.height.toFixed(0)}`);
    }, least);
  }

  test("every control at least 44 x 44 px, the dialogue at least 16 px, OK and Koniec apart; " +
       "a double tap on Koniec does not press Dalej", async () => {
    const browser = await openBrowser(PHONE);
    try {
      const { page } = await openPage(browser.context);
      const found = { menu: await small(page) };
      await page.tap("#run-ilo_08");
      const product = await pairAt(page, 1);
      found.running = await small(page);
      const sizes = await page.evaluate(() => {
        const ok = document.querySelector("#log button.ok").getBoundingClientRect();
        const quit = document.querySelector("#log button.quit").getBoundingClientRect();
        return { font: parseFloat(getComputedStyle(document.getElementById("log")).fontSize),
                 apart: quit.left - ok.right };
      });
      assert.ok(sizes.font >= 16, `dialogue at ${sizes.font} px`);
      assert.ok(sizes.apart >= 44, `OK and Koniec ${sizes.apart} px apart`);
      await page.keyboard.insertText(String(product));
      await page.tap("#log button.ok");
      await pairAt(page, 2);
      // Koniec, and a second tap where it was as soon as Dalej shows.
      const quit = await page.$eval("#log button.quit", (button) => {
        const box = button.getBoundingClientRect();
        return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
      });
      await page.touchscreen.tap(quit.x, quit.y);
      await waitPause(page);
      await page.touchscreen.tap(quit.x, quit.y);
      await page.waitForTimeout(300);
      assert.notEqual(await page.evaluate(() => globalThis.iloczynek.run), null,
                      "the second tap ended the pause");
      found.pause = await small(page);
      await page.tap("#log button.next");
      await waitStatus(page, ENDED);
      found.ended = await small(page);
      await page.click("#show-results");
      await page.waitForSelector("#results-runs");
      found.results = await small(page);
      assert.deepEqual(found, { menu: [], running: [], pause: [], ended: [], results: [] });
    } finally {
      await browser.close();
    }
  });
});

describe("after a run on a phone (390 x 844)", () => {
  test("Jeszcze raz and the way back to the list are in view; the pupil's name shows during " +
       "the run and in the report's name; Nowy uczeń clears it", async () => {
    const browser = await openBrowser(PHONE);
    try {
      const { page } = await openPage(browser.context);
      await page.fill("#pupil", "Ala Nowak");
      await page.press("#pupil", "Tab");
      await page.tap("#run-ilo_10");
      assert.equal(await page.textContent("#run-title"), "Ćwiczenie — Ala Nowak");
      await waitInput(page);
      await page.keyboard.insertText("1");
      await page.tap("#log button.ok");
      const product = await pairAt(page, 1);
      await page.keyboard.insertText(String(product));
      await page.tap("#log button.ok");
      await pairAt(page, 2);
      await page.tap("#log button.quit");
      await waitPause(page);
      await page.tap("#log button.next");
      await waitStatus(page, ENDED);
      const inView = (selector) => page.$eval(selector, (el) => {
        const box = el.getBoundingClientRect();
        return box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 && box.right <= innerWidth;
      });
      assert.deepEqual([await inView("#again"), await inView("#to-menu")], [true, true]);
      const [file] = await Promise.all([page.waitForEvent("download"), page.tap("#end-download")]);
      assert.match(file.suggestedFilename(), /^raport-Ala-Nowak-\d{4}-\d\d-\d\d\.txt$/);
      assert.match(readFileSync(await file.path(), "latin1"), /^Ilosc zadanych pytan: 1\r\n/);
      // Back to the list: the program just run has the focus, in view.
      await page.tap("#to-menu");
      assert.equal(await page.evaluate(() => document.activeElement.id), "run-ilo_10");
      assert.equal(await inView("#run-ilo_10"), true);
      // The same exercise again, from the end message.
      await page.evaluate(() => document.getElementById("again").scrollIntoView());
      await page.tap("#again");
      await waitScreen(page, /^Ktory poziom wybierasz/m);
      assert.match(await page.textContent("#status"), /^Trwa: Tabliczka do 10 i do 30/);
      await page.tap("#stop");
      await waitStatus(page, /przerwane/);
      // The next child starts with no name.
      await page.tap("#new-pupil");
      assert.equal(await page.inputValue("#pupil"), "");
      assert.equal(await page.evaluate(() => document.activeElement.id), "pupil");
      assert.equal(await page.evaluate(() => localStorage.getItem("iloczynek-uczen")), null);
      await page.tap("#run-ilo_04");
      assert.equal(await page.textContent("#run-title"), "Ćwiczenie");
    } finally {
      await browser.close();
    }
  });
});

describe("keyboard and screen readers", () => {
  let browser;
  before(async () => {
    browser = await openBrowser({ viewport: { width: 1000, height: 700 } });
  });
  after(async () => {
    await browser?.close();
  });

  // Presses Tab until the focus is on `selector`; fails if it comes back to
  // where it started first (a page without the control) or takes too long.
  async function tabTo(page, selector) {
    const seen = [];
    for (let i = 0; i < 40; ++i) {
      await page.keyboard.press("Tab");
      const here = await page.evaluate((s) => {
        const focused = document.activeElement;
        return { match: focused.matches(s), id: focused.id || focused.className ||
                 focused.tagName };
      }, selector);
      if (here.match) return seen;
      seen.push(here.id);
    }
    throw new Error(`Tab never reached ${selector}; went through ${seen.join(", ")}`);
  }

  test("a whole 10.0 run, the report and both file controls by the keyboard alone",
       async () => {
    const { page } = await openPage(browser.context);
    // File choosers are caught from the start, so that none opens before
    // the test listens for it.
    const choosers = [];
    page.on("filechooser", (chooser) => choosers.push(chooser));
    await tabTo(page, "#run-ilo_10");
    await page.keyboard.press("Enter");
    await waitInput(page);
    await page.keyboard.type("1");
    await page.keyboard.press("Enter");
    const product = await pairAt(page, 1);
    // Tab leaves the input for its buttons and goes on through the page;
    // Shift-Tab comes back.
    const order = await page.evaluate(() => document.activeElement.id);
    assert.equal(order, "answer");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.textContent), "OK");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.textContent), "Koniec");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "stop");
    await page.keyboard.press("Tab");
    assert.notEqual(await page.evaluate(() => document.activeElement.id), "answer");
    for (let i = 0; i < 4; ++i) await page.keyboard.press("Shift+Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "answer");
    // Nothing typed into the answer by Tab.
    assert.equal(await page.inputValue("#answer"), "");
    await page.keyboard.type(String(product));
    await page.keyboard.press("Enter");
    await waitScreen(page, /^     Bardzo dobrze$/m);
    await pairAt(page, 2);
    await typeLine(page, "koniec");
    await waitPause(page);
    await page.keyboard.press("Enter");
    await waitStatus(page, ENDED);
    const [file] = await Promise.all([
      page.waitForEvent("download"),
      (async () => {
        await tabTo(page, "#end-download");
        await page.keyboard.press("Enter");
      })(),
    ]);
    assert.match(readFileSync(await file.path(), "latin1"), /^Ilosc zadanych pytan: 1\r\n/);
    for (const name of ["kpoz", "kneg"]) {
      await tabTo(page, `#choose-${name}\\.txt`);
      const opened = choosers.length;
      await page.keyboard.press("Enter");
      for (let i = 0; i < 200 && choosers.length === opened; ++i) await page.waitForTimeout(50);
      assert.equal(choosers.length, opened + 1, `no file chooser for ${name}.txt`);
      const chooser = choosers.at(-1);
      await chooser.setFiles({ name: `${name}.txt`, mimeType: "text/plain",
                               buffer: Buffer.from("Tekst\n") });
      await page.waitForFunction((id) => document.getElementById(id).textContent
        .startsWith("wczytany: 6 bajtów, 1 wiersz"), `state-${name}.txt`);
    }
    await tabTo(page, "#download-raport\\.txt");
    // Every control shows where the focus is.
    const rings = await page.evaluate(() => [...document.querySelectorAll("button, a[href]")]
      .filter((el) => !el.disabled && el.offsetParent !== null)
      .map((el) => {
        el.focus();
        const style = getComputedStyle(el);
        return style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2
          ? "" : el.id || el.textContent;
      }).filter(Boolean));
    assert.deepEqual(rings, []);
    for (const name of ["kpoz", "kneg"]) await page.click(`#remove-${name}\\.txt`);
  });

  test("axe-core finds nothing in the menu, running, pause and ended states", async () => {
    const { page } = await openPage(browser.context);
    const found = {};
    found.menu = await axeViolations(page);
    await page.click("#run-ilo_10");
    await waitInput(page);
    found.level = await axeViolations(page);
    await page.keyboard.type("1");
    await page.keyboard.press("Enter");
    await pairAt(page, 1);
    found.running = await axeViolations(page);
    await typeLine(page, "koniec");
    await page.click("#run-ilo_08");
    await typeLine(page, "1000");
    await typeLine(page, "koniec");
    await waitPause(page);
    found.pause = await axeViolations(page);
    await page.keyboard.press("Enter");
    await waitStatus(page, ENDED);
    found.ended = await axeViolations(page);
    assert.deepEqual(found, { menu: [], level: [], running: [], pause: [], ended: [] });
  });

  test("one wrong answer is announced as its verdict line, its correction line, then the next question",
       async () => {
    const { page } = await openPage(browser.context);
    await page.click("#run-ilo_07");
    const product = await pairAt(page, 1);
    await page.evaluate(() => {
      globalThis.heard = [];
      new MutationObserver((changes) => {
        for (const change of changes) {
          for (const node of change.addedNodes) globalThis.heard.push(node.textContent);
        }
      }).observe(document.getElementById("live"), { childList: true, subtree: true,
                                                    characterData: true });
    });
    await page.keyboard.type(String(product + 1));
    await page.keyboard.press("Enter");
    await pairAt(page, 2);
    const heard = await page.evaluate(() => globalThis.heard);
    assert.equal(heard.length, 3, heard.join(" | "));
    assert.match(heard[0], /^\S.*\S$/);
    assert.equal(heard[1], `Prawidlowy wynik to ${product}.`);
    assert.match(heard[2], PROMPT(2));
    assert.match(await screen(page), new RegExp(`^     ${heard[0]}$`, "m"));
    // The input is named in Polish, with its question.
    assert.match(await page.getAttribute("#answer", "aria-label"),
                 /^Odpowiedź: 2\) \d+ x \d+ =$/);
    await typeLine(page, "koniec");
    await waitStatus(page, ENDED);
  });
  // What a screen reader is given, in order: each addition to the live
  // region and each move of the focus, as they happen in the page (the
  // region's pending records are taken before a focus move is written
  // down), and the page's body whenever it holds the focus after the first
  // move (a page just opened has nothing else focused).
  async function listen(page) {
    await page.evaluate(() => {
      const order = [];
      globalThis.order = order;
      const heard = (records) => {
        for (const record of records) {
          for (const node of record.addedNodes) order.push("live " + node.textContent);
        }
      };
      const observer = new MutationObserver(heard);
      observer.observe(document.getElementById("live"), { childList: true, subtree: true });
      document.addEventListener("focusin", (event) => {
        heard(observer.takeRecords());
        order.push("focus " + (event.target.id || event.target.className));
      }, true);
      setInterval(() => {
        if (order.length > 0 && document.activeElement === document.body &&
            order.at(-1) !== "focus BODY") {
          order.push("focus BODY");
        }
      }, 2);
    });
  }
  const kind = (entry) => {
    if (entry.startsWith("focus ")) return entry;
    const text = entry.slice(5);
    const question = text.match(/^(\d+)\) \d+ x \d+ =$/);
    if (question) return "question " + question[1];
    if (/^--== Iloczynek - wersja/.test(text)) return "banner";
    if (/licencji MIT$/.test(text)) return "licence";
    if (/^Prawidlowy wynik to \d+\.$/.test(text)) return "correction";
    if (/^(Ilosc zadanych|Odpowiedzi |Otrzymana ocena)/.test(text)) return "summary";
    if (/ENTER\.\.\.$/.test(text)) return "pause";
    return "verdict";
  };

  test("a screen reader hears each verdict before the next question, the summary before " +
       "Dalej, the banner once; one field for the whole run, never the body focused",
       async () => {
    const { page } = await openPage(browser.context);
    await listen(page);
    await page.click("#run-ilo_08");
    const right = await pairAt(page, 1);
    const field = await page.evaluateHandle(() => document.getElementById("answer"));
    const same = async () => page.evaluate((first) => document.getElementById("answer") === first,
                                           field);
    await page.keyboard.type(String(right));
    await page.keyboard.press("Enter");
    // While the verdict is typed the field stays, focused and read-only.
    assert.deepEqual(await page.evaluate(() => [document.activeElement.id,
                                                document.activeElement.readOnly]),
                     ["answer", true]);
    await page.keyboard.type("9"); // typed ahead: not taken
    const wrong = await pairAt(page, 2);
    assert.equal(await same(), true);
    assert.equal(await page.inputValue("#answer"), "");
    await page.keyboard.type(String(wrong + 1));
    await page.keyboard.press("Enter");
    await pairAt(page, 3);
    assert.equal(await same(), true);
    await typeLine(page, "koniec");
    await waitPause(page);
    await page.keyboard.press("Enter");
    await waitStatus(page, ENDED);
    await page.waitForTimeout(50);
    assert.deepEqual((await page.evaluate(() => globalThis.order)).map(kind), [
      "focus run-ilo_08", "focus answer", "banner", "licence", "question 1",
      "verdict", "question 2",
      "verdict", "correction", "question 3",
      "summary", "summary", "summary", "summary", "pause",
      "focus next", "focus end",
    ]);

    // The same exercise again, from the end message: no banner this time.
    await page.evaluate(() => { globalThis.order.length = 0; });
    await page.click("#again");
    await pairAt(page, 1);
    await page.click("#stop");
    await waitStatus(page, /przerwane/);
    assert.deepEqual((await page.evaluate(() => globalThis.order)).map(kind),
                     ["focus again", "focus answer", "question 1", "focus stop", "focus end"]);
  });
});

describe("the page as it loads", () => {
  // The layout shifts over the load, as a PerformanceObserver reports them
  // (Cumulative Layout Shift: the sum of the shifts no input caused), with
  // the processor slowed four times as Lighthouse slows it for a phone, so
  // that the first paint comes before the page's script has run.
  const devices = [
    { name: "a desktop (1280 x 1000)", options: { viewport: { width: 1280, height: 1000 } } },
    { name: "a phone (412 x 915)", options: { viewport: { width: 412, height: 915 }, isMobile: true,
                                              hasTouch: true, deviceScaleFactor: 2 } },
  ];
  for (const device of devices) {
    test(`${device.name}: layout shift under 0.02`, async () => {
      const browser = await openBrowser(device.options);
      try {
        await browser.context.addInitScript(() => {
          globalThis.shifts = [];
          new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) {
              if (!entry.hadRecentInput) {
                globalThis.shifts.push({ value: entry.value, moved: entry.sources
                  .map((source) => source.node?.id || source.node?.nodeName).join(" ") });
              }
            }
          }).observe({ type: "layout-shift", buffered: true });
        });
        const page = await browser.context.newPage();
        const cdp = await browser.context.newCDPSession(page);
        await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
        await page.goto(pathToFileURL(PAGE).href);
        // The page settles: its module compiled, the runs read while idle.
        await page.waitForFunction(() => globalThis.iloczynek, null, { timeout: 20_000 });
        await page.waitForTimeout(1500);
        const shifts = await page.evaluate(() => globalThis.shifts);
        const total = shifts.reduce((sum, shift) => sum + shift.value, 0);
        assert.ok(total < 0.02, `layout shift ${total.toFixed(3)}: ${JSON.stringify(shifts)}`);
        // The menu is there as built: 10.0 and Trening, and the nine versions.
        assert.deepEqual(await page.evaluate(() => ["programs", "versions"].map(
          (id) => document.querySelectorAll(`#${id} button`).length)), [2, 9]);
      } finally {
        await browser.close();
      }
    });
  }
});
