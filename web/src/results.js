// The results of the runs: what a run's record holds and the sums that the
// results view shows over the records. The records are kept by
// result_store.js and written to and read from CSV by results_csv.js;
// nothing here touches the page or its storage, and the view is
// results_view.js.

import { once } from "./once.js";

// At most this many runs are kept on a device; the oldest go first.
const RUN_LIMIT = 1000;
// A run's range, the number of factors it draws from: 0..10 (the basic
// table, every practice set's) or 0..30 (the second level of 10.0).
const BASIC_RANGE = 11;
const WIDE_RANGE = 31;

// --- A run's record -------------------------------------------------------
//
// { id, pupil, time (ms since 1970), program ("ilo_10"), version (its
//   edition, "10.0"),
//   range (11 or 31: factors 0..range-1), asked, right, wrong, percent,
//   grade, interrupted, set (the short name of the teacher's set it was
//   drawn from; absent for none), questions: [[left, right, tries, solved, ms], ...] }
//
// A practice set's question may have a sixth field, the form it asked the
// pair in (1: the quotient "56 : 8", 2: the missing factor "7 x ? = 56";
// none: the product).
//
// A question is one pair as the pupil met it: in an edition that asks a
// missed pair again, the repeats are tries of the same question; solved
// (1 or 0) says whether its last try was right, so the first answer was
// right iff tries is 1 and solved is 1. ms is the time from the first
// prompt to the last answer. A practice set asks a missed pair again
// later in the set: its judgements say which are repeats, and a repeat
// is a try of the last question of its pair; ms is then the time of its
// answers alone.

// The codes of a practice question's forms in its record.
const FORM_CODES = { quotient: 1, factor: 2 };
const FORM_NAMES = ["mnożenie", "dzielenie", "brakujący czynnik"];

// The runs with the questions of one form only (its code: 0 the
// product), for the sums of that form.
function runsOfForm(runs, code) {
  return runs.map((run) => ({
    ...run, questions: run.questions.filter((q) => (q[5] || 0) === code),
  }));
}

// Builds the record of a run from the judgements the program announced
// ({left, right, range, correct, ms} each, ms the time the answer took) and
// its last tally ({asked, right, wrong, percent, grade}, the kernel's).
// Null when nothing was judged.
function recordRun({ id, pupil, time, program, judgements, tally, interrupted, set = "" }) {
  if (!judgements.length || !tally) return null;
  const questions = [];
  let last = null;
  const formOf = (judged) => FORM_CODES[judged.form] || 0;
  const same = (judged) => (q) => q[0] === judged.left && q[1] === judged.right &&
                                  (q[5] || 0) === formOf(judged);
  for (const judged of judgements) {
    const again = typeof judged.repeat === "boolean"
      ? judged.repeat && questions.some(same(judged))
      : program.repeats && last && !last.correct;
    if (again) {
      const question = typeof judged.repeat === "boolean"
        ? questions.findLast(same(judged))
        : questions[questions.length - 1];
      question[2] += 1;
      question[3] = judged.correct ? 1 : 0;
      question[4] += judged.ms;
    } else {
      questions.push([judged.left, judged.right, 1, judged.correct ? 1 : 0, judged.ms]);
      if (formOf(judged) > 0) questions[questions.length - 1].push(formOf(judged));
    }
    last = judged;
  }
  for (const question of questions) question[4] = Math.round(question[4]);
  return {
    id,
    pupil: pupil || "",
    time,
    program: program.name,
    version: program.edition,
    range: judgements[0].range,
    asked: tally.asked,
    right: tally.right,
    wrong: tally.wrong,
    percent: tally.percent,
    grade: tally.grade,
    interrupted: Boolean(interrupted),
    ...(set ? { set: String(set) } : {}),
    questions,
  };
}

// A program's name as the page shows it to a teacher, in the CSV files
// too: "Ćwiczenie 10.0" for a console program, the page's own name
// ("Trening") for a drill only the page runs. program: { name, edition,
// title, console } as the page's table gives it.
function programLabel(program) {
  if (program.console === false) return String(program.title).split(" — ")[0];
  return "Ćwiczenie " + program.edition;
}

function firstRight(question) {
  return question[2] === 1 && question[3] === 1;
}

// A run's id, unique across devices for the class view's sums: the time
// and a random part.
function newRunId(time, random = Math.random) {
  return time.toString(36) + "-" + Math.floor(random() * 2 ** 48).toString(36);
}

// --- Sums -----------------------------------------------------------------

// The grade bands of a scale read from the program: scale(percent) gives
// the grade text; the result lists each text with the percentages that
// give it, from the lowest.
function gradeBands(scale) {
  const bands = [];
  for (let percent = 0; percent <= 100; ++percent) {
    const text = scale(percent);
    const last = bands[bands.length - 1];
    if (last && last.grade === text) last.to = percent;
    else bands.push({ grade: text, from: percent, to: percent });
  }
  return bands;
}

