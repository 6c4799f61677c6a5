// The practice set's choice of questions (web/src/practice.js) without a
// browser: what the history says of each fact by calendar day, a set's
// composition, its repeats, and its summary lines.

import assert from "node:assert/strict";
import { describe, test } from "node:test";

import * as P from "../src/practice.js";
import * as ResultsModule from "../src/results.js";
import * as ResultsCsvModule from "../src/results_csv.js";

// Noon of day `day` of December 2026 (the device's own calendar), plus
// `minute` minutes.
const at = (day, minute = 0) => new Date(2026, 11, day, 12, minute).getTime();
// A run of a pupil with its question records [left, right, tries, solved,
// ms], on a day.
const run = (questions, minute = 0, pupil = "Ala", day = 14) =>
  ({ pupil, time: at(day, minute), questions });
const right = (left, rightFactor, ms = 1200) => [left, rightFactor, 1, 1, ms];
const miss = (left, rightFactor) => [left, rightFactor, 1, 0, 4000];
const fact = (left, r) => P.factIndex(left, r);
const key = (left, r) => `${Math.min(left, r)}x${Math.max(left, r)}`;

// Answers a whole set: answer(ask, index) gives { correct, ms }. Gives the
// questions as asked ({ left, right, repeat }) and the picker.
function answerSet(options, answer = () => ({ correct: true, ms: 1000 })) {
  const picker = new P.PairPicker(options);
  const asked = [];
  for (let ask = picker.next(); ask; ask = picker.next()) {
    asked.push(ask);
    picker.record({ left: ask.left, right: ask.right, ...answer(ask, asked.length - 1) });
    assert.ok(asked.length < 10 * picker.questions, "the set does not end");
  }
  return { asked, picker };
}

// Two facts of the 7s missed (7 x 8, 9 x 7) and one right but slow (7 x 3),
// the day before; 7 x 2 right and fast.
const TWO_MISSED_ONE_SLOW = [run([miss(7, 8), miss(9, 7), right(7, 3, 4300), right(7, 2)], 0,
                                 "Ala", 13)];

