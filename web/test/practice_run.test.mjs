// The practice set as the page's module runs it under node (ilo_practice):
// its pairs come from the host, it ends by itself after its last question,
// and it writes no report; started as a program of the table (ilo_run), it
// is the console build's routine byte for byte.

import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { byName } from "./programs.mjs";
import { readable, requireBuilt, runConsole, runPractice, runWeb } from "./scripted.mjs";

const enc = (text) => new TextEncoder().encode(text);
const prompt = (n, left, right) => `\r\n${n}) ${left} x ${right} = `;

describe("the page's practice set", { concurrency: false }, () => {
  requireBuilt();

  test("asks the host's questions, its repeats extra, and ends when the host has no more",
       async () => {
    const asks = [{ left: 7, right: 8 }, { left: 3, right: 9 }, { left: 5, right: 5 },
                  { left: 3, right: 9, repeat: true }, null];
    let given = 0;
    const { status, text, askedFor, host } = await runPractice({
      questions: 3,
      nextAsk: () => asks[given++],
      practiceProgress: () => ["Od teraz umiem: 7 x 8", "Do powtorki jutro: 1\r\n\u001b[2J"],
      input: enc("56\n26\n25\n27\n\n25\n"),
    });
    assert.equal(status, 0);
    assert.deepEqual(askedFor, [1, 2, 3, 4, 5]);
    assert.ok(text.startsWith("--== Iloczynek - trening ==--\r\n"), text);
    let at = 0;
    for (const shown of [prompt(1, 7, 8), prompt(2, 3, 9), "Prawidlowy wynik to 27.",
                         prompt(3, 5, 5), prompt(4, 3, 9),
                         "\r\n\r\nZa pierwszym razem: 2 z 3\r\nOd teraz umiem: 7 x 8\r\n" +
                         "Do powtorki jutro: 1[2J\r\n\r\nNacisnij klawisz ENTER..."]) {
      const found = text.indexOf(shown, at);
      assert.ok(found >= at, `${JSON.stringify(shown)} after ${at} in ${JSON.stringify(text)}`);
      at = found + shown.length;
    }
    assert.ok(!text.includes("\r\n5) "), text);
    assert.ok(!/ocena/i.test(text), text);
    assert.deepEqual(host.judgements.map((j) => [j.left, j.right, j.range, j.correct]),
                     [[7, 8, 11, true], [3, 9, 11, false], [5, 5, 11, true], [3, 9, 11, true]]);
    // No grade passes to the page for a practice set.
    assert.equal(host.lastTally.grade, "");
    assert.deepEqual([...host.files.memory.keys()], []);
  });

  test("division and the missing factor: the prompt, the judging and the correction",
       async () => {
    const asks = [{ left: 7, right: 8, form: "quotient" }, { left: 6, right: 9, form: "factor" },
                  { left: 7, right: 8, form: "quotient", repeat: true },
                  // Forms that do not fit their pair ask the product.
                  { left: 5, right: 0, form: "quotient" }, { left: 0, right: 4, form: "factor" },
                  null];
    let given = 0;
    const { status, text, host } = await runPractice({
      questions: 4,
      nextAsk: () => asks[given++],
      input: enc("8\n9\n7\n0\n0\n\n"),
    });
    assert.equal(status, 0);
    let at = 0;
    for (const shown of ["\r\n1) 56 : 8 = ", "Prawidlowy wynik to 7.", "\r\n2) 6 x ? = 54, ? = ",
                         "Bardzo dobrze", "\r\n3) 56 : 8 = ", prompt(4, 5, 0), prompt(5, 0, 4),
                         "Za pierwszym razem: 3 z 4"]) {
      const found = text.indexOf(shown, at);
      assert.ok(found >= at, `${JSON.stringify(shown)} after ${at} in ${JSON.stringify(text)}`);
      at = found + shown.length;
    }
    assert.deepEqual(host.judgements.map((j) => [j.left, j.right, j.correct]),
                     [[7, 8, false], [6, 9, true], [7, 8, true], [5, 0, true], [0, 4, true]]);
  });

  test("a question the host cannot give is drawn instead", async () => {
    const given = [{ left: 11, right: 2 }, { left: 2.5, right: 2 }, { left: -1, right: 0 },
                   { left: 3 }, "7x8", undefined];
    const { status, text, askedFor } = await runPractice({
      questions: given.length + 1,
      nextAsk: (question) => (question === 1 ? { left: 1, right: 1 } : given[question - 2]),
      input: enc("1\n" + "0\n".repeat(given.length) + "\n"),
    });
    assert.equal(status, 0);
    // Asked once more after the last: the set had its first asks by then.
    assert.equal(askedFor.length, given.length + 2);
    for (let n = 2; n <= given.length + 1; ++n) {
      assert.match(text, new RegExp(`\\r\\n${n}\\) (10|[0-9]) x (10|[0-9]) = `));
    }
    assert.match(text, /Za pierwszym razem: \d z 7\r\n\r\nNacisnij/);
  });

  test("without a source of questions on the host, the pairs are drawn", async () => {
    // The first missed and asked again at once: two first asks, three prompts.
    const { status, text } = await runPractice({ questions: 2, input: enc("101\n0\n0\n0\n\n") });
    assert.equal(status, 0);
    assert.match(text, /\r\n3\) (10|[0-9]) x (10|[0-9]) = /);
    assert.ok(!text.includes("\r\n4) "), text);
  });

  for (const questions of [0, -3, 1001]) {
    test(`a set of ${questions} questions is refused`, async () => {
      const { status, text } = await runPractice({ questions, input: enc("1\n") });
      assert.equal(status, -1);
      assert.equal(text, "");
    });
  }

  test("started from the table, it is the console build's routine", async () => {
    const program = byName("practice");
    assert.equal(program.console, false);
    const script = {
      program: program.name,
      input: enc("1\n2\n3\nkoniec\n\n"),
      clockStart: 77,
      clockStep: 1013904223,
      files: { "kneg.txt": enc("Ojej\r\nNie\r\n") },
    };
    const web = await runWeb(script);
    const console = runConsole(script);
    assert.equal(readable(web), readable(console));
  });
});
