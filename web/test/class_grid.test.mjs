// The class by fact (web/src/class_grid.js) from a fixed class of CSV
// files, without a browser: each pupil's state of each fact by the
// practice set's levels, and the class's hardest facts counted per pupil.

import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { CLASS_FILES } from "./class_files.mjs";
import { ALL } from "./programs.mjs";
import * as G from "../src/class_grid.js";
import * as Csv from "../src/results_csv.js";

const runs = CLASS_FILES.flatMap((text) => Csv.fromCsv(text, ALL));

describe("the class by fact", () => {
  const pupils = G.pupilStates(runs);

  test("each cell's state by the levels: known on two days unmissed, missed since, on its way, never", () => {
    const grid = Object.fromEntries(pupils.map((p) =>
      [p.pupil, ["7x8", "6x9", "3x4", "2x2", "5x5", "0x0"].map((key) => G.STATE_TEXT[p.state(key)])]));
    assert.deepEqual(grid, {
      // 7 x 8 fast on the 4th and (as 8 x 7) the 5th; 6 x 9 likewise, then
      // missed on the 6th; 3 x 4 once; 2 x 2 only slowly.
      Ala: ["umiem", "błędy", "ćwiczy", "ćwiczy", "nie było", "nie było"],
      // 7 x 8 missed, then right after the correction; 5 x 5 on two days;
      // 6 x 9 wrong at its one try.
      Olek: ["błędy", "błędy", "nie było", "nie było", "umiem", "nie było"],
      Zuzia: ["ćwiczy", "błędy", "nie było", "nie było", "nie było", "nie było"],
    });
  });

  test("the hardest facts: by the pupils who miss each, then those practising it", () => {
    const hardest = G.hardestFacts(pupils);
    assert.deepEqual(hardest.map(G.describeHardest), [
      "6 × 9: błędy u 3 uczniów",
      "7 × 8: błędy u 1 ucznia, ćwiczy 1",
      "2 × 2: ćwiczy 1",
      "3 × 4: ćwiczy 1",
    ]);
    assert.equal(G.hardestFacts(pupils, 2).length, 2);
  });

  test("a table's columns: each of its facts once; rows by name or by a fact's state", () => {
    assert.deepEqual(G.tableFacts(7).map((f) => f.key),
                     ["0x7", "1x7", "2x7", "3x7", "4x7", "5x7", "6x7", "7x7", "7x8", "7x9", "7x10"]);
    assert.deepEqual(G.sortRows(pupils, "pupil").map((p) => p.pupil), ["Ala", "Olek", "Zuzia"]);
    // Misses first, then practising, never asked, known.
    assert.deepEqual(G.sortRows(pupils, "7x8").map((p) => p.pupil), ["Olek", "Zuzia", "Ala"]);
    assert.deepEqual(G.sortRows(pupils, "5x5").map((p) => p.pupil), ["Ala", "Zuzia", "Olek"]);
  });
});
