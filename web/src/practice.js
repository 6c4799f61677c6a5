// The practice set's choice of pairs: what the stored runs say of each fact
// of the table (its misses, its times, whether the pupil knows it), how much
// each fact weighs in the draw, and the next pair from the chosen tables.
// Nothing here touches the page or the storage: it reads run records as
// results.js keeps them.

import { BASIC_RANGE } from "./results.js";

// The tables a set can be drawn from: a question has one factor from the
// chosen ones and the other from 0..MAX_FACTOR.
const MAX_FACTOR = BASIC_RANGE - 1;
const TABLES = Array.from({ length: MAX_FACTOR }, (_, i) => i + 1);
const SET_SIZES = [10, 20, 30];
// The limit of the products that "do 50" sets (grade 2's range).
const UP_TO = 50;
// A right answer within this time is a fluent one.
const FAST_MS = 3000;
// A fact comes back after these many days at its level (level 0: a fact
// missed since it was last raised, back at once); a right and fast first
// answer on a day the fact was not yet raised takes it one level up, a
// miss takes it back to 0.
const INTERVALS = [0, 1, 2, 4, 8, 16];
const TOP_LEVEL = INTERVALS.length - 1;
// A fact is known ("umiem") from this level on: right and fast on two
// different days, and not missed since.
const KNOWN_LEVEL = 2;

// The draw's weights. With "najpierw trudne" at most WEAK_SHARE of a set's
// first asks are weak facts (missed, slow or due again), shared among
// them by weight: a missed one weighs 1 + its faded misses (fading by FADE
// for every later answer of the fact), at most MISS_CAP; a slow or due
// one WEAK_BASE, so that a slow fact comes at least a third as often as a
// missed one. The rest of the set comes from the other facts, known ones
// at KNOWN_SHARE of the weight of the others. No fact comes more than
// SET_CAP times among a set's first asks (more only where the chosen
// facts are too few to fill the set).
const WEIGHTS = {
  WEAK_SHARE: 1 / 3,
  WEAK_BASE: 1,
  MISS_CAP: 3,
  FADE: 0.8,
  KNOWN_SHARE: 0.5,
  SET_CAP: 2,
};
// A missed first ask comes back after REPEAT_GAP[0] to REPEAT_GAP[1]
// other questions; missed again, once more near the set's end.
const REPEAT_GAP = [1, 2];

const SIDE = MAX_FACTOR + 1;
const FACTS = SIDE * SIDE;
const DAY_MS = 86400000;

// The forms a question asks a fact in, by their codes in a question
// record (results.js): the product ("7 x 8 = "), the quotient
// ("56 : 8 = ") and the missing factor ("7 x ? = 56"). Each form's facts
// have their own history.
const FORMS = ["product", "quotient", "factor"];

// A fact is a pair without its order: 7 x 8 and 8 x 7 are one fact. Its
// index: smaller factor * 11 + larger factor, plus 121 times the form's
// code (form: a name of FORMS).
function factIndex(left, right, form = "product") {
  const code = Math.max(0, FORMS.indexOf(form));
  return code * FACTS + (left <= right ? left * SIDE + right : right * SIDE + left);
}

// [smaller factor, larger factor, form] of an index.
function factOf(index) {
  const fact = index % FACTS;
  return [Math.floor(fact / SIDE), fact % SIDE, FORMS[Math.floor(index / FACTS)]];
}

// Whether a form asks the pair with one answer: no quotient by 0, no
// missing factor beside a 0 (0 x ? = 0).
function formFits(left, right, form) {
  if (form === "quotient") return right !== 0;
  if (form === "factor") return left !== 0;
  return true;
}

// A fact as the set's summary names it: "7 x 8", "56 : 8", "7 x ? = 56".
function factText(index) {
  const [small, large, form] = factOf(index);
  if (form === "quotient") {
    const divisor = large === 0 ? small : large;
    return small * large + " : " + divisor;
  }
  if (form === "factor") {
    const known = small === 0 ? large : small;
    return known + " x ? = " + small * large;
  }
  return small + " x " + large;
}

