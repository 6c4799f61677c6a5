// A sentence for a pupil's descriptive assessment ("ocena opisowa"), from
// the same figures as the class view: what the pupil knows (the table to
// 20, 30, 50 or 100, else whole tables, with the count of facts known),
// the facts still uncertain, the median time per answer and the trend of
// the last two weeks against the two before.

import * as Practice from "./practice.js";
import * as Grid from "./class_grid.js";

const RANGES = [100, 50, 30, 20];
const WEEKS_MS = 14 * 86400000;
const UNCERTAIN = 4;

const decimal = (value) => value.toFixed(1).replace(".", ",");
const listed = (items) => (items.length < 2 ? items.join("")
  : items.slice(0, -1).join(", ") + " i " + items[items.length - 1]);

// The share of right first answers of runs, and how many answers.
function share(runs) {
  let asked = 0;
  let right = 0;
  for (const run of runs) {
    for (const q of run.questions) {
      asked += 1;
      if (q[2] === 1 && q[3] === 1) right += 1;
    }
  }
  return { asked, percent: asked ? Math.round((100 * right) / asked) : 0 };
}

// The pupil's sentence. p: one pupil of ClassGrid.pupilStates (its
// runs, stats and states).
function pupilSentence(p) {
  const known = (l, r) => p.stats.known(Practice.factIndex(l, r));
  const { facts, known: count } = p.stats.practised();
  const parts = [];
  // The table to N: every product up to N of factors 1..10 known.
  const MAX = Practice.MAX_FACTOR;
  const range = RANGES.find((n) => {
    for (let l = 1; l <= MAX; ++l) for (let r = l; r <= MAX; ++r) if (l * r <= n && !known(l, r)) return false;
    return true;
  });
  const tables = Practice.TABLES.filter((t) => {
    for (let r = 1; r <= MAX; ++r) if (!known(t, r)) return false;
    return true;
  });
  const who = p.pupil || "Uczeń";
  const counted = "umie " + count + " z " + facts + " ćwiczonych działań";
  if (range) parts.push(who + " zna tabliczkę mnożenia do " + range + " (" + counted + ")");
  else if (tables.length) parts.push(who + " zna tabliczkę mnożenia przez " + listed(tables) + " (" + counted + ")");
  else if (count) parts.push(who + " " + counted);
  else parts.push(who + " nie zna jeszcze pewnie żadnego działania (ćwiczonych: " + facts + ")");
  const uncertain = Grid.FACTS.filter((f) => ["errors", "practising"].includes(p.state(f.key)))
    .sort((a, b) => p.stats.misses[Practice.factIndex(b.left, b.right)] -
                    p.stats.misses[Practice.factIndex(a.left, a.right)])
    .slice(0, UNCERTAIN).map((f) => f.left + " × " + f.right);
  if (uncertain.length) parts.push("niepewne: " + uncertain.join(", "));
  // The first answers' times, as the runs' "s/odp." takes them.
  const times = p.runs.flatMap((run) => run.questions.filter((q) => q[2] === 1).map((q) => q[4]))
    .sort((a, b) => a - b);
  if (times.length) {
    const m = times.length >> 1;
    const ms = times.length % 2 ? times[m] : (times[m - 1] + times[m]) / 2;
    parts.push("mediana czasu odpowiedzi " + decimal(ms / 1000) + " s");
  }
  const last = Math.max(...p.runs.map((run) => run.time));
  const recent = share(p.runs.filter((run) => run.time > last - WEEKS_MS));
  const before = share(p.runs.filter((run) => run.time <= last - WEEKS_MS &&
                                              run.time > last - 2 * WEEKS_MS));
  if (recent.asked >= 10) {
    let trend = "w ostatnich dwóch tygodniach " + recent.percent + "% dobrych odpowiedzi";
    if (before.asked >= 10) {
      const change = recent.percent - before.percent;
      trend += ", wcześniej " + before.percent + "% (" +
        (change >= 5 ? "postęp" : change <= -5 ? "spadek" : "bez zmian") + ")";
    }
    parts.push(trend);
  }
  return parts.join("; ") + ".";
}

export { pupilSentence };