// The table's grid for runs at one factor range: for each pair, how often
// it was asked, how often its first answer was wrong, and the median time
// of its answers that were right at the first try.
function pairGrid(runs, range) {
  const size = range;
  const asked = new Uint32Array(size * size);
  const missed = new Uint32Array(size * size);
  const times = new Map();  // cell -> ms of its right first answers
  for (let r = 0; r < runs.length; ++r) {
    const run = runs[r];
    if (run.range !== range) continue;
    const questions = run.questions;
    for (let q = 0; q < questions.length; ++q) {
      const question = questions[q];
      const left = question[0];
      const right = question[1];
      if (!(left >= 0 && right >= 0 && left < size && right < size)) continue;
      const cell = left * size + right;
      asked[cell] += 1;
      if (!(question[2] === 1 && question[3] === 1)) {
        missed[cell] += 1;
      } else if (Number.isFinite(question[4]) && question[4] >= 0) {
        const list = times.get(cell);
        if (list) list.push(question[4]);
        else times.set(cell, [question[4]]);
      }
    }
  }
  const median = (list) => {
    if (!list || list.length === 0) return null;
    const sorted = [...list].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  };
  const medianMs = (left, right) => median(times.get(left * size + right));
  const order = (left, right) => ({ left, right, missed: missed[left * size + right],
                                    asked: asked[left * size + right],
                                    medianMs: medianMs(left, right) });
  // A fact, both orders together: { left, right (the smaller factor
  // first), missed, asked, medianMs, orders: each order asked, as
  // { left, right, missed, asked, medianMs } }.
  const fact = (one, other) => {
    const left = Math.min(one, other);
    const right = Math.max(one, other);
    const orders = [order(left, right)];
    if (left !== right) orders.push(order(right, left));
    const both = orders.length === 1 ? orders[0] : {
      missed: orders[0].missed + orders[1].missed,
      asked: orders[0].asked + orders[1].asked,
      medianMs: median([...(times.get(left * size + right) || []),
                        ...(times.get(right * size + left) || [])]),
    };
    return { left, right, missed: both.missed, asked: both.asked, medianMs: both.medianMs,
             orders: orders.filter((o) => o.asked > 0) };
  };
  return {
    size,
    asked: (left, right) => asked[left * size + right],
    missed: (left, right) => missed[left * size + right],
    medianMs,
    fact,
  };
}

// A fact answered right is still hard when its answers take this long
// (a fluent pupil answers within about 3 s).
const SLOW_MS = 3000;

// The hardest facts (7 x 8 and 8 x 7 together), hardest first: those
// missed, most often first (then by share, then the slower), and after
// them those answered right but slowly (a median of SLOW_MS or more),
// slowest first; then in table order: [{ left, right, missed, asked,
// medianMs, orders }] (grid.fact).
function hardestPairs(grid, count = 10) {
  const pairs = [];
  for (let left = 0; left < grid.size; ++left) {
    for (let right = left; right < grid.size; ++right) {
      const fact = grid.fact(left, right);
      if (fact.missed > 0 || (fact.medianMs !== null && fact.medianMs >= SLOW_MS)) {
        pairs.push(fact);
      }
    }
  }
  pairs.sort((a, b) => b.missed - a.missed ||
                       b.missed / b.asked - a.missed / a.asked ||
                       (b.medianMs ?? 0) - (a.medianMs ?? 0) ||
                       a.left - b.left || a.right - b.right);
  return pairs.slice(0, count);
}

const seconds = (ms) => (ms / 1000).toFixed(1).replace(".", ",") + " s";

// "7 × 8: 3 z 4 błędnie"
// "7 × 8: wolno, 4,2 s" for a fact never missed but slow;
// with both orders asked, each order's figures after it:
// "7 × 8: 20 z 20 błędnie (7 × 8: 6 z 6 i 8 × 7: 14 z 14)".
// orderName(left, right): how the question's form names a pair ("7 ×
// 8"; "56 : 8" for a quotient), null for an order it cannot ask.
const productName = (l, r) => l + " × " + r;
function describePair({ left, right, missed, asked, medianMs, orders }, orderName) {
  // Called by map() too, with an index in the second place.
  if (typeof orderName !== "function") orderName = productName;
  const slow = missed === 0 && medianMs != null;
  const name = (orderName(left, right) ?? orderName(right, left)) + ": ";
  const text = slow ? name + "wolno, " + seconds(medianMs)
    : name + missed + " z " + asked + " błędnie";
  if (!orders || orders.length < 2) return text;
  return text + " (" + orders.map((o) => orderName(o.left, o.right) + ": " +
    (slow ? (o.medianMs == null ? "bez czasu" : seconds(o.medianMs))
          : o.missed + " z " + o.asked)).join(" i ") + ")";
}

