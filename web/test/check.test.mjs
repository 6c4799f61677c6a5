// The check's questions (web/src/check.js): what a check is made of, over
// many seeds.

import assert from "node:assert/strict";
import { describe, test } from "node:test";

import * as Practice from "../src/practice.js";
import * as Check from "../src/check.js";

describe("a check's questions", () => {
  const cases = [
    // [questions, most per table, least of each of 6, 7, 8 and 9]
    [25, 4, 3],
    [10, 2, 1],
  ];
  for (const [questions, most, least] of cases) {
    test(`1,000 seeded checks of ${questions}: tables 2-10, each at most ${most} times, ` +
         `6-9 at least ${least} times each, no fact twice, products only`, () => {
      const seen = new Map();
      for (let seed = 1; seed <= 1000; ++seed) {
        const picker = new Check.CheckPicker({ questions, seed });
        const asks = [];
        for (let ask; (ask = picker.next()) !== null;) asks.push(ask);
        assert.equal(asks.length, questions, `seed ${seed}`);
        const perTable = new Map();
        const facts = new Set();
        for (const { left, right, repeat, form } of asks) {
          assert.equal(repeat, false);
          assert.equal(form, "product");
          assert.ok(Check.TABLES.includes(left), `seed ${seed}: ${left} x ${right}`);
          assert.ok(right >= 2 && right <= 10, `seed ${seed}: ${left} x ${right}`);
          perTable.set(left, (perTable.get(left) || 0) + 1);
          facts.add(Practice.factIndex(left, right));
          const key = left + "x" + right;
          seen.set(key, (seen.get(key) || 0) + 1);
        }
        assert.equal(facts.size, questions, `seed ${seed}: a fact twice`);
        for (const [table, count] of perTable) assert.ok(count <= most, `seed ${seed}: ${table}`);
        for (const table of Check.HARD) {
          assert.ok((perTable.get(table) || 0) >= least, `seed ${seed}: ${table}`);
        }
      }
      // The draw reaches across the tables: every table asked with many factors.
      for (const table of Check.TABLES) {
        const factors = [...seen.keys()].filter((k) => k.startsWith(table + "x"));
        assert.ok(factors.length >= 5, `${table}: ${factors}`);
      }
    });
  }

  test("the same seed gives the same check, another seed another", () => {
    const draw = (seed) => new Check.CheckPicker({ seed }).plan.map(String).join(" ");
    assert.equal(draw(7), draw(7));
    assert.notEqual(draw(7), draw(8));
  });
});
