// The sentence for a pupil's descriptive assessment
// (web/src/pupil_sentence.js) without a browser: the fixed class's pupils,
// and pupils who know the table to 30 or whole tables, with a trend.

import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { CLASS_FILES } from "./class_files.mjs";
import { ALL } from "./programs.mjs";
import * as G from "../src/class_grid.js";
import * as S from "../src/pupil_sentence.js";
import * as Csv from "../src/results_csv.js";

const sentences = (runs) => Object.fromEntries(G.pupilStates(runs).map((p) => [p.pupil, S.pupilSentence(p)]));

// A run on day `day` (of January 2027, or later) asking each fact once,
// right and fast unless it is in `missed`.
let made = 0;
function run(pupil, day, facts, missed = []) {
  const questions = facts.map(([l, r]) => (missed.some(([ml, mr]) => ml === l && mr === r)
    ? [l, r, 2, 1, 4000] : [l, r, 1, 1, 2000]));
  return { id: "s" + ++made, pupil, time: new Date(2027, 0, day, 9).getTime(), program: "practice",
           version: "trening", range: 11, asked: questions.length, right: 0, wrong: 0, percent: 0,
           grade: "", interrupted: false, questions };
}
const upTo = (n) => {
  const facts = [];
  for (let l = 1; l <= 10; ++l) for (let r = l; r <= 10; ++r) if (l * r <= n) facts.push([l, r]);
  return facts;
};
const table = (t) => Array.from({ length: 10 }, (_, i) => [t, i + 1]);

describe("a pupil's sentence", () => {
  test("the fixed class: facts known of those practised, the uncertain ones, the median time", () => {
    assert.deepEqual(sentences(CLASS_FILES.flatMap((text) => Csv.fromCsv(text, ALL))), {
      Ala: "Ala umie 1 z 4 ćwiczonych działań; niepewne: 6 × 9, 2 × 2, 3 × 4; " +
           "mediana czasu odpowiedzi 1,5 s.",
      Olek: "Olek umie 1 z 3 ćwiczonych działań; niepewne: 6 × 9, 7 × 8; mediana czasu odpowiedzi 1,5 s.",
      Zuzia: "Zuzia nie zna jeszcze pewnie żadnego działania (ćwiczonych: 2); niepewne: 6 × 9, 7 × 8; " +
             "mediana czasu odpowiedzi 1,5 s.",
    });
  });

  test("the table to 30; whole tables; the last two weeks against the two before", () => {
    const runs = [
      // Kasia: every product to 30 fast on two days; 7 x 8 missed.
      run("Kasia", 10, upTo(30).concat([[7, 8]]), [[7, 8]]), run("Kasia", 11, upTo(30)),
      // Tomek: the 2s and 5s, and 3 x 4 missed on the 2nd (more than two
      // weeks before his last run) and again on the 20th.
      run("Tomek", 2, table(2).concat(table(5)), table(2).concat(table(5))),
      run("Tomek", 20, table(2).concat(table(5), [[3, 4]]), [[3, 4]]),
      run("Tomek", 21, table(2).concat(table(5))),
    ];
    assert.deepEqual(sentences(runs), {
      Kasia: "Kasia zna tabliczkę mnożenia do 30 (umie 33 z 34 ćwiczonych działań); niepewne: 7 × 8; " +
             "mediana czasu odpowiedzi 2,0 s; w ostatnich dwóch tygodniach 99% dobrych odpowiedzi.",
      Tomek: "Tomek zna tabliczkę mnożenia przez 2 i 5 (umie 19 z 20 ćwiczonych działań); " +
             "niepewne: 3 × 4; mediana czasu odpowiedzi 2,0 s; w ostatnich dwóch tygodniach 98% " +
             "dobrych odpowiedzi, wcześniej 0% (postęp).",
    });
  });
});
