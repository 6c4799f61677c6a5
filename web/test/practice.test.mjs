// The practice set's choice of pairs (web/src/practice.js) without a
// browser: what the history says of each fact, the weights, and the draw.

import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { describe, test } from "node:test";

const require = createRequire(import.meta.url);
const P = require("../src/practice.js");

// A run of a pupil with its question records [left, right, tries, solved,
// ms], at minute `minute` of a day.
const run = (questions, minute = 0, pupil = "Ala") =>
  ({ pupil, time: Date.UTC(2026, 11, 14, 9, minute), questions });
const right = (left, rightFactor, ms = 1200) => [left, rightFactor, 1, 1, ms];
const miss = (left, rightFactor) => [left, rightFactor, 1, 0, 4000];

// 7 x 8 missed three times, 2 x 2 right and fast five times.
const HARD_AND_EASY = [
  run([miss(7, 8), right(2, 2)], 0),
  run([right(2, 2), miss(7, 8), right(2, 2)], 1),
  run([right(2, 2), miss(7, 8), right(2, 2)], 2),
];
// The same misses as one question asked four times, the last try right.
const MISSED_AS_TRIES = [
  run([right(2, 2), right(2, 2), right(2, 2), right(2, 2), right(2, 2)], 0),
  run([[7, 8, 4, 1, 16000]], 1),
];

