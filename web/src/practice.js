// The practice set's choice of pairs: what the stored runs say of each fact
// of the table (its misses, its times, whether the pupil knows it), how much
// each fact weighs in the draw, and the next pair from the chosen tables.
// Nothing here touches the page or the storage: it reads run records as
// results.js keeps them.
//
// Loaded as a plain script in the page (it sets globalThis.IloczynekPractice)
// and as a CommonJS module by the tests under node.

(function (root, factory) {
  if (typeof module === "object" && module.exports) {
    module.exports = factory();
  } else {
    root.IloczynekPractice = factory();
  }
})(globalThis, function () {
  "use strict";

  // The tables a set can be drawn from: a question has one factor from the
  // chosen ones and the other from 0..MAX_FACTOR.
  const TABLES = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10];
  const MAX_FACTOR = 10;
  const SET_SIZES = [10, 20, 30];
  // A right answer within this time is a fluent one.
  const FAST_MS = 3000;
  // A fact is known ("umiem") when its last KNOWN_STREAK answers were right
  // and fast.
  const KNOWN_STREAK = 3;

  // The weighting. Every fact starts at BASE. Each miss adds MISS and each
  // slow right answer SLOW, both fading by FADE for every later answer of
  // the same fact, so that recent misses count most. A known fact weighs
  // KNOWN_SHARE of what it would (asked rarely, but still now and then); no
  // fact weighs more than CAP, so that one fact cannot fill a set.
  const WEIGHTS = {
    BASE: 1,
    MISS: 3,
    SLOW: 0.5,
    FADE: 0.8,
    KNOWN_SHARE: 0.25,
    CAP: 10,
  };

  const SIDE = MAX_FACTOR + 1;

  // A fact is a pair without its order: 7 x 8 and 8 x 7 are one fact. Its
  // index: smaller factor * 11 + larger factor.
  function factIndex(left, right) {
    return left <= right ? left * SIDE + right : right * SIDE + left;
  }

  function isFactor(value) {
    return Number.isInteger(value) && value >= 0 && value <= MAX_FACTOR;
  }

  // The runs of one pupil (the name as the page keeps it, trimmed), oldest
  // first; none without a name.
  function pupilRuns(runs, pupil) {
    const name = String(pupil || "").trim();
    if (name === "") return [];
    return runs
      .filter((run) => run && String(run.pupil || "").trim() === name)
      .sort((a, b) => (Number(a.time) || 0) - (Number(b.time) || 0));
  }

  // --- What the history says of each fact -----------------------------------
  //
  // A question record [left, right, tries, solved, ms] holds tries answers:
  // tries - 1 misses, then a last answer, right iff solved. ms is the time
  // of all of them, so it is the time of an answer only when tries is 1. A
  // right answer after a miss follows the correction that showed the
  // product: it counts as right, but never as fast, and its time is not one
  // of the fact's times.

  class FactStats {
    constructor() {
      const n = SIDE * SIDE;
      this.answers = new Uint32Array(n);
      this.misses = new Uint32Array(n);
      this.missScore = new Float64Array(n); // faded misses
      this.slowScore = new Float64Array(n); // faded slow right answers
      this.fastStreak = new Uint32Array(n); // right and fast answers at the end
      this.lastRight = new Uint8Array(n); // the last answer was right
      this.times = new Array(n); // ms of the right first answers
    }

    // A copy that answers added later do not share.
    copy() {
      const copy = new FactStats();
      for (const name of ["answers", "misses", "missScore", "slowScore", "fastStreak",
                          "lastRight"]) {
        copy[name].set(this[name]);
      }
      for (let i = 0; i < this.times.length; ++i) {
        if (this.times[i]) copy.times[i] = this.times[i].slice();
      }
      return copy;
    }

    // One answer of the fact: right or not, and its time when known.
    add(index, correct, ms) {
      this.answers[index] += 1;
      this.missScore[index] *= WEIGHTS.FADE;
      this.slowScore[index] *= WEIGHTS.FADE;
      this.lastRight[index] = correct ? 1 : 0;
      if (!correct) {
        this.misses[index] += 1;
        this.missScore[index] += 1;
        this.fastStreak[index] = 0;
        return;
      }
      const timed = typeof ms === "number" && Number.isFinite(ms) && ms >= 0;
      if (timed) (this.times[index] || (this.times[index] = [])).push(ms);
      if (timed && ms < FAST_MS) {
        this.fastStreak[index] += 1;
      } else {
        this.fastStreak[index] = 0;
        this.slowScore[index] += 1;
      }
    }

    // One question record of a run (results.js); pairs outside 0..10 are
    // not facts of a set and are passed over.
    addQuestion(question) {
      if (!Array.isArray(question)) return;
      // Indexed, not destructured: a page's first set reads every record
      // before the code is optimised, and the interpreter's iterators are
      // slow.
      const left = question[0];
      const right = question[1];
      const tries = question[2];
      const solved = question[3];
      const ms = question[4];
      if (!isFactor(left) || !isFactor(right)) return;
      const count = Number.isInteger(tries) && tries > 0 ? tries : 1;
      const index = factIndex(left, right);
      for (let i = 1; i < count; ++i) this.add(index, false, null);
      this.add(index, solved === 1 || solved === true, count === 1 ? ms : null);
    }

    known(index) {
      return this.fastStreak[index] >= KNOWN_STREAK;
    }

    // The median time of the fact's right first answers, in ms; null when
    // it has none.
    medianMs(index) {
      const times = this.times[index];
      if (!times || times.length === 0) return null;
      const sorted = Float64Array.from(times).sort();
      const middle = sorted.length >> 1;
      return sorted.length % 2 === 1
        ? sorted[middle]
        : (sorted[middle - 1] + sorted[middle]) / 2;
    }

    weight(index) {
      const raw = WEIGHTS.BASE + WEIGHTS.MISS * this.missScore[index] +
        WEIGHTS.SLOW * this.slowScore[index];
      const share = this.known(index) ? WEIGHTS.KNOWN_SHARE : 1;
      return Math.min(raw, WEIGHTS.CAP) * share;
    }

    // What the view shows of a fact.
    fact(left, right) {
      const index = factIndex(left, right);
      return {
        left: Math.min(left, right),
        right: Math.max(left, right),
        answers: this.answers[index],
        misses: this.misses[index],
        medianMs: this.medianMs(index),
        known: this.known(index),
        weight: this.weight(index),
      };
    }

    // The facts answered at least once, and how many of them are known.
    practised() {
      let facts = 0;
      let known = 0;
      for (let index = 0; index < this.answers.length; ++index) {
        if (this.answers[index] === 0) continue;
        facts += 1;
        if (this.known(index)) known += 1;
      }
      return { facts, known };
    }
  }

  // The facts as the runs leave them, the runs oldest first.
  function factStats(runs) {
    const stats = new FactStats();
    for (let r = 0; r < runs.length; ++r) {
      const run = runs[r];
      if (!run || !Array.isArray(run.questions)) continue;
      const questions = run.questions;
      for (let q = 0; q < questions.length; ++q) stats.addQuestion(questions[q]);
    }
    return stats;
  }

  // --- The draw --------------------------------------------------------------

  // A small seedable generator (mulberry32): numbers in [0, 1).
  function generator(seed) {
    let state = seed >>> 0;
    return function next() {
      state = (state + 0x6d2b79f5) >>> 0;
      let t = state;
      t = Math.imul(t ^ (t >>> 15), t | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  }

  // The chosen tables as the set uses them: whole numbers 1..10, each once,
  // in order. Throws when none is left.
  function chosenTables(tables) {
    const chosen = [...new Set(tables)].filter((t) => TABLES.includes(t)).sort((a, b) => a - b);
    if (chosen.length === 0) throw new RangeError("no table chosen (1..10)");
    return chosen;
  }

  // Every ordered pair with a factor from the tables and the other from
  // 0..10, each once: [left, right].
  function candidatePairs(tables) {
    const chosen = new Set(chosenTables(tables));
    const pairs = [];
    for (let left = 0; left <= MAX_FACTOR; ++left) {
      for (let right = 0; right <= MAX_FACTOR; ++right) {
        if (chosen.has(left) || chosen.has(right)) pairs.push([left, right]);
      }
    }
    return pairs;
  }

  // The next pairs of a set. tables: the chosen tables; runs: the pupil's
  // runs, oldest first (pupilRuns), or stats: factStats of them made
  // before (when the form opened), which the set then does not change;
  // hardFirst: weigh the facts by the history, else draw evenly; seed: the
  // generator's seed.
  //
  // next() gives { left, right }; the fact just given (in either order)
  // does not come right after itself. record({ left, right, correct, ms })
  // adds an answer of this set to the history the weights come from; a
  // right answer to a pair just missed is the retry after the correction,
  // and its time does not count.
  class PairPicker {
    constructor({ tables, runs = [], stats = null, hardFirst = true, seed = Date.now() }) {
      this.pairs = candidatePairs(tables);
      this.facts = this.pairs.map(([left, right]) => factIndex(left, right));
      this.hardFirst = Boolean(hardFirst);
      if (!this.hardFirst) this.stats = new FactStats();
      else this.stats = stats ? stats.copy() : factStats(runs);
      this.random = generator(seed);
      this.last = -1; // the fact just given
      this.missed = -1; // the fact of the last answer recorded, if missed
      this.weights = new Float64Array(this.pairs.length);
      this.reweigh();
    }

    reweigh() {
      for (let i = 0; i < this.pairs.length; ++i) {
        const [left, right] = this.pairs[i];
        this.weights[i] = this.hardFirst ? this.stats.weight(factIndex(left, right)) : 1;
      }
    }

    next() {
      // Every chosen table has eleven facts, so another fact is always there.
      const skip = this.last;
      let total = 0;
      for (let i = 0; i < this.weights.length; ++i) {
        if (this.facts[i] !== skip) total += this.weights[i];
      }
      let point = this.random() * total;
      let chosen = -1;
      for (let i = 0; i < this.weights.length; ++i) {
        if (this.facts[i] === skip) continue;
        chosen = i;
        point -= this.weights[i];
        if (point < 0) break;
      }
      this.last = this.facts[chosen];
      const [left, right] = this.pairs[chosen];
      return { left, right };
    }

    record({ left, right, correct, ms }) {
      if (!this.hardFirst || !isFactor(left) || !isFactor(right)) return;
      const index = factIndex(left, right);
      this.stats.add(index, Boolean(correct), index === this.missed ? null : ms);
      this.missed = correct ? -1 : index;
      this.reweigh();
    }
  }

  return {
    TABLES,
    MAX_FACTOR,
    SET_SIZES,
    FAST_MS,
    KNOWN_STREAK,
    WEIGHTS,
    factIndex,
    pupilRuns,
    factStats,
    generator,
    chosenTables,
    candidatePairs,
    PairPicker,
  };
});