// The median time of a run's answers, in seconds: of its questions
// answered at the first try (the time of a question asked again is that
// of all its tries); null when it has none.
function medianAnswerSeconds(run) {
  const times = run.questions.filter((q) => q[2] === 1 && Number.isFinite(q[4]) && q[4] >= 0)
    .map((q) => q[4]).sort((a, b) => a - b);
  if (times.length === 0) return null;
  const middle = times.length >> 1;
  const ms = times.length % 2 === 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
  return ms / 1000;
}

// Each pupil's sums over the runs, by name: runs, questions, right and
// wrong answers, the right share (whole percent, rounded down as the
// programs round theirs), the three products missed most often (7 x 8
// and 8 x 7 one fact, with each order's counts) and the last run's time.
// In the order of the names.
function pupilSummary(runs, collator = new Intl.Collator("pl")) {
  const byPupil = new Map();
  for (const run of runs) {
    let sums = byPupil.get(run.pupil);
    if (!sums) {
      sums = { pupil: run.pupil, runs: 0, asked: 0, right: 0, wrong: 0, last: 0, pairs: new Map() };
      byPupil.set(run.pupil, sums);
    }
    sums.runs += 1;
    sums.asked += run.asked;
    sums.right += run.right;
    sums.wrong += run.wrong;
    sums.last = Math.max(sums.last, run.time);
    for (const question of run.questions) {
      // The other forms' facts are not the products'.
      if (question[5]) continue;
      // One fact for both orders, each order's counts kept beside.
      const left = Math.min(question[0], question[1]);
      const right = Math.max(question[0], question[1]);
      const key = left + "x" + right;
      const pair = sums.pairs.get(key) ||
        { left, right, missed: 0, asked: 0, byOrder: new Map() };
      const orderKey = question[0] + "x" + question[1];
      const order = pair.byOrder.get(orderKey) ||
        { left: question[0], right: question[1], missed: 0, asked: 0 };
      pair.asked += 1;
      order.asked += 1;
      if (!firstRight(question)) {
        pair.missed += 1;
        order.missed += 1;
      }
      pair.byOrder.set(orderKey, order);
      sums.pairs.set(key, pair);
    }
  }
  return [...byPupil.values()].sort((a, b) => collator.compare(a.pupil, b.pupil)).map((sums) => ({
    pupil: sums.pupil, runs: sums.runs, asked: sums.asked, right: sums.right, wrong: sums.wrong,
    percent: sums.asked > 0 ? Math.floor((100 * sums.right) / sums.asked) : 0,
    hardest: [...sums.pairs.values()].filter((pair) => pair.missed > 0)
      .sort((a, b) => b.missed - a.missed || b.missed / b.asked - a.missed / a.asked ||
                      a.left - b.left || a.right - b.right)
      .slice(0, 3)
      .map(({ left, right, missed, asked, byOrder }) => ({
        left, right, missed, asked,
        orders: [...byOrder.values()].sort((a, b) => a.left - b.left),
      })),
    last: sums.last,
  }));
}

// The runs of several files as one class: a run found in more than one
// file (the same file imported twice) counts once. A run is its
// identifier under its pupil's name: another pupil's run that carries
// the same identifier stays a run of its own. Oldest first.
function mergeRuns(lists) {
  const byId = new Map();
  for (const list of lists) for (const run of list) byId.set(run.id + "\n" + run.pupil, run);
  return [...byId.values()].sort((a, b) => a.time - b.time);
}

// How many identifiers the runs carry under more than one name.
function sharedIds(runs) {
  const names = new Map();
  for (const run of runs) {
    const seen = names.get(run.id);
    if (!seen) names.set(run.id, run.pupil);
    else if (seen !== run.pupil) names.set(run.id, null);
  }
  let shared = 0;
  for (const name of names.values()) if (name === null) shared += 1;
  return shared;
}

// Polish plural forms: forms = [one, few, many].
const pluralRules = once(() => new Intl.PluralRules("pl"));
function count(n, [one, few, many]) {
  const form = pluralRules().select(n);
  return n + " " + (form === "one" ? one : form === "few" ? few : many);
}

// --- Times and numbers as the page and the CSV write them ----------------

const pad = (n) => String(n).padStart(2, "0");

function dateText(time) {
  const d = new Date(time);
  return d.getFullYear() + "-" + pad(d.getMonth() + 1) + "-" + pad(d.getDate());
}

function clockText(time) {
  const d = new Date(time);
  return pad(d.getHours()) + ":" + pad(d.getMinutes()) + ":" + pad(d.getSeconds());
}

function rangeText(range) {
  return "0–" + (range - 1);
}

function decimal(value, digits) {
  return value.toFixed(digits).replace(".", ",");
}

export {
  RUN_LIMIT, BASIC_RANGE, WIDE_RANGE, recordRun, programLabel, newRunId, firstRight, gradeBands, pairGrid, hardestPairs,
  describePair, mergeRuns, sharedIds, count, dateText, clockText, rangeText, decimal,
  medianAnswerSeconds, pupilSummary, runsOfForm, FORM_CODES, FORM_NAMES,
};