function draw(options, count = 1000) {
  const picker = new P.PairPicker(options);
  const counts = new Map();
  const pairs = [];
  for (let i = 0; i < count; ++i) {
    const { left, right: r } = picker.next();
    pairs.push([left, r]);
    const key = `${left}x${r}`;
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  return { pairs, times: (key) => counts.get(key) || 0, distinct: counts.size };
}

describe("the draw from the chosen tables", () => {
  const cases = [
    { name: "missed 7 x 8 before fast 2 x 2", tables: [2, 7], runs: HARD_AND_EASY,
      hardFirst: true, ratio: [3, Infinity] },
    { name: "misses as tries of one question", tables: [2, 7], runs: MISSED_AS_TRIES,
      hardFirst: true, ratio: [3, Infinity] },
    { name: "najpierw trudne off: the history does not count", tables: [2, 7],
      runs: HARD_AND_EASY, hardFirst: false, even: true },
    { name: "no history: even", tables: [2, 7], runs: [], hardFirst: true, even: true },
    { name: "another pupil's history does not count", tables: [2, 7],
      runs: P.pupilRuns(HARD_AND_EASY, "Ola"), hardFirst: true, even: true },
    { name: "one table", tables: [7], runs: HARD_AND_EASY, hardFirst: true },
    { name: "every table", tables: P.TABLES, runs: HARD_AND_EASY, hardFirst: true },
    { name: "tables given twice and out of order", tables: [7, 2, 7], runs: [],
      hardFirst: true },
  ];
  for (const c of cases) {
    for (const seed of [1, 20261214]) {
      test(`${c.name} (seed ${seed})`, () => {
        const { pairs, times, distinct } = draw({ tables: c.tables, runs: c.runs,
                                                  hardFirst: c.hardFirst, seed });
        const chosen = new Set(c.tables);
        for (const [left, r] of pairs) {
          assert.ok(chosen.has(left) || chosen.has(r), `${left} x ${r} is outside the tables`);
          assert.ok(left >= 0 && left <= 10 && r >= 0 && r <= 10, `${left} x ${r}`);
        }
        for (const table of chosen) {
          assert.ok(pairs.some(([left, r]) => left === table || r === table),
                    `table ${table} never came`);
        }
        // Every possible pair comes now and then in 1,000 draws.
        assert.equal(distinct, P.candidatePairs(c.tables).length);
        if (c.even) {
          // The draws of no history at all, and the tables alike often.
          assert.deepEqual(pairs, draw({ tables: c.tables, runs: [], seed }).pairs);
          const withTable = (t) => pairs.filter(([l, r]) => l === t || r === t).length;
          const ratio = withTable(7) / withTable(2);
          assert.ok(ratio > 0.8 && ratio < 1.25, `x7 ${withTable(7)}, x2 ${withTable(2)}`);
        }
        if (c.ratio) {
          const ratio = times("7x8") / times("2x2");
          assert.ok(ratio >= c.ratio[0] && ratio <= c.ratio[1],
                    `7 x 8 ${times("7x8")} times, 2 x 2 ${times("2x2")} times`);
        }
      });
    }
  }

  test("sums made before draw as the runs do, and the set leaves them as they were", () => {
    const stats = P.factStats(HARD_AND_EASY);
    const fromStats = new P.PairPicker({ tables: [2, 7], stats, seed: 4 });
    const fromRuns = new P.PairPicker({ tables: [2, 7], runs: HARD_AND_EASY, seed: 4 });
    for (let i = 0; i < 50; ++i) {
      const pair = fromStats.next();
      assert.deepEqual(pair, fromRuns.next(), `draw ${i}`);
      for (const picker of [fromStats, fromRuns]) picker.record({ ...pair, correct: false, ms: 4000 });
    }
    assert.deepEqual(stats.fact(7, 8), P.factStats(HARD_AND_EASY).fact(7, 8));
    assert.equal(stats.practised().facts, 2);
  });

  test("a fixed seed gives the same set; another seed another one", () => {
    const options = { tables: [3, 4], runs: HARD_AND_EASY };
    const first = draw({ ...options, seed: 5 }, 30).pairs;
    assert.deepEqual(draw({ ...options, seed: 5 }, 30).pairs, first);
    assert.notDeepEqual(draw({ ...options, seed: 6 }, 30).pairs, first);
  });

  test("a fact does not come twice in a row, in either order", () => {
    const { pairs } = draw({ tables: [1], runs: [run([miss(1, 3), miss(3, 1), miss(1, 3)])],
                             seed: 3 });
    const fact = ([l, r]) => [Math.min(l, r), Math.max(l, r)].join("x");
    for (let i = 1; i < pairs.length; ++i) {
      assert.notEqual(fact(pairs[i]), fact(pairs[i - 1]), `draw ${i}`);
    }
  });

  test("the candidate pairs: one factor from the tables, the other 0..10, each once", () => {
    const cases = [
      [[7], 21],
      [[2, 7], 40],
      [P.TABLES, 120],
    ];
    for (const [tables, count] of cases) {
      const pairs = P.candidatePairs(tables);
      assert.equal(pairs.length, count, String(tables));
      assert.equal(new Set(pairs.map(String)).size, count, String(tables));
    }
  });

  test("no table left is refused", () => {
    for (const tables of [[], [0], [11, 2.5, "3"]]) {
      assert.throws(() => P.chosenTables(tables), RangeError, JSON.stringify(tables));
    }
    assert.deepEqual(P.chosenTables([9, 0, 3, 9, 12]), [3, 9]);
  });
});

describe("what the history says of a fact", () => {
  const cases = [
    { name: "three right and fast", questions: [right(6, 7), right(6, 7), right(6, 7)],
      known: true, medianMs: 1200, misses: 0 },
    { name: "three right, one slow", questions: [right(6, 7), right(6, 7, 3000), right(6, 7)],
      known: false, medianMs: 1200, misses: 0 },
    { name: "known, then a miss", questions: [right(6, 7), right(6, 7), right(6, 7), miss(6, 7)],
      known: false, medianMs: 1200, misses: 1 },
    { name: "a miss, then three right and fast",
      questions: [miss(6, 7), right(6, 7, 900), right(6, 7, 2999), right(6, 7, 1500)],
      known: true, medianMs: 1500, misses: 1 },
    { name: "both orders are one fact", questions: [right(7, 6, 1000), right(6, 7, 2000),
                                                     right(7, 6, 1000), right(6, 7, 2000)],
      known: true, medianMs: 1500, misses: 0 },
    { name: "a right retry has no time of its own",
      questions: [right(6, 7, 1000), [6, 7, 2, 1, 500]],
      known: false, medianMs: 1000, misses: 1 },
    { name: "a right retry is not fast",
      questions: [[6, 7, 2, 1, 500], right(6, 7), right(6, 7)],
      known: false, medianMs: 1200, misses: 1 },
    { name: "missed to the end of a run", questions: [[6, 7, 3, 0, 9000]],
      known: false, medianMs: null, misses: 3 },
    { name: "pairs beyond 10 pass", questions: [right(6, 7), [6, 17, 1, 0, 100]],
      known: false, medianMs: 1200, misses: 0 },
  ];
  for (const c of cases) {
    test(c.name, () => {
      const fact = P.factStats([run(c.questions)]).fact(7, 6);
      assert.equal(fact.known, c.known);
      assert.equal(fact.medianMs, c.medianMs);
      assert.equal(fact.misses, c.misses);
      assert.deepEqual([fact.left, fact.right], [6, 7]);
    });
  }

  test("the facts practised and known, as the class view counts them", () => {
    const stats = P.factStats([
      run([right(2, 3), right(3, 2), right(2, 3), miss(4, 4), right(5, 5, 5000)]),
    ]);
    assert.deepEqual(stats.practised(), { facts: 3, known: 1 });
  });
});

describe("the weights", () => {
  const weight = (questions, left = 6, r = 7) =>
    P.factStats([run(questions)]).fact(left, r).weight;
  const slow = (ms = 5000) => right(6, 7, ms);
  const cases = [
    { name: "a miss weighs more than none", heavier: [miss(6, 7)], lighter: [] },
    { name: "a recent miss weighs more than an old one",
      heavier: [slow(), slow(), slow(), miss(6, 7)],
      lighter: [miss(6, 7), slow(), slow(), slow()] },
    { name: "two misses weigh more than one", heavier: [miss(6, 7), miss(6, 7)],
      lighter: [miss(6, 7)] },
    { name: "slow right answers weigh a little", heavier: [slow(), slow()],
      lighter: [right(6, 7), right(6, 7)] },
    { name: "a miss weighs more than a slow answer", heavier: [miss(6, 7)], lighter: [slow()] },
    { name: "a known fact weighs less than an unseen one", heavier: [],
      lighter: [right(6, 7), right(6, 7), right(6, 7)] },
  ];
  for (const c of cases) {
    test(c.name, () => {
      assert.ok(weight(c.heavier) > weight(c.lighter),
                `${weight(c.heavier)} against ${weight(c.lighter)}`);
    });
  }

  test("no fact weighs more than the cap, and a known one still comes", () => {
    const many = Array.from({ length: 60 }, () => miss(6, 7));
    assert.equal(weight(many), P.WEIGHTS.CAP);
    assert.ok(weight([right(6, 7), right(6, 7), right(6, 7), right(6, 7)]) > 0);
  });

  test("answers of the set count as they are recorded", () => {
    const picker = new P.PairPicker({ tables: [6], runs: [], seed: 1 });
    const index = P.candidatePairs([6]).findIndex(([l, r]) => l === 6 && r === 7);
    const before = picker.weights[index];
    picker.record({ left: 6, right: 7, correct: false, ms: 4000 });
    assert.ok(picker.weights[index] > before);
    // The retry after the miss, and two fast answers: not yet known, as the
    // retry's time does not count.
    picker.record({ left: 6, right: 7, correct: true, ms: 800 });
    picker.record({ left: 6, right: 7, correct: true, ms: 800 });
    picker.record({ left: 6, right: 7, correct: true, ms: 800 });
    assert.equal(picker.stats.fact(6, 7).known, false);
    picker.record({ left: 7, right: 6, correct: true, ms: 800 });
    assert.equal(picker.stats.fact(6, 7).known, true);
  });
});

describe("the pupil's runs", () => {
  const runs = [run([], 5, "Ola"), run([], 2, " Ala "), run([], 1, "Ala"), run([], 0, "")];
  const cases = [
    ["Ala", [1, 2]],
    [" Ala", [1, 2]],
    ["Ola", [5]],
    ["Ela", []],
    ["", []],
    [undefined, []],
  ];
  for (const [pupil, minutes] of cases) {
    test(JSON.stringify(pupil), () => {
      assert.deepEqual(P.pupilRuns(runs, pupil).map((r) => new Date(r.time).getUTCMinutes()),
                       minutes);
    });
  }
});
