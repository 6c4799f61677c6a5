// A small class as its pupils' devices export it: three pupils' CSV files
// (the page's own export), over four days of January 2027, for the tests
// of the class view by fact, the sentences and the worksheets.

import { ALL } from "./programs.mjs";
import * as Csv from "../src/results_csv.js";

// A run of a pupil on day `day` of January 2027, its questions
// [left, right, tries, solved, ms].
let made = 0;
function run(pupil, day, questions) {
  const right = questions.filter((q) => q[2] === 1 && q[3] === 1).length;
  return {
    id: "c" + ++made, pupil, time: new Date(2027, 0, day, 10).getTime(), program: "practice",
    version: "trening", range: 11, asked: questions.length, right, wrong: questions.length - right,
    percent: Math.floor((100 * right) / questions.length), grade: "Dobry (4.0)",
    interrupted: false, questions,
  };
}
const FAST = 1500;
const SLOW = 5000;

// Each pupil's file as the page exports it, read back as the class view
// reads it.
export const CLASS_FILES = [
  Csv.toCsv([
    run("Ala", 4, [[7, 8, 1, 1, FAST], [6, 9, 1, 1, FAST], [3, 4, 1, 1, FAST], [2, 2, 1, 1, SLOW]]),
    run("Ala", 5, [[8, 7, 1, 1, FAST], [9, 6, 1, 1, FAST], [2, 2, 1, 1, SLOW]]),
    run("Ala", 6, [[6, 9, 2, 1, 4000]]),
  ], ALL),
  Csv.toCsv([
    run("Olek", 4, [[7, 8, 2, 1, 6000], [5, 5, 1, 1, FAST]]),
    run("Olek", 5, [[5, 5, 1, 1, FAST], [6, 9, 1, 0, 3000]]),
  ], ALL),
  Csv.toCsv([
    // Right and fast twice on the same day: one step only.
    run("Zuzia", 4, [[7, 8, 1, 1, FAST], [7, 8, 1, 1, FAST], [6, 9, 3, 1, 9000]]),
  ], ALL),
];
