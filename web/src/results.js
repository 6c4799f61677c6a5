// The results of the runs: what a run's record holds and the sums that the
// results view shows over the records. The records are kept by
// result_store.js and written to and read from CSV by results_csv.js;
// nothing here touches the page or its storage, and the view is
// results_view.js.
//
// Loaded as a plain script in the page (it sets globalThis.IloczynekResults)
// and as a CommonJS module by the tests under node.

(function (root, factory) {
  if (typeof module === "object" && module.exports) {
    module.exports = factory();
  } else {
    root.IloczynekResults = factory();
  }
})(globalThis, function () {
  "use strict";

  // At most this many runs are kept on a device; the oldest go first.
  const RUN_LIMIT = 1000;

  // --- A run's record -------------------------------------------------------
  //
  // { id, pupil, time (ms since 1970), program ("ilo_10"), version (its
  //   edition, "10.0"),
  //   range (11 or 31: factors 0..range-1), asked, right, wrong, percent,
  //   grade, interrupted, questions: [[left, right, tries, solved, ms], ...] }
  //
  // A question is one pair as the pupil met it: in an edition that asks a
  // missed pair again, the repeats are tries of the same question; solved
  // (1 or 0) says whether its last try was right, so the first answer was
  // right iff tries is 1 and solved is 1. ms is the time from the first
  // prompt to the last answer.

  // Builds the record of a run from the judgements the program announced
  // ({left, right, range, correct, ms} each, ms the time the answer took) and
  // its last tally ({asked, right, wrong, percent, grade}, the kernel's).
  // Null when nothing was judged.
  function recordRun({ id, pupil, time, program, judgements, tally, interrupted }) {
    if (!judgements.length || !tally) return null;
    const questions = [];
    let last = null;
    for (const judged of judgements) {
      const again = program.repeats && last && !last.correct;
      if (again) {
        const question = questions[questions.length - 1];
        question[2] += 1;
        question[3] = judged.correct ? 1 : 0;
        question[4] += judged.ms;
      } else {
        questions.push([judged.left, judged.right, 1, judged.correct ? 1 : 0, judged.ms]);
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
      questions,
    };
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
    const medianMs = (left, right) => {
      const list = times.get(left * size + right);
      if (!list) return null;
      const sorted = [...list].sort((a, b) => a - b);
      const middle = sorted.length >> 1;
      return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    };
    return {
      size,
      asked: (left, right) => asked[left * size + right],
      missed: (left, right) => missed[left * size + right],
      medianMs,
    };
  }

  // A fact answered right is still hard when its answers take this long
  // (a fluent pupil answers within about 3 s).
  const SLOW_MS = 3000;

  // The hardest pairs, hardest first: those missed, most often first (then
  // by share, then the slower), and after them those answered right but
  // slowly (a median of SLOW_MS or more), slowest first; then in table
  // order: [{ left, right, missed, asked, medianMs }].
  function hardestPairs(grid, count = 10) {
    const pairs = [];
    for (let left = 0; left < grid.size; ++left) {
      for (let right = 0; right < grid.size; ++right) {
        const missed = grid.missed(left, right);
        const medianMs = grid.medianMs ? grid.medianMs(left, right) : null;
        if (missed > 0 || (medianMs !== null && medianMs >= SLOW_MS)) {
          pairs.push({ left, right, missed, asked: grid.asked(left, right), medianMs });
        }
      }
    }
    pairs.sort((a, b) => b.missed - a.missed ||
                         b.missed / b.asked - a.missed / a.asked ||
                         (b.medianMs ?? 0) - (a.medianMs ?? 0) ||
                         a.left - b.left || a.right - b.right);
    return pairs.slice(0, count);
  }

  // "7 × 8: 3 z 4 błędnie"
  // "7 × 8: wolno, 4,2 s" for a pair never missed but slow.
  function describePair({ left, right, missed, asked, medianMs }) {
    if (missed === 0 && medianMs != null) {
      return left + " × " + right + ": wolno, " +
             (medianMs / 1000).toFixed(1).replace(".", ",") + " s";
    }
    return left + " × " + right + ": " + missed + " z " + asked + " błędnie";
  }

  // The whole time a run's answers took, in seconds.
  function answerSeconds(run) {
    return run.questions.reduce((sum, question) => sum + question[4], 0) / 1000;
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
  // programs round theirs), the three facts missed most often and the last
  // run's time. In the order of the names.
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
        const key = question[0] + "x" + question[1];
        const pair = sums.pairs.get(key) ||
          { left: question[0], right: question[1], missed: 0, asked: 0 };
        pair.asked += 1;
        if (!firstRight(question)) pair.missed += 1;
        sums.pairs.set(key, pair);
      }
    }
    return [...byPupil.values()].sort((a, b) => collator.compare(a.pupil, b.pupil)).map((sums) => ({
      pupil: sums.pupil, runs: sums.runs, asked: sums.asked, right: sums.right, wrong: sums.wrong,
      percent: sums.asked > 0 ? Math.floor((100 * sums.right) / sums.asked) : 0,
      hardest: [...sums.pairs.values()].filter((pair) => pair.missed > 0)
        .sort((a, b) => b.missed - a.missed || b.missed / b.asked - a.missed / a.asked ||
                        a.left - b.left || a.right - b.right)
        .slice(0, 3),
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

  // Polish plural forms: forms = [one, few, many]. The rules are made at
  // the first count, not while the page opens.
  let plural = null;
  function count(n, [one, few, many]) {
    plural = plural || new Intl.PluralRules("pl");
    const form = plural.select(n);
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

  return {
    RUN_LIMIT, recordRun, newRunId, firstRight, gradeBands, pairGrid, hardestPairs,
    describePair, mergeRuns, sharedIds, count, dateText, clockText, rangeText, decimal,
    answerSeconds, medianAnswerSeconds, pupilSummary,
  };
});