describe("a set's composition", () => {
  const cases = [
    { name: "two missed and one slow fact, x7", tables: [7], runs: TWO_MISSED_ONE_SLOW,
      questions: 10, hardFirst: true, weakMost: 4, distinctLeast: 7,
      weak: [key(7, 8), key(7, 9), key(7, 3)] },
    { name: "najpierw trudne off", tables: [7], runs: TWO_MISSED_ONE_SLOW, questions: 10,
      hardFirst: false, distinctLeast: 10 },
    { name: "no history", tables: [7], runs: [], questions: 10, hardFirst: true,
      distinctLeast: 10 },
    { name: "every fact of x7 missed", tables: [7], questions: 10, hardFirst: true,
      runs: [run(Array.from({ length: 11 }, (_, i) => miss(7, i)), 0, "Ala", 13)],
      distinctLeast: 10 },
    { name: "a set of 30 from one table", tables: [7], runs: TWO_MISSED_ONE_SLOW,
      questions: 30, hardFirst: true, weakMost: 10, distinctLeast: 11 },
    { name: "two tables, 20", tables: [2, 7], runs: TWO_MISSED_ONE_SLOW, questions: 20,
      hardFirst: true, weakMost: 7, distinctLeast: 14 },
    { name: "every table, 30", tables: P.TABLES, runs: TWO_MISSED_ONE_SLOW, questions: 30,
      hardFirst: true, weakMost: 10, distinctLeast: 25 },
  ];
  for (const c of cases) {
    test(c.name, () => {
      const stats = P.factStats(c.runs);
      const chosen = new Set(c.tables);
      const counts = new Map();
      const weakSet = new Set(c.weak || []);
      let weakMost = 0;
      let distinctLeast = Infinity;
      for (let seed = 1; seed <= 1000; ++seed) {
        // Every third first ask missed, so that repeats come.
        const { asked } = answerSet({ tables: c.tables, questions: c.questions, stats,
                                      hardFirst: c.hardFirst, now: at(14), seed },
                                    (ask, i) => ({ correct: i % 3 !== 1, ms: 1000 }));
        const first = asked.filter((a) => !a.repeat);
        assert.equal(first.length, c.questions, `seed ${seed}: first asks`);
        for (const { left, right: r } of asked) {
          assert.ok(chosen.has(left) || chosen.has(r), `${left} x ${r} is outside the tables`);
        }
        const perSet = new Map();
        for (const { left, right: r } of first) {
          perSet.set(key(left, r), (perSet.get(key(left, r)) || 0) + 1);
          counts.set(key(left, r), (counts.get(key(left, r)) || 0) + 1);
        }
        const cap = Math.max(2, Math.ceil(c.questions / P.candidateFacts(c.tables).length));
        for (const [name, times] of perSet) {
          assert.ok(times <= cap, `seed ${seed}: ${name} ${times} times`);
        }
        weakMost = Math.max(weakMost, first.filter((a) => weakSet.has(key(a.left, a.right)))
          .length);
        distinctLeast = Math.min(distinctLeast, perSet.size);
      }
      if (c.weakMost !== undefined) assert.ok(weakMost <= c.weakMost, `weak ${weakMost}`);
      assert.ok(distinctLeast >= c.distinctLeast, `${distinctLeast} facts in a set`);
      if (c.weak) {
        const [missed1, missed2, slow] = c.weak.map((name) => counts.get(name) || 0);
        assert.ok(slow * 3 >= missed1 && slow * 3 >= missed2,
                  `slow ${slow}, missed ${missed1} and ${missed2}`);
      }
    });
  }

  test("with more weak facts than a third, the heavier come more often", () => {
    // Every fact of x7 slow; 7 x 8 missed three times.
    const runs = [run([...Array.from({ length: 11 }, (_, i) => right(7, i, 5000)),
                       miss(7, 8), miss(7, 8), miss(7, 8)], 0, "Ala", 13)];
    const stats = P.factStats(runs);
    const counts = new Map();
    for (let seed = 1; seed <= 300; ++seed) {
      const { asked } = answerSet({ tables: [2, 7], questions: 10, stats, now: at(14), seed });
      for (const a of asked) {
        counts.set(key(a.left, a.right), (counts.get(key(a.left, a.right)) || 0) + 1);
      }
    }
    assert.ok(counts.get(key(7, 8)) > 2 * counts.get(key(7, 5)),
              `7 x 8 ${counts.get(key(7, 8))}, 7 x 5 ${counts.get(key(7, 5))}`);
  });

  test("a fixed seed and clock give the same set; another seed another one", () => {
    const options = { tables: [3, 4], questions: 20, runs: TWO_MISSED_ONE_SLOW, now: at(14) };
    const first = answerSet({ ...options, seed: 5 }).asked;
    assert.deepEqual(answerSet({ ...options, seed: 5 }).asked, first);
    assert.notDeepEqual(answerSet({ ...options, seed: 6 }).asked, first);
  });

  test("no table left is refused", () => {
    for (const tables of [[], [0], [11, 2.5, "3"]]) {
      assert.throws(() => P.chosenTables(tables), RangeError, JSON.stringify(tables));
    }
    assert.deepEqual(P.chosenTables([9, 0, 3, 9, 12]), [3, 9]);
    assert.equal(P.candidateFacts([7]).length, 11);
    assert.equal(P.candidateFacts([2, 7]).length, 21);
  });
});

