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

  test("asks the host's pairs, repeats a missed one, and ends after its last question",
       async () => {
    const pairs = [{ left: 7, right: 8 }, { left: 3, right: 9 }, { left: 5, right: 5 }];
    let given = 0;
    const { status, text, askedFor, host } = await runPractice({
      questions: 3,
      nextPair: () => pairs[given++],
      input: enc("56\n26\n27\n\n25\n"),
    });
    assert.equal(status, 0);
    assert.deepEqual(askedFor, [1, 2]);
    assert.ok(text.startsWith("--== Iloczynek - trening ==--\r\n"), text);
    let at = 0;
    for (const shown of [prompt(1, 7, 8), prompt(2, 3, 9), "Prawidlowy wynik to 27.",
                         prompt(3, 3, 9), "Ilosc zadanych pytan: 3\r\n",
                         "  Odpowiedzi poprawnych : 2 (66%)\r\n", "Nacisnij klawisz ENTER..."]) {
      const found = text.indexOf(shown, at);
      assert.ok(found >= at, `${JSON.stringify(shown)} after ${at} in ${JSON.stringify(text)}`);
      at = found + shown.length;
    }
    assert.ok(!text.includes("\r\n4) "), text);
    assert.deepEqual(host.judgements.map((j) => [j.left, j.right, j.range, j.correct]),
                     [[7, 8, 11, true], [3, 9, 11, false], [3, 9, 11, true]]);
    assert.deepEqual([...host.files.memory.keys()], []);
  });

  test("a pair the host cannot give is drawn instead", async () => {
    const given = [null, { left: 11, right: 2 }, { left: 2.5, right: 2 }, { left: -1, right: 0 },
                   { left: 3 }, "7x8"];
    const { status, text, askedFor } = await runPractice({
      questions: given.length,
      nextPair: (question) => given[question - 1],
      input: enc("koniec\n"),
    });
    assert.equal(status, 0);
    assert.deepEqual(askedFor, [1]);
    assert.match(text, /\r\n1\) (10|[0-9]) x (10|[0-9]) = /);
    const mixed = await runPractice({
      questions: 3,
      nextPair: (question) => given[question],
      input: enc("0\n".repeat(3) + "\n"),
    });
    for (const n of [1, 2, 3]) {
      assert.match(mixed.text, new RegExp(`\\r\\n${n}\\) (10|[0-9]) x (10|[0-9]) = `));
    }
  });

  test("without a source of pairs on the host, the pairs are drawn", async () => {
    const { status, text } = await runPractice({ questions: 2, input: enc("0\n0\n0\n0\n\n") });
    assert.equal(status, 0);
    assert.match(text, /\r\n2\) (10|[0-9]) x (10|[0-9]) = /);
    assert.ok(!text.includes("\r\n3) "), text);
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
