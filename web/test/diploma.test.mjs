// The diploma's bar (web/src/diploma.js) without a browser.

import assert from "node:assert/strict";
import { test } from "node:test";

import * as D from "../src/diploma.js";

// A run of `asked` questions, `missed` of them wrong at the first try.
const run = (asked, missed, interrupted = false) => ({
  interrupted,
  questions: Array.from({ length: asked }, (_, i) => (i < missed ? [7, 8, 2, 1, 3000] : [7, 8, 1, 1, 900])),
});

test("the bar: 25 of 25 by default, or a share of at least that many questions", () => {
  // [run, bar, earned]
  const cases = [
    [run(25, 0), undefined, true],
    [run(30, 0), undefined, true],
    [run(25, 1), undefined, false],
    [run(30, 1), undefined, false],
    [run(20, 0), undefined, false], // too short for the bar
    [run(30, 0, true), undefined, false], // stopped
    [run(25, 2), { right: 23, of: 25 }, true],
    [run(25, 3), { right: 23, of: 25 }, false],
    [run(10, 1), { right: 9, of: 10 }, true],
    [null, undefined, false],
  ];
  for (const [r, bar, earned] of cases) {
    assert.equal(D.earned(r, bar), earned, JSON.stringify([r && r.questions.length, bar]));
  }
  assert.deepEqual(D.score(run(30, 4)), { asked: 30, right: 26 });
});