describe("the forms of a question", () => {
  test("mixed forms: each fits its pair, every form comes, no pair outside the tables", () => {
    const cases = [
      { forms: ["quotient"], tables: [7] },
      { forms: ["factor"], tables: [7] },
      { forms: ["product", "quotient", "factor"], tables: [2, 7] },
      { forms: ["quotient", "factor"], tables: [1] },
    ];
    for (const c of cases) {
      const seen = new Set();
      for (let seed = 1; seed <= 200; ++seed) {
        const { asked } = answerSet({ tables: c.tables, questions: 20, forms: c.forms, runs: [],
                                      now: at(14), seed },
                                    (ask, i) => ({ correct: i % 4 !== 0, ms: 1000 }));
        for (const a of asked) {
          assert.ok(c.forms.includes(a.form), `${a.form} asked`);
          assert.ok(c.tables.includes(a.left) || c.tables.includes(a.right), `${a.left} x ${a.right}`);
          // No quotient by 0, no 0 x ? = 0.
          if (a.form === "quotient") assert.notEqual(a.right, 0, JSON.stringify(a));
          if (a.form === "factor") assert.notEqual(a.left, 0, JSON.stringify(a));
          assert.ok(P.formFits(a.left, a.right, a.form));
          seen.add(a.form);
        }
        // A repeat asks its pair in the same form.
        for (const r of asked.filter((a) => a.repeat)) {
          assert.ok(asked.some((a) => !a.repeat && a.left === r.left && a.right === r.right &&
                                      a.form === r.form), JSON.stringify(r));
        }
      }
      assert.deepEqual([...seen].sort(), [...c.forms].sort());
    }
    assert.throws(() => P.candidateFacts([7], []), RangeError);
    // Every fact of a table has an order that fits each form (0 x 1 as
    // 0 : 1 and 1 x ? = 0).
    assert.equal(P.candidateFacts([1], ["product", "quotient", "factor"]).length, 3 * 11);
  });

  test("each form's facts keep their own history and level", () => {
    // 56 : 8 missed, 7 x 8 right and fast on two days, 7 x ? = 56 slow.
    const runs = [
      run([right(7, 8), [7, 8, 1, 0, 4000, 1], [7, 8, 1, 1, 5000, 2]], 0, "Ala", 12),
      run([right(8, 7)], 0, "Ala", 13),
    ];
    const stats = P.factStats(runs);
    const today = P.dayNumber(at(14));
    const [product, quotient, factor] = P.FORMS.map((form) => stats.fact(7, 8, today, form));
    assert.deepEqual([product.known, product.misses, product.level], [true, 0, 2]);
    assert.deepEqual([quotient.known, quotient.misses, quotient.due], [false, 1, true]);
    assert.deepEqual([factor.known, factor.misses, factor.medianMs], [false, 0, 5000]);
    assert.deepEqual(stats.practised("product"), { facts: 1, known: 1 });
    assert.deepEqual(stats.practised("quotient"), { facts: 1, known: 0 });
    // With every form, the weak ones are the quotient (missed) and the
    // missing factor (slow): both in each set of 10, the product not weak.
    for (let seed = 1; seed <= 50; ++seed) {
      const { asked } = answerSet({ tables: [7], questions: 10, stats, now: at(14), seed,
                                    forms: ["product", "quotient", "factor"] });
      const of = (form) => asked.filter((a) => a.form === form && P.factIndex(a.left, a.right) ===
                                                 P.factIndex(7, 8)).length;
      assert.ok(of("quotient") >= 1 && of("factor") >= 1, `seed ${seed}`);
    }
  });

  test("the names of facts that became umiem, in their forms", () => {
    const cases = [[7, 8, "product", "7 x 8"], [7, 8, "quotient", "56 : 8"],
                   [0, 8, "quotient", "0 : 8"], [7, 8, "factor", "7 x ? = 56"],
                   [0, 8, "factor", "8 x ? = 0"], [5, 5, "factor", "5 x ? = 25"]];
    for (const [l, r, form, text] of cases) assert.equal(P.factText(P.factIndex(l, r, form)), text);
    assert.equal(P.choiceKey({ tables: [7], questions: 10, forms: ["quotient", "product"] }),
                 "7;10;product,quotient");
    assert.equal(P.choiceKey({ tables: [7], questions: 10, forms: ["product"] }), "7;10");
  });
});