function isFactor(value) {
  return Number.isInteger(value) && value >= 0 && value <= MAX_FACTOR;
}

// The calendar day (the device's own) of a time in ms, as a whole number
// of days: consecutive days differ by 1.
function dayNumber(time) {
  const d = new Date(time);
  return Math.round(Date.UTC(d.getFullYear(), d.getMonth(), d.getDate()) / DAY_MS);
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

// Each pupil's runs, oldest first, with what they say of each fact
// (factStats), in the order of the names: [{ pupil, runs, stats }]. One
// pass over the runs, for a class's files.
function eachPupil(runs, collator = new Intl.Collator("pl")) {
  const own = new Map();
  for (const run of runs) {
    const list = own.get(run.pupil);
    if (list) list.push(run);
    else own.set(run.pupil, [run]);
  }
  return [...own.keys()].sort(collator.compare).map((pupil) => {
    const list = own.get(pupil).sort((a, b) => a.time - b.time);
    return { pupil, runs: list, stats: factStats(list) };
  });
}

// --- What the history says of each fact -----------------------------------
//
// A question record [left, right, tries, solved, ms] holds tries answers:
// tries - 1 misses, then a last answer, right iff solved. ms is the time
// of all of them, so it is the time of an answer only when tries is 1. A
// right answer after a miss follows the correction that showed the
// product: it counts as right, but never as fast, and its time is not one
// of the fact's times. Every answer of a run is on the calendar day the
// run started.

const NEVER = -1e9;

class FactStats {
  constructor() {
    const n = FACTS * FORMS.length;
    this.answers = new Uint32Array(n);
    this.misses = new Uint32Array(n);
    this.missScore = new Float64Array(n); // faded misses
    this.level = new Uint8Array(n);
    this.raised = new Float64Array(n).fill(NEVER); // day of the last raise
    this.missedSince = new Uint8Array(n); // missed since the last raise
    this.slow = new Uint8Array(n); // the last right first answer was slow
    this.times = new Array(n); // ms of the right first answers
  }

  // A copy that answers added later do not share.
  copy() {
    const copy = new FactStats();
    for (const name of ["answers", "misses", "missScore", "level", "raised", "missedSince",
                        "slow"]) {
      copy[name].set(this[name]);
    }
    for (let i = 0; i < this.times.length; ++i) {
      if (this.times[i]) copy.times[i] = this.times[i].slice();
    }
    return copy;
  }

  // One answer of the fact on calendar day `day`: right or not, and its
  // time when it is a first answer (null for a retry after a miss).
  add(index, correct, ms, day) {
    this.answers[index] += 1;
    this.missScore[index] *= WEIGHTS.FADE;
    if (!correct) {
      this.misses[index] += 1;
      this.missScore[index] += 1;
      this.level[index] = 0;
      this.raised[index] = NEVER;
      this.missedSince[index] = 1;
      return;
    }
    const timed = typeof ms === "number" && Number.isFinite(ms) && ms >= 0;
    if (!timed) return;
    (this.times[index] || (this.times[index] = [])).push(ms);
    const fast = ms < FAST_MS;
    this.slow[index] = fast ? 0 : 1;
    if (fast && day !== this.raised[index]) {
      this.level[index] = Math.min(TOP_LEVEL, this.level[index] + 1);
      this.raised[index] = day;
      this.missedSince[index] = 0;
    }
  }

  // One question record of a run (results.js) on calendar day `day`, in
  // its form; pairs outside 0..10 are not facts of a set and are passed
  // over.
  addQuestion(question, day) {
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
    const index = factIndex(left, right, FORMS[question[5]] || "product");
    for (let i = 1; i < count; ++i) this.add(index, false, null, day);
    this.add(index, solved === 1 || solved === true, count === 1 ? ms : null, day);
  }

  known(index) {
    return this.level[index] >= KNOWN_LEVEL;
  }

  // The day the fact is due again: null for a fact never raised and never
  // missed (new, or only slow so far).
  dueDay(index) {
    if (this.missedSince[index]) return NEVER;
    if (this.level[index] === 0) return null;
    return this.raised[index] + INTERVALS[this.level[index]];
  }

  due(index, today) {
    const day = this.dueDay(index);
    return day !== null && day <= today;
  }

  // Missed, slow or due again on `today`: what "najpierw trudne" asks
  // first.
  weak(index, today) {
    if (this.answers[index] === 0) return false;
    return this.missedSince[index] === 1 || this.slow[index] === 1 || this.due(index, today);
  }

  // The fact's weight among the weak ones.
  weakWeight(index) {
    if (!this.missedSince[index]) return WEIGHTS.WEAK_BASE;
    return Math.min(WEIGHTS.MISS_CAP, WEIGHTS.WEAK_BASE + this.missScore[index]);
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

  // What the view shows of a fact in a form; today: the calendar day
  // (dayNumber) that "due" is of, when given.
  fact(left, right, today = null, form = "product") {
    const index = factIndex(left, right, form);
    return {
      left: Math.min(left, right),
      right: Math.max(left, right),
      answers: this.answers[index],
      misses: this.misses[index],
      medianMs: this.medianMs(index),
      known: this.known(index),
      level: this.level[index],
      due: today === null ? null : this.due(index, today),
    };
  }

  // The facts of a form answered at least once, and how many of them are
  // known.
  practised(form = "product") {
    let facts = 0;
    let known = 0;
    const from = Math.max(0, FORMS.indexOf(form)) * FACTS;
    for (let index = from; index < from + FACTS; ++index) {
      if (this.answers[index] === 0) continue;
      facts += 1;
      if (this.known(index)) known += 1;
    }
    return { facts, known };
  }

  // How many facts are due on `day` (missed ones among them), in every
  // form.
  dueCount(day) {
    let count = 0;
    for (let index = 0; index < this.answers.length; ++index) {
      if (this.answers[index] > 0 && this.due(index, day)) count += 1;
    }
    return count;
  }
}

// The facts as the runs leave them, the runs oldest first.
function factStats(runs) {
  const stats = new FactStats();
  for (let r = 0; r < runs.length; ++r) {
    const run = runs[r];
    if (!run || !Array.isArray(run.questions)) continue;
    const day = dayNumber(Number(run.time) || 0);
    const questions = run.questions;
    for (let q = 0; q < questions.length; ++q) stats.addQuestion(questions[q], day);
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
// 0..10, each once: [left, right]; with upTo, only those whose product is
// at most upTo ("do 50").
function candidatePairs(tables, upTo = null) {
  const chosen = new Set(chosenTables(tables));
  const pairs = [];
  for (let left = 0; left <= MAX_FACTOR; ++left) {
    for (let right = 0; right <= MAX_FACTOR; ++right) {
      if ((chosen.has(left) || chosen.has(right)) && (upTo === null || left * right <= upTo)) {
        pairs.push([left, right]);
      }
    }
  }
  return pairs;
}

// The facts of the tables in the forms (factIndex), each once, in order:
// in a form other than the product, not 0 x 0 (no order of it fits).
function candidateFacts(tables, forms = ["product"], upTo = null) {
  const chosen = chosenForms(forms);
  const facts = [...new Set(candidatePairs(tables, upTo).map(([l, r]) => factIndex(l, r)))]
    .sort((a, b) => a - b);
  const all = [];
  for (const form of chosen) {
    for (const fact of facts) {
      if (form === "product" || fact !== 0) all.push(FORMS.indexOf(form) * FACTS + fact);
    }
  }
  return all;
}

// The chosen forms, each once, in FORMS's order. Throws when none is left.
function chosenForms(forms) {
  const chosen = FORMS.filter((form) => forms.includes(form));
  if (chosen.length === 0) throw new RangeError("no form chosen (" + FORMS.join(", ") + ")");
  return chosen;
}

// `count` picks from `facts` by `weight`, none more than `cap` times
// (uses: how often each was picked already, updated): every fact is
// picked once before any twice, and so on.
function drawRounds(facts, weight, count, cap, uses, random) {
  const picked = [];
  for (let round = 0; round < cap && picked.length < count; ++round) {
    const left = facts.filter((f) => (uses.get(f) || 0) === round);
    while (left.length > 0 && picked.length < count) {
      let total = 0;
      for (const f of left) total += weight(f);
      let point = random() * total;
      let chosen = left.length - 1;
      for (let i = 0; i < left.length; ++i) {
        point -= weight(left[i]);
        if (point < 0) {
          chosen = i;
          break;
        }
      }
      const fact = left.splice(chosen, 1)[0];
      uses.set(fact, (uses.get(fact) || 0) + 1);
      picked.push(fact);
    }
  }
  return picked;
}

// The first asks of a set of `questions` from `facts` (factIndex), in the
// order asked, with the history `stats` on calendar day `today`:
// { facts: [...], weak: count of weak facts among them }. hardFirst: a
// weak share of missed, slow and due facts, the due ones first; else every
// fact alike often.
function planSet({ facts, stats, today, questions, hardFirst, random }) {
  const cap = Math.max(WEIGHTS.SET_CAP, Math.ceil(questions / facts.length));
  const uses = new Map();
  const weakFacts = hardFirst ? facts.filter((f) => stats.weak(f, today)) : [];
  const otherFacts = facts.filter((f) => !weakFacts.includes(f));
  const weakSlots = Math.min(Math.round(questions * WEIGHTS.WEAK_SHARE),
                             weakFacts.length * cap);
  const weak = drawRounds(weakFacts, (f) => stats.weakWeight(f), weakSlots, cap, uses, random);
  const otherWeight = (f) => (hardFirst && stats.known(f) ? WEIGHTS.KNOWN_SHARE : 1);
  let others = drawRounds(otherFacts, otherWeight, questions - weak.length, cap, uses, random);
  // Too few other facts: the weak ones fill the set, then any fact.
  if (weak.length + others.length < questions) {
    others = others.concat(drawRounds(weakFacts, () => 1,
                                      questions - weak.length - others.length, cap, uses,
                                      random));
  }
  while (weak.length + others.length < questions) {
    others.push(facts[Math.floor(random() * facts.length)]);
  }
  const order = weak.concat(others);
  for (let i = order.length - 1; i > 0; --i) {
    const j = Math.floor(random() * (i + 1));
    [order[i], order[j]] = [order[j], order[i]];
  }
  // The due facts first (once each), the longest overdue first.
  if (hardFirst) {
    const dueDay = (f) => (stats.due(f, today) && !stats.missedSince[f] ? stats.dueDay(f)
                                                                         : Infinity);
    const leading = [...new Set(order)].filter((f) => dueDay(f) < Infinity)
      .sort((a, b) => dueDay(a) - dueDay(b));
    for (const f of leading) order.splice(order.indexOf(f), 1);
    order.unshift(...leading);
  }
  // No fact right after itself where another order avoids it.
  for (let i = 1; i < order.length; ++i) {
    if (order[i] !== order[i - 1]) continue;
    const j = order.findIndex((f, k) => k > i && f !== order[i] &&
                                        (k + 1 >= order.length || order[k + 1] !== order[i]) &&
                                        order[k - 1] !== order[i]);
    if (j > 0) [order[i], order[j]] = [order[j], order[i]];
  }
  return { facts: order, weak: weak.length };
}

// What a set was chosen from, as its record keeps it ("7;10": the tables,
// then the size; then the forms unless only the product,
// "7;10;product,quotient", and the limit of the products, "7;10;;50"): the
// sets whose best result a summary gives, and the choice the form offers
// a pupil again.
function choiceKey({ tables, questions, forms = ["product"], upTo = null }) {
  const chosen = chosenForms(forms);
  const kinds = chosen.length === 1 && chosen[0] === "product" ? "" : chosen.join(",");
  return chosenTables(tables).join(",") + ";" + questions +
    (kinds || upTo ? ";" + kinds : "") + (upTo ? ";" + upTo : "");
}

// A choice read back from its key: { tables, questions, forms, upTo }, or
// null for a key that names none.
function parseChoice(key) {
  const [tables, questions, kinds = "", upTo = ""] = String(key || "").split(";");
  const choice = {
    tables: tables ? tables.split(",").map(Number) : [],
    questions: Number(questions),
    forms: kinds ? kinds.split(",") : ["product"],
    upTo: upTo ? Number(upTo) : null,
  };
  try {
    return choiceKey(choice) === key && SET_SIZES.includes(choice.questions) &&
      (choice.upTo === null || choice.upTo === UP_TO) ? choice : null;
  } catch (e) {
    return null;
  }
}

// The choice of the pupil's last practice set (runs oldest first), for
// the form to offer again; null when there is none.
function lastChoice(runs) {
  for (let i = runs.length - 1; i >= 0; --i) {
    const choice = runs[i] && runs[i].choice ? parseChoice(runs[i].choice) : null;
    if (choice) return choice;
  }
  return null;
}

// The most first tries right in one set of the choice: { right, asked },
// or null when the runs hold no finished set of it.
function bestFirstTries(runs, choice) {
  let best = null;
  for (const run of runs) {
    if (!run || run.choice !== choice || run.interrupted || !Array.isArray(run.questions)) {
      continue;
    }
    const right = run.questions.filter((q) => Array.isArray(q) && q[2] === 1 && q[3] === 1)
      .length;
    if (!best || right > best.right) best = { right, asked: run.questions.length };
  }
  return best;
}

// A practice set: its first asks planned when it starts, and the repeats
// of missed ones. tables: the chosen tables; questions: the set's first
// asks; runs: the pupil's runs, oldest first (pupilRuns), or stats:
// factStats of them made before (when the form opened), which the set
// then does not change; hardFirst: weak facts first (else evenly); forms:
// the forms asked (FORMS), mixed; upTo: the largest product asked (null:
// any); now: the clock (ms) for the calendar
// day; seed: the generator's seed.
//
// next() gives { left, right, repeat, form } or null once the set is over.
// record({ left, right, correct, ms }) takes the answer to the question
// given last: a missed first ask comes back after one or two other
// questions, missed again once more near the end.
class PairPicker {
  constructor({ tables, questions = SET_SIZES[0], runs = [], stats = null, hardFirst = true,
                forms = ["product"], upTo = null, now = Date.now(), seed = Date.now() }) {
    this.tables = chosenTables(tables);
    this.questions = Math.max(1, Math.floor(questions));
    this.hardFirst = Boolean(hardFirst);
    this.today = dayNumber(now);
    this.before = stats || factStats(runs);
    this.stats = this.before.copy();
    this.random = generator(seed);
    this.facts = candidateFacts(this.tables, forms, upTo);
    const plan = planSet({ facts: this.facts, stats: this.before, today: this.today,
                           questions: this.questions, hardFirst: this.hardFirst,
                           random: this.random });
    this.plan = plan.facts.map((f) => this.order(f));  // [left, right, form]
    this.weakAsks = plan.weak;
    this.asks = []; // every question given, in order
    this.recorded = 0; // of them, answers recorded
    this.firstAsked = 0; // first asks given
    this.repeats = []; // { left, right, round, after: first asks before it comes }
  }

  // A fact's pair in one of its orders that fit its form, chosen at
  // random: [left, right, form].
  order(fact) {
    const [small, large, form] = factOf(fact);
    const orders = [[small, large], [large, small]].filter(([l, r]) => formFits(l, r, form));
    const [left, right] = orders[this.random() < 0.5 ? 0 : orders.length - 1];
    return [left, right, form];
  }

  next() {
    const last = this.asks[this.asks.length - 1];
    const lastFact = last ? factIndex(last.left, last.right) : -1;
    const factOfAsk = (a) => factIndex(a.left, a.right);
    let ask = null;
    const ready = this.repeats.findIndex((r) => r.after <= this.firstAsked &&
                                                factOfAsk(r) !== lastFact);
    if (ready >= 0) {
      const [repeat] = this.repeats.splice(ready, 1);
      ask = { ...repeat, repeat: true };
    } else if (this.firstAsked < this.questions) {
      let at = this.firstAsked;
      const [l, r] = this.plan[at];
      if (factIndex(l, r) === lastFact) {
        const other = this.plan.findIndex((p, k) => k > at && factIndex(p[0], p[1]) !== lastFact);
        if (other > 0) {
          [this.plan[at], this.plan[other]] = [this.plan[other], this.plan[at]];
        }
      }
      const [left, right, form] = this.plan[at];
      at += 1;
      this.firstAsked = at;
      ask = { left, right, form, repeat: false, round: 0 };
    } else if (this.repeats.length > 0) {
      ask = { ...this.repeats.shift(), repeat: true };
    }
    if (!ask) return null;
    delete ask.after;
    this.asks.push(ask);
    return { left: ask.left, right: ask.right, repeat: ask.repeat, form: ask.form };
  }

  record({ left, right, correct, ms }) {
    const ask = this.asks[this.recorded];
    this.recorded += 1;
    if (ask) ask.correct = Boolean(correct);
    if (!isFactor(left) || !isFactor(right)) return;
    const repeat = ask ? ask.repeat : false;
    const form = ask ? ask.form : "product";
    this.stats.add(factIndex(left, right, form), Boolean(correct), repeat ? null : ms,
                   this.today);
    if (correct || !ask || ask.round >= 2) return;
    const gap = REPEAT_GAP[0] +
      Math.floor(this.random() * (REPEAT_GAP[1] - REPEAT_GAP[0] + 1));
    const after = ask.round === 0
      ? this.firstAsked + gap
      : Math.max(this.firstAsked + REPEAT_GAP[1], this.questions - 1);
    this.repeats.push({ left, right, form, round: ask.round + 1, after });
  }

  // The facts that became known in this set, as "7 x 8" (factText).
  newlyKnown() {
    return this.facts.filter((f) => this.stats.known(f) && !this.before.known(f))
      .map(factText);
  }

  // The set's summary lines after the first tries (plain ASCII, as the
  // program types them): what became "umiem", how many facts are due
  // tomorrow, and the best first tries of the same choice (best: the
  // best before this set, { right, asked } or null).
  progressLines(best = null) {
    const known = this.newlyKnown();
    const first = this.asks.filter((a) => !a.repeat && a.correct !== undefined);
    const right = first.filter((a) => a.correct).length;
    const lines = [
      "Od teraz umiem: " + (known.length ? known.join(", ") : "nic nowego"),
      "Do powtorki jutro: " + this.stats.dueCount(this.today + 1),
    ];
    const top = best && best.right >= right ? best : { right, asked: first.length };
    lines.push("Najlepszy wynik w tym wyborze: " + top.right + " z " + top.asked);
    return lines;
  }
}

export {
  TABLES,
  MAX_FACTOR,
  SET_SIZES,
  FAST_MS,
  INTERVALS,
  KNOWN_LEVEL,
  WEIGHTS,
  FORMS,
  factIndex,
  factText,
  formFits,
  chosenForms,
  dayNumber,
  pupilRuns,
  eachPupil,
  factStats,
  generator,
  chosenTables,
  candidatePairs,
  candidateFacts,
  planSet,
  choiceKey,
  parseChoice,
  lastChoice,
  UP_TO,
  bestFirstTries,
  PairPicker,
};
