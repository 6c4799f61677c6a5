// Worksheets' questions (web/src/worksheet.js) without a browser: each
// form's text and answer, the facts a pupil's sheet asks (the practice
// set's weak ones first) and a set's sheet.

import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { CLASS_FILES } from "./class_files.mjs";
import { ALL } from "./programs.mjs";
import * as W from "../src/worksheet.js";
import * as P from "../src/practice.js";
import * as Csv from "../src/results_csv.js";

describe("a question in each form", () => {
  // [fact, form, text, answer]
  const cases = [
    [[7, 8], "product", "7 × 8 =", 56],
    [[7, 8], "quotient", "56 : 8 =", 7],
    [[7, 8], "factor", "7 × … = 56", 8],
    [[0, 6], "product", "0 × 6 =", 0],
    [[6, 0], "quotient", "6 × 0 =", 0], // no division by 0
    [[0, 6], "quotient", "0 : 6 =", 0],
    [[0, 6], "factor", "0 × 6 =", 0], // 0 × … = 0 has every answer
    [[10, 10], "factor", "10 × … = 100", 10],
  ];
  for (const [fact, form, text, answer] of cases) {
    test(`${fact.join(" × ")} as ${form}`, () => {
      const q = W.question(fact, form);
      assert.deepEqual([q.text, q.answer, q.fact], [text, answer, `${fact[0]} × ${fact[1]} = ${fact[0] * fact[1]}`]);
    });
  }
});

describe("the facts a sheet asks", () => {
  const runs = CLASS_FILES.flatMap((text) => Csv.fromCsv(text, ALL));
  const today = P.dayNumber(new Date(2027, 0, 6, 12).getTime());
  const sheets = W.pupilSheets(runs, { count: 20, forms: ["product"], today, seed: 7 });

  test("each pupil's own weak facts: missed, slow or due again; none known and not due", () => {
    const fact = (q) => q.fact.split(" = ")[0].split(" × ").map(Number).sort((a, b) => a - b).join(" × ");
    const asked = Object.fromEntries(sheets.map(({ pupil, questions }) =>
      [pupil, [...new Set(questions.map(fact))].sort()]));
    assert.deepEqual(asked, {
      // 6 x 9 missed, 2 x 2 slow, 3 x 4 due since the 5th; 7 x 8 known
      // and due on the 7th.
      Ala: ["2 × 2", "3 × 4", "6 × 9"],
      // 5 x 5 known and due on the 7th.
      Olek: ["6 × 9", "7 × 8"],
      // 7 x 8 due since the 5th.
      Zuzia: ["6 × 9", "7 × 8"],
    });
    // Few facts fill the sheet by coming round again.
    assert.deepEqual(sheets.map((s) => s.questions.length), [20, 20, 20]);
  });

  test("a pupil with nothing weak gets the facts not yet known", () => {
    const facts = W.weakFacts(P.factStats([]), today);
    assert.equal(facts.length, 66);
  });

  test("a set's sheet: its tables' facts, in the chosen forms by turns", () => {
    const questions = W.sheetQuestions({ facts: W.setFacts([7]), count: 40,
                                         forms: ["product", "quotient", "factor"], shuffle: true,
                                         random: P.generator(3) });
    assert.equal(questions.length, 40);
    for (const q of questions) assert.match(q.fact, /(^7 × | × 7 =)/);
    assert.deepEqual(questions.slice(0, 3).map((q) => /:/.test(q.text) ? "quotient" : /…/.test(q.text)
      ? "factor" : "product"), ["product", "quotient", "factor"]);
    // All eleven facts before any comes again.
    assert.equal(new Set(questions.slice(0, 11).map((q) => q.fact.replace(/^(\d+) × 7/, "7 × $1"))).size, 11);
  });
});