describe("the curriculum's ranges", () => {
  test("do 50: only the facts of the tables whose product is at most 50", () => {
    const cases = [
      [P.TABLES, 50, 54], // 65 facts, 11 of them over 50 (6 x 9 to 10 x 10)
      [[7], 50, 8], // 7 x 0 .. 7 x 7
      [[10], 50, 6],
      [[1], 50, 11],
      [[7], null, 11],
    ];
    for (const [tables, upTo, facts] of cases) {
      assert.equal(P.candidateFacts(tables, ["product"], upTo).length, facts, `${tables} ${upTo}`);
    }
    for (let seed = 1; seed <= 100; ++seed) {
      const { asked } = answerSet({ tables: P.TABLES, questions: 30, upTo: 50, runs: [],
                                    forms: ["product", "quotient", "factor"], now: at(14), seed },
                                  (ask, i) => ({ correct: i % 5 !== 0, ms: 1000 }));
      for (const a of asked) assert.ok(a.left * a.right <= 50, `${a.left} x ${a.right}`);
    }
  });

  test("the choice as the record keeps it, read back, and the pupil's last one", () => {
    const cases = [
      [{ tables: [7], questions: 10 }, "7;10"],
      [{ tables: [5, 2, 10], questions: 20, upTo: 50 }, "2,5,10;20;;50"],
      [{ tables: [3, 4], questions: 30, forms: ["factor", "product"] }, "3,4;30;product,factor"],
      [{ tables: [9], questions: 10, forms: ["quotient"], upTo: 50 }, "9;10;quotient;50"],
    ];
    for (const [choice, key] of cases) {
      assert.equal(P.choiceKey(choice), key);
      assert.deepEqual(P.parseChoice(key), { forms: ["product"], upTo: null, ...choice,
                                            tables: [...choice.tables].sort((a, b) => a - b),
                                            ...(choice.forms ? { forms: P.chosenForms(choice.forms) }
                                                             : {}) });
    }
    for (const bad of ["", "7", "7;11", "0;10", "7;10;division", "7;10;;60", "7,7;10", null]) {
      assert.equal(P.parseChoice(bad), null, String(bad));
    }
    const runs = [run([], 0), { ...run([], 1), choice: "2,5,10;20;;50" },
                  { ...run([], 2), choice: "broken" }, run([], 3)];
    assert.deepEqual(P.lastChoice(runs), P.parseChoice("2,5,10;20;;50"));
    assert.equal(P.lastChoice([run([], 0)]), null);
  });
});

describe("the repeats of a set", () => {
  // misses: how often the pupil misses first ask `missed` (then right);
  // the rest right. Gives the questions as "k" (first ask number k) or
  // "R:k" (a repeat of first ask k), in order.
  function shape(questions, missed, misses, seed) {
    let wrong = 0;
    const labels = [];
    const { asked } = answerSet(
      { tables: [6, 7, 8], questions, runs: [], now: at(14), seed },
      (ask) => {
        const number = labels.filter((l) => !l.startsWith("R")).length + (ask.repeat ? 0 : 1);
        const of = ask.repeat ? missed : number;
        labels.push(ask.repeat ? "R:" + of : String(number));
        const correct = !(of === missed && wrong < misses);
        if (!correct) wrong += 1;
        return { correct, ms: 1000 };
      });
    assert.equal(asked.length, labels.length);
    return labels;
  }
  const cases = [
    { name: "all right: no repeat", questions: 5, missed: 0, misses: 0,
      shapes: [["1", "2", "3", "4", "5"]] },
    { name: "a miss comes back after one or two others", questions: 6, missed: 2, misses: 1,
      shapes: [["1", "2", "3", "R:2", "4", "5", "6"], ["1", "2", "3", "4", "R:2", "5", "6"]] },
    { name: "missed again: once more near the end", questions: 8, missed: 2, misses: 2,
      shapes: [["1", "2", "3", "4", "R:2", "5", "6", "7", "R:2", "8"],
               ["1", "2", "3", "R:2", "4", "5", "6", "7", "R:2", "8"]] },
    { name: "the last question missed: its repeat ends the set", questions: 3, missed: 3,
      misses: 1, shapes: [["1", "2", "3", "R:3"]] },
    { name: "missed three times: no third repeat", questions: 2, missed: 1, misses: 3,
      shapes: [["1", "2", "R:1", "R:1"]] },
  ];
  for (const c of cases) {
    test(c.name, () => {
      for (let seed = 1; seed <= 40; ++seed) {
        const got = shape(c.questions, c.missed, c.misses, seed);
        assert.ok(c.shapes.some((s) => JSON.stringify(s) === JSON.stringify(got)),
                  `seed ${seed}: ${got.join(" ")}`);
      }
    });
  }

  test("a repeat asks the same pair in the same order", () => {
    const { asked } = answerSet({ tables: [7], questions: 4, runs: [], now: at(14), seed: 9 },
                                (ask, i) => ({ correct: i !== 0, ms: 1000 }));
    const repeat = asked.find((a) => a.repeat);
    assert.deepEqual([repeat.left, repeat.right], [asked[0].left, asked[0].right]);
  });
});

describe("levels by calendar day", () => {
  // One fact, 6 x 7, answered on the days given: 'f' right and fast, 's'
  // right and slow, 'm' missed. What its level, "umiem" and due say on the
  // day after the last answer, and on `later`.
  const cases = [
    { name: "fast on day 1 only", days: [[1, "f"]], level: 1, known: false, dueOn: 2 },
    { name: "fast twice on one day", days: [[1, "ff"]], level: 1, known: false, dueOn: 2 },
    { name: "fast on day 1 and day 3: umiem", days: [[1, "f"], [3, "f"]], level: 2, known: true,
      dueOn: 5 },
    { name: "then a miss on day 5 sets it back", days: [[1, "f"], [3, "f"], [5, "m"]], level: 0,
      known: false, dueOn: "now" },
    { name: "a miss, then fast the same day and the next",
      days: [[5, "mf"], [6, "f"]], level: 2, known: true, dueOn: 8 },
    { name: "slow answers neither raise nor set back", days: [[1, "f"], [2, "s"], [3, "s"]],
      level: 1, known: false, dueOn: 2 },
    { name: "up the levels: 1, 2, 4, 8, 16 days",
      days: [[1, "f"], [2, "f"], [4, "f"], [8, "f"], [16, "f"], [32, "f"]], level: 5,
      known: true, dueOn: 48 },
    { name: "never answered", days: [], level: 0, known: false, dueOn: null },
  ];
  const letters = { f: right(6, 7, 1000), s: right(7, 6, 3000), m: miss(6, 7) };
  for (const c of cases) {
    test(c.name, () => {
      const runs = c.days.map(([day, answers], i) =>
        run([...answers].map((a) => letters[a]), i, "Ala", day));
      const stats = P.factStats(runs);
      const index = fact(6, 7);
      assert.equal(stats.level[index], c.level);
      assert.equal(stats.known(index), c.known);
      const dueDay = stats.dueDay(index);
      const due = dueDay === null ? null : dueDay < -1e6 ? "now" : dueDay - P.dayNumber(at(0));
      assert.equal(due, c.dueOn);
    });
  }

  test("a fact due on day 9 comes first with najpierw trudne, and is counted as due", () => {
    // 6 x 7: fast on day 1 and 3, missed on 5, fast on 6 and 7: due on 9.
    // 7 x 7 and 7 x 2: fast on days 1, 3 and 7 (due on 11).
    const runs = [
      run([right(6, 7), right(7, 7), right(7, 2)], 0, "Ala", 1),
      run([right(6, 7), right(7, 7), right(7, 2)], 0, "Ala", 3),
      run([miss(6, 7)], 0, "Ala", 5),
      run([right(7, 6)], 0, "Ala", 6),
      run([right(6, 7), right(7, 7), right(7, 2)], 0, "Ala", 7),
    ];
    const stats = P.factStats(runs);
    const dueOn = (day) => stats.dueCount(P.dayNumber(at(day)));
    assert.deepEqual([dueOn(8), dueOn(9), dueOn(11)], [0, 1, 3]);
    for (let seed = 1; seed <= 50; ++seed) {
      const day9 = new P.PairPicker({ tables: [7], questions: 10, stats, now: at(9), seed }).next();
      assert.equal(key(day9.left, day9.right), "6x7", `seed ${seed}`);
    }
    // Off, the due fact is one of the set like any other.
    const firsts = new Set();
    for (let seed = 1; seed <= 50; ++seed) {
      const ask = new P.PairPicker({ tables: [7], questions: 10, stats, now: at(9), seed,
                                     hardFirst: false }).next();
      firsts.add(key(ask.left, ask.right));
    }
    assert.ok(firsts.size > 3, [...firsts].join(" "));
  });

  test("the class view's files give the same levels as the device's own records", () => {
    const R = { ...ResultsModule, ...ResultsCsvModule };
    // Fast on days 1 and 3 (umiem), a miss on 5; others fast late in the
    // evening and early the next morning (two days).
    const runs = [
      run([right(6, 7), right(2, 3)], 0, "Ala", 1),
      run([right(7, 6), right(3, 2)], 0, "Ala", 3),
      run([miss(6, 7)], 0, "Ala", 5),
      { ...run([right(4, 4)]), time: new Date(2026, 11, 6, 23, 58).getTime() },
      { ...run([right(4, 4)]), time: new Date(2026, 11, 7, 0, 2).getTime() },
    ].map((r, i) => ({ ...r, id: "c" + i, program: "practice", version: "trening", range: 11,
                       asked: r.questions.length, right: 0, wrong: 0, percent: 0, grade: "",
                       interrupted: false }));
    const own = P.factStats(runs);
    const imported = P.factStats(R.mergeRuns([R.fromCsv(R.toCsv(runs))]));
    for (const [l, r, known] of [[6, 7, false], [2, 3, true], [4, 4, true]]) {
      assert.equal(own.known(fact(l, r)), known, `${l} x ${r}`);
      assert.deepEqual(imported.fact(l, r, P.dayNumber(at(9))), own.fact(l, r, P.dayNumber(at(9))),
                       `${l} x ${r}`);
    }
  });

  test("the calendar day turns at the device's midnight", () => {
    const late = new Date(2026, 11, 14, 23, 59).getTime();
    const early = new Date(2026, 11, 15, 0, 1).getTime();
    assert.equal(P.dayNumber(early) - P.dayNumber(late), 1);
    assert.equal(P.dayNumber(new Date(2026, 11, 14, 0, 0).getTime()), P.dayNumber(late));
  });
});

describe("what the history says of a fact", () => {
  const cases = [
    { name: "a right retry has no time of its own",
      questions: [right(6, 7, 1000), [6, 7, 2, 1, 500]], medianMs: 1000, misses: 1 },
    { name: "missed to the end of a run", questions: [[6, 7, 3, 0, 9000]], medianMs: null,
      misses: 3 },
    { name: "both orders are one fact", questions: [right(7, 6, 1000), right(6, 7, 2000)],
      medianMs: 1500, misses: 0 },
    { name: "pairs beyond 10 pass", questions: [right(6, 7), [6, 17, 1, 0, 100]],
      medianMs: 1200, misses: 0 },
  ];
  for (const c of cases) {
    test(c.name, () => {
      const f = P.factStats([run(c.questions)]).fact(7, 6);
      assert.equal(f.medianMs, c.medianMs);
      assert.equal(f.misses, c.misses);
      assert.deepEqual([f.left, f.right], [6, 7]);
    });
  }
});

describe("a set's summary lines", () => {
  test("what became umiem, what is due tomorrow, and the best of the choice", () => {
    // 6 x 7 fast yesterday: fast today makes it "umiem".
    const runs = [run([right(6, 7)], 0, "Ala", 13)];
    const cases = [
      { best: null, allRight: true, lines: ["Od teraz umiem: 6 x 7", /^Do powtorki jutro: \d+$/,
                                            "Najlepszy wynik w tym wyborze: 11 z 11"] },
      { best: { right: 11, asked: 11 }, allRight: false,
        lines: ["Od teraz umiem: nic nowego", /^Do powtorki jutro: \d+$/,
                "Najlepszy wynik w tym wyborze: 11 z 11"] },
    ];
    for (const c of cases) {
      const { picker } = answerSet({ tables: [6], questions: 11, runs, now: at(14), seed: 2,
                                     hardFirst: false },
                                   (ask) => ({ correct: c.allRight || key(ask.left, ask.right) !== "6x7",
                                               ms: 1000 }));
      const lines = picker.progressLines(c.best);
      assert.equal(lines.length, c.lines.length);
      c.lines.forEach((want, i) => (want instanceof RegExp ? assert.match(lines[i], want)
                                                           : assert.equal(lines[i], want)));
    }
  });

  test("the facts due tomorrow: those answered today at level 1 and those missed", () => {
    const { picker } = answerSet({ tables: [2], questions: 11, runs: [], now: at(14), seed: 4,
                                   hardFirst: false },
                                 (ask, i) => ({ correct: i !== 0, ms: 1000 }));
    // Every fact of the 2s fast today (level 1, due tomorrow), the first
    // missed (due at once) and right after the correction.
    assert.equal(picker.progressLines().at(1), "Do powtorki jutro: 11");
  });

  test("the best first tries of a choice, finished sets only", () => {
    const choice = P.choiceKey({ tables: [7, 2, 7], questions: 10 });
    assert.equal(choice, "2,7;10");
    const set = (rights, extra = {}) => ({ ...run(Array.from({ length: 10 },
      (_, i) => (i < rights ? right(2, i) : miss(2, i)))), choice, ...extra });
    const cases = [
      [[], null],
      [[set(6), set(8), set(7)], { right: 8, asked: 10 }],
      [[set(6), set(9, { interrupted: true }), set(9, { choice: "2,7;20" })],
       { right: 6, asked: 10 }],
    ];
    for (const [runs, best] of cases) assert.deepEqual(P.bestFirstTries(runs, choice), best);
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
