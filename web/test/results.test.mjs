// The results' pure parts (web/src/results.js) without a browser: a run's
// record from its judgements, the bounded store, the CSV file and the sums.

import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { IDBFactory } from "fake-indexeddb";

import { ALL, TABLE, byName } from "./programs.mjs";
import * as ResultsModule from "../src/results.js";
import * as ResultStoreModule from "../src/result_store.js";
import * as ResultsCsvModule from "../src/results_csv.js";

const R = { ...ResultsModule, ...ResultStoreModule, ...ResultsCsvModule };

// A program as the page hands it to the results.
const asPage = (p) => ({ name: p.name, edition: p.label, repeats: p.again });
const REPEATS = asPage(byName("ilo_10"));
const NEW_PAIR = asPage(TABLE.find((p) => !p.again));
const judged = (left, right, correct, ms = 1000, range = 11) =>
  ({ left, right, range, correct, ms });

// localStorage as the page meets it: strings only, and a quota in
// characters (keys and values).
class Storage {
  constructor(quota = Infinity) {
    this.map = new Map();
    this.quota = quota;
  }
  used() {
    let n = 0;
    for (const [k, v] of this.map) n += k.length + v.length;
    return n;
  }
  getItem(key) {
    return this.map.has(key) ? this.map.get(key) : null;
  }
  get length() {
    return this.map.size;
  }
  key(i) {
    return [...this.map.keys()][i] ?? null;
  }
  setItem(key, value) {
    const old = this.map.has(key) ? key.length + this.map.get(key).length : 0;
    if (this.used() - old + key.length + String(value).length > this.quota) {
      const e = new Error("The quota has been exceeded.");
      e.name = "QuotaExceededError";
      throw e;
    }
    this.map.set(key, String(value));
  }
  removeItem(key) {
    this.map.delete(key);
  }
}

function makeRun(id, overrides = {}) {
  return {
    id, pupil: "Ala", time: new Date(2026, 11, 14, 9, 5, 7).getTime() + Number(id.slice(1)) * 1000,
    program: "ilo_10", version: "10.0", range: 11, asked: 3, right: 1, wrong: 2,
    percent: 33, grade: "Jedynka (1.0)", interrupted: false,
    questions: [[7, 8, 3, 1, 5400], [2, 3, 1, 1, 1250]],
    ...overrides,
  };
}

describe("a run's record", () => {
  const tally = { asked: 4, right: 2, wrong: 2, percent: 50, grade: "Jedynka (1.0)" };

  test("in an edition that asks a missed pair again, the repeats are tries of one question", () => {
    const run = R.recordRun({
      id: "x", pupil: "Ola", time: 5, program: REPEATS, tally,
      judgements: [judged(7, 8, false, 900), judged(7, 8, false, 1200.4),
                   judged(7, 8, true, 800), judged(2, 3, true, 500)],
    });
    assert.deepEqual(run.questions, [[7, 8, 3, 1, 2900], [2, 3, 1, 1, 500]]);
    assert.deepEqual([run.asked, run.right, run.wrong, run.percent, run.grade],
                     [4, 2, 2, 50, "Jedynka (1.0)"]);
    assert.deepEqual([run.pupil, run.program, run.version, run.range], ["Ola", "ilo_10", "10.0", 11]);
    assert.equal(R.firstRight(run.questions[0]), false);
    assert.equal(R.firstRight(run.questions[1]), true);
  });

  test("a run that ends on a missed pair: the question stays unsolved", () => {
    const run = R.recordRun({
      id: "x", pupil: "", time: 5, program: REPEATS, tally, interrupted: true,
      judgements: [judged(3, 30, false, 100, 31), judged(3, 30, false, 100, 31)],
    });
    assert.deepEqual(run.questions, [[3, 30, 2, 0, 200]]);
    assert.equal(run.range, 31);
    assert.equal(run.interrupted, true);
  });

  test("in an edition that draws a new pair every time, each answer is a question", () => {
    const run = R.recordRun({
      id: "x", pupil: "", time: 5, program: NEW_PAIR, tally,
      judgements: [judged(7, 8, false), judged(7, 8, false), judged(7, 8, true)],
    });
    assert.deepEqual(run.questions.map((q) => q.slice(0, 4)),
                     [[7, 8, 1, 0], [7, 8, 1, 0], [7, 8, 1, 1]]);
  });

  test("a practice set's repeats, later in the set, are tries of their question", () => {
    const repeat = (j) => ({ ...j, repeat: true });
    const first = (j) => ({ ...j, repeat: false });
    const run = R.recordRun({
      id: "x", pupil: "", time: 5, program: REPEATS, tally,
      judgements: [first(judged(7, 8, false, 900)), first(judged(2, 3, true, 500)),
                   repeat(judged(7, 8, false, 700)), first(judged(8, 7, false, 400)),
                   first(judged(7, 8, true, 600)), repeat(judged(7, 8, true, 300)),
                   repeat(judged(8, 7, true, 200))],
    });
    // The first 7 x 8 missed twice then right; 8 x 7 its own question; the
    // second 7 x 8 right at once, and the last repeat of 7 x 8 goes to the
    // latest 7 x 8.
    assert.deepEqual(run.questions, [[7, 8, 2, 0, 1600], [2, 3, 1, 1, 500], [8, 7, 2, 1, 600],
                                     [7, 8, 2, 1, 900]]);
  });

  test("a run that judged nothing leaves no record", () => {
    assert.equal(R.recordRun({ id: "x", time: 5, program: REPEATS, tally: null, judgements: [] }), null);
  });
});

// The store over an IndexedDB of its own (fake-indexeddb, in memory), as
// the page meets the browser's: each test a fresh database.
function database() {
  return new IDBFactory();
}
const store = (storage, db, limit) => new R.ResultStore(storage, { database: db, limit });
const ids = (runs) => runs.map((r) => r.id);

describe("the store", () => {
  test("keeps at most its limit, dropping the oldest first, in the write's own transaction", async () => {
    const db = database();
    const kept = store(new Storage(), db, 3);
    const dropped = [];
    for (let i = 1; i <= 5; ++i) dropped.push((await kept.add(makeRun("r" + i))).dropped);
    assert.deepEqual(dropped, [0, 0, 0, 1, 1]);
    assert.deepEqual(ids(kept.runs()), ["r3", "r4", "r5"]);
    // Another page (a new store) reads the same runs.
    const other = store(new Storage(), db, 3);
    await other.load();
    assert.deepEqual(ids(other.runs()), ["r3", "r4", "r5"]);
  });

  test("two pages writing at once lose nothing; each reads the other's runs again", async () => {
    const db = database();
    const [a, b] = [store(new Storage(), db, 100), store(new Storage(), db, 100)];
    const writes = [];
    for (let i = 0; i < 20; ++i) writes.push(a.add(makeRun("a" + i)), b.add(makeRun("b" + i)));
    assert.ok((await Promise.all(writes)).every((r) => r.saved));
    assert.equal(a.runs().length, 20);
    await a.invalidate();
    assert.equal(a.runs().length, 40);
  });

  test("a refused write: the run is kept for the page, nothing stored is lost", async () => {
    const db = database();
    const kept = store(new Storage(), db);
    assert.equal((await kept.add(makeRun("r1"))).saved, true);
    const { IDBObjectStore } = await import("fake-indexeddb");
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = () => {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    };
    let result;
    try {
      result = await kept.add(makeRun("r2"));
    } finally {
      IDBObjectStore.prototype.put = put;
    }
    assert.deepEqual([result.saved, result.failure], [false, "pamięć przeglądarki jest pełna"]);
    assert.deepEqual(ids(kept.runs()), ["r1", "r2"]);
    const other = store(new Storage(), db);
    await other.load();
    assert.deepEqual(ids(other.runs()), ["r1"]);
  });

  test("without a database the runs last as long as the page; clear forgets them all", async () => {
    const none = store(new Storage(), null);
    assert.deepEqual(await none.add(makeRun("r1")), {
      dropped: 0, saved: false, failure: "pamięć przeglądarki jest niedostępna" });
    assert.deepEqual(ids(none.runs()), ["r1"]);
    const storage = new Storage();
    const kept = store(storage, database());
    await kept.add(makeRun("r1", { pupil: "Ola" }));
    kept.setPupil("Ala");
    assert.equal(storage.getItem("iloczynek-ma-wyniki:Ola"), "1");
    assert.equal(await kept.clear(), "");
    assert.deepEqual(kept.runs(), []);
    await kept.load();
    assert.deepEqual(kept.runs(), []);
    assert.deepEqual([...storage.map.keys()], ["iloczynek-uczen"]);
    assert.equal(store(storage, null).pupil(), "Ala");
  });

  test("an earlier version's history is moved once; a damaged record is skipped and counted", async () => {
    const storage = new Storage();
    storage.setItem("iloczynek-wyniki", '["r1","r2",');
    for (const id of ["r1", "r2", "r3"]) {
      storage.setItem("iloczynek-wyniki:" + id, JSON.stringify(makeRun(id, { pupil: "Ola" })));
    }
    storage.setItem("iloczynek-wyniki:r4", "{not json");
    const db = database();
    const first = store(storage, db);
    await first.load();
    assert.deepEqual([ids(first.runs()), first.damaged], [["r1", "r2", "r3"], 1]);
    assert.deepEqual([...storage.map.keys()].sort(), ["iloczynek-ma-wyniki:Ola"]);
    const again = store(storage, db);
    await again.load();
    assert.deepEqual([ids(again.runs()), again.damaged], [["r1", "r2", "r3"], 1]);
  });
});

describe("CSV for a Polish spreadsheet", () => {
  const runs = [
    makeRun("r1", { asked: 4, right: 2, wrong: 2, percent: 50 }),
    makeRun("r2", { pupil: "=HYPERLINK(\"x\";\"y\")", program: "ilo_08", version: "8.0",
                    asked: 1, right: 1, wrong: 0, percent: 100, grade: "Bardzo dobry (5.0)",
                    interrupted: true, questions: [[10, 10, 1, 1, 960]] }),
  ];

  test("UTF-8 with BOM, semicolons, decimal commas, CR LF, one row per question", () => {
    const csv = R.toCsv(runs, ALL);
    assert.ok(csv.startsWith("\ufeffUczeń;Data;Godzina;Program;"));
    const lines = csv.slice(1).split("\r\n");
    assert.equal(lines.pop(), "");
    assert.equal(lines.length, 1 + 3);
    assert.equal(lines[1], "Ala;2026-12-14;09:05:08;Ćwiczenie 10.0;10.0;0–10;4;2;2;50;Jedynka (1.0);nie;" +
                           "1;7;8;56;nie;3;tak;5,4;r1;;");
    assert.equal(lines[2].split(";").slice(12, 20).join(";"), "2;2;3;6;tak;1;tak;1,3");
    // A name that a spreadsheet would run as a formula is text, quoted for
    // its semicolons and quotes.
    assert.ok(lines[3].startsWith('"\'=HYPERLINK(""x"";""y"")";'), lines[3]);
    assert.match(lines[3], /;8\.0;0–10;1;1;0;100;Bardzo dobry \(5\.0\);tak;1;10;10;100;tak;1;tak;1,0;r2;;$/);
  });

  test("read back, the runs are the same (times to a tenth of a second)", () => {
    const tenths = runs.map((run) => ({
      ...run, questions: run.questions.map((q) => [...q.slice(0, 4), Math.round(q[4] / 100) * 100]),
    }));
    assert.deepEqual(R.fromCsv(R.toCsv(runs, ALL), ALL), tenths);
    // Also with LF line ends and no BOM, as an editor may leave it.
    assert.deepEqual(R.fromCsv(R.toCsv(runs, ALL).slice(1).replace(/\r\n/g, "\n"), ALL), tenths);
  });

  test("programs by the page's names; a teacher's set kept; older files still read", () => {
    const practice = makeRun("r5", { program: "practice", version: "trening",
                                     set: "tabliczki 7 i 8, 20 pytań",
                                     questions: [[7, 8, 3, 1, 5400], [7, 8, 1, 1, 1200, 1],
                                                 [6, 9, 1, 0, 2000, 2]] });
    const csv = R.toCsv([practice, makeRun("r6")], ALL);
    const [header, first] = csv.slice(1).split("\r\n").map((l) => l.split(";"));
    assert.equal(first[header.indexOf("Program")], "Trening");
    assert.equal(first[header.indexOf("Zestaw")], "tabliczki 7 i 8, 20 pytań");
    const back = R.fromCsv(csv, ALL);
    assert.deepEqual(back.map((r) => [r.program, r.set]),
                     [["practice", "tabliczki 7 i 8, 20 pytań"], ["ilo_10", undefined]]);
    // Trening's forms: named in "Forma", read back as the records keep them.
    assert.deepEqual(csv.slice(1).split("\r\n").slice(1, 5).map((l) => l.split(";").at(-1)),
                     ["mnożenie", "dzielenie", "brakujący czynnik", ""]);
    assert.deepEqual(back[0].questions.map((q) => q[5]), [undefined, 1, 2]);
    // A file written before: internal names and no "Zestaw" or "Forma" column.
    const older = csv.split("\r\n").map((line) => line.replace(/;[^;]*;[^;]*$/, ""))
      .join("\r\n")
      .replace(/;Trening;/g, ";practice;").replace(/;Ćwiczenie 10\.0;/g, ";ilo_10;");
    assert.ok(!older.includes("Zestaw") && older.includes(";practice;"), older);
    assert.deepEqual(R.fromCsv(older, ALL).map((r) => [r.program, r.set]),
                     [["practice", undefined], ["ilo_10", undefined]]);
  });

  test("a file that is not ours is refused in Polish", () => {
    assert.throws(() => R.fromCsv(""), /plik jest pusty/);
    assert.throws(() => R.fromCsv("a;b\r\n1;2\r\n"), /nie jest plik wyników Iloczynka/);
    // A row that fails is left out and counted; its run is what its other
    // rows give.
    const broken = R.toCsv([runs[0]]).replace(";56;nie;3;", ";56;nie;trzy;");
    const read = R.readCsv(broken);
    assert.deepEqual([read.skipped, read.contradicted], [1, 1]);
    assert.deepEqual(read.runs.map((r) => [r.asked, r.right, r.percent, r.questions.length]),
                     [[1, 1, 100, 1]]);
  });

  test("files of several devices make one class; a run in two files counts once", () => {
    const a = R.fromCsv(R.toCsv([makeRun("r1"), makeRun("r3", { pupil: "Ola" })]));
    const b = R.fromCsv(R.toCsv([makeRun("r2", { pupil: "Jan" }), makeRun("r1")]));
    assert.deepEqual(R.mergeRuns([a, b]).map((r) => r.id), ["r1", "r2", "r3"]);
  });
});

describe("sums", () => {
  test("the grid counts, per pair, the questions and the first answers that missed", () => {
    const runs = [
      makeRun("r1", { questions: [[7, 8, 3, 1, 0], [7, 8, 1, 1, 0], [8, 7, 1, 0, 0]] }),
      makeRun("r2", { questions: [[7, 8, 1, 0, 0], [7, 8, 2, 0, 0], [0, 10, 1, 1, 0]] }),
      makeRun("r3", { range: 31, questions: [[7, 8, 2, 1, 0], [30, 30, 1, 0, 0]] }),
    ];
    const basic = R.pairGrid(runs, 11);
    assert.deepEqual([basic.missed(7, 8), basic.asked(7, 8)], [3, 4]);
    assert.deepEqual([basic.missed(8, 7), basic.asked(8, 7)], [1, 1]);
    assert.deepEqual([basic.missed(0, 10), basic.asked(0, 10)], [0, 1]);
    assert.deepEqual([basic.missed(5, 5), basic.asked(5, 5)], [0, 0]);
    const extended = R.pairGrid(runs, 31);
    assert.deepEqual([extended.missed(30, 30), extended.missed(7, 8)], [1, 1]);
    // One fact for both orders, each order's counts beside.
    assert.deepEqual(R.hardestPairs(basic).map(R.describePair),
                     ["7 × 8: 4 z 5 błędnie (7 × 8: 3 z 4 i 8 × 7: 1 z 1)"]);
    assert.deepEqual(basic.fact(8, 7).orders.map((o) => [o.left, o.right, o.missed, o.asked]),
                     [[7, 8, 3, 4], [8, 7, 1, 1]]);
    assert.deepEqual(basic.fact(10, 0).orders.map((o) => [o.left, o.right]), [[0, 10]]);
  });

  test("grade bands follow the scale they are given, from the lowest percentage", () => {
    const scale = (p) => (p > 60 ? "dobrze" : p > 20 ? "średnio" : "słabo");
    assert.deepEqual(R.gradeBands(scale), [
      { grade: "słabo", from: 0, to: 20 },
      { grade: "średnio", from: 21, to: 60 },
      { grade: "dobrze", from: 61, to: 100 },
    ]);
  });

  test("Polish plural forms", () => {
    const forms = ["wynik", "wyniki", "wyników"];
    assert.deepEqual([0, 1, 2, 4, 5, 12, 22, 25, 101].map((n) => R.count(n, forms)),
                     ["0 wyników", "1 wynik", "2 wyniki", "4 wyniki", "5 wyników",
                      "12 wyników", "22 wyniki", "25 wyników", "101 wyników"]);
  });
});

describe("CSV: every start a spreadsheet reads as a formula is kept as text", () => {
  for (const [what, start] of [["=", "="], ["+", "+"], ["-", "-"], ["@", "@"],
                               ["a tab", "\t"], ["a CR", "\r"]]) {
    test(`a name that starts with ${what}`, () => {
      const pupil = start + "SUM(A1:A9)";
      const csv = R.toCsv([makeRun("r1", { pupil })]);
      const row = csv.slice(1).split("\r\n")[1];
      assert.ok(row.startsWith("'" + start) || row.startsWith("\"'" + start), JSON.stringify(row));
      // Read back as names are compared: a tab or CR before it is a blank.
      assert.equal(R.fromCsv(csv)[0].pupil, pupil.trim());
    });
  }
  test("a name that starts otherwise is written as it is", () => {
    const row = R.toCsv([makeRun("r1", { pupil: "Ala=5" })]).slice(1).split("\r\n")[1];
    assert.ok(row.startsWith("Ala=5;"), row);
  });
});

describe("sums a teacher can add up", () => {
  const runs = [
    makeRun("r1"),
    makeRun("r2", { pupil: "Olek", asked: 2, right: 2, wrong: 0, percent: 100,
                    grade: "Bardzo dobry (5.0)", questions: [[7, 8, 1, 1, 2000], [4, 4, 1, 1, 900]] }),
    makeRun("r3", { asked: 2, right: 1, wrong: 1, percent: 50, interrupted: true,
                    questions: [[7, 8, 2, 1, 3000], [6, 9, 2, 0, 4100]] }),
  ];

  test("per run: one row each, the run's counts once, the median seconds per answer", () => {
    const lines = R.toRunsCsv(runs.concat([makeRun("r7", { questions: [[7, 8, 2, 1, 3000]] })]), ALL)
      .slice(1).split("\r\n").filter(Boolean).map((l) => l.split(";"));
    const [header, ...rows] = lines;
    const col = (row, name) => row[header.indexOf(name)];
    assert.equal(rows.length, runs.length + 1);
    // The median is of the first-try answers, as the screen's "s/odp.":
    // none for a run without one.
    const cases = [
      { name: "Uczeń", values: ["Ala", "Olek", "Ala", "Ala"] },
      { name: "Program", values: ["Ćwiczenie 10.0", "Ćwiczenie 10.0", "Ćwiczenie 10.0", "Ćwiczenie 10.0"] },
      { name: "Pytania", values: ["3", "2", "2", "3"] },
      { name: "Dobrze", values: ["1", "2", "1", "1"] },
      { name: "Źle", values: ["2", "0", "1", "2"] },
      { name: "Procent dobrze", values: ["33", "100", "50", "33"] },
      { name: "Przerwane", values: ["nie", "nie", "tak", "nie"] },
      { name: "Mediana czasu odpowiedzi [s]", values: ["1,3", "1,4", "", ""] },
      { name: "Identyfikator", values: ["r1", "r2", "r3", "r7"] },
      { name: "Data", values: ["2026-12-14", "2026-12-14", "2026-12-14", "2026-12-14"] },
      { name: "Zakres", values: ["0–10", "0–10", "0–10", "0–10"] },
    ];
    for (const c of cases) assert.deepEqual(rows.map((row) => col(row, c.name)), c.values, c.name);
    // Summing Pytania gives the questions asked, once per run.
    assert.equal(rows.reduce((sum, row) => sum + Number(col(row, "Pytania")), 0), 10);
  });

  test("per pupil: runs, questions, right share rounded down, the three facts missed most, the last run", () => {
    const summary = R.pupilSummary(runs.concat([makeRun("r4", {
      pupil: "Olek", asked: 4, right: 1, wrong: 3, percent: 25,
      questions: [[3, 3, 2, 1, 1], [5, 5, 2, 1, 1], [9, 9, 2, 1, 1], [2, 2, 1, 1, 1]],
    })]));
    assert.deepEqual(summary.map((s) => [s.pupil, s.runs, s.asked, s.right, s.wrong, s.percent]), [
      ["Ala", 2, 5, 2, 3, 40],
      ["Olek", 2, 6, 3, 3, 50],
    ]);
    assert.deepEqual(summary.map((s) => s.hardest.map(R.describePair)), [
      ["7 × 8: 2 z 2 błędnie", "6 × 9: 1 z 1 błędnie"],
      ["3 × 3: 1 z 1 błędnie", "5 × 5: 1 z 1 błędnie", "9 × 9: 1 z 1 błędnie"],
    ]);
    assert.deepEqual(summary.map((s) => s.last), [runs[2].time, makeRun("r4").time]);
    const csv = R.toPupilsCsv(summary.map((s, i) => ({ ...s, known: i + " z 4", sentence: "Zdanie " + i })))
      .slice(1).split("\r\n");
    assert.equal(csv[0], "Uczeń;Ćwiczenia;Pytania;Dobrze;Źle;Procent dobrze;" +
                         "Najtrudniejsze działania;Ostatnie ćwiczenie;Umiem;Ocena opisowa");
    assert.equal(csv[1], "Ala;2;5;2;3;40;7 × 8: 2 z 2 błędnie, 6 × 9: 1 z 1 błędnie;2026-12-14 09:05;" +
                         "0 z 4;Zdanie 0");
  });

  test("a pupil's name that a spreadsheet would take for a formula stays text in every file", () => {
    const run = makeRun("r9", { pupil: "=1+1" });
    assert.match(R.toRunsCsv([run]), /\r\n'=1\+1;/);
    assert.match(R.toPupilsCsv(R.pupilSummary([run])), /\r\n'=1\+1;/);
  });
});

describe("the median seconds per answer of a run", () => {
  // [questions ([left, right, tries, solved, ms]), seconds]
  const cases = [
    [[], null],
    [[[2, 3, 1, 1, 1200]], 1.2],
    [[[2, 3, 1, 1, 4000], [4, 4, 1, 0, 1000], [5, 5, 1, 1, 2500]], 2.5],
    [[[2, 3, 1, 1, 4000], [4, 4, 1, 1, 1000]], 2.5],
    // A question asked again holds the time of all its tries: left out.
    [[[2, 3, 3, 1, 30000], [4, 4, 1, 1, 1000]], 1],
    [[[2, 3, 2, 1, 9000]], null],
  ];
  for (const [questions, seconds] of cases) {
    test(JSON.stringify(questions), () => {
      assert.equal(R.medianAnswerSeconds({ questions }), seconds);
    });
  }
});

describe("the hardest facts: misses first, then time", () => {
  // [left, right, tries, solved, ms]
  const runs = [
    makeRun("r1", { questions: [[7, 8, 2, 1, 6000], [6, 6, 2, 1, 1000], [3, 4, 1, 1, 4000],
                                [2, 2, 1, 1, 900], [9, 9, 1, 1, 3100]] }),
    makeRun("r2", { questions: [[7, 8, 1, 1, 5000], [6, 6, 1, 1, 1200], [3, 4, 1, 1, 5000],
                                [2, 2, 1, 1, 800], [9, 9, 1, 1, 2000], [9, 9, 1, 1, 2900]] }),
    makeRun("r3", { questions: [[5, 5, 3, 1, 0], [5, 5, 1, 1, 1000]] }),
  ];
  const grid = R.pairGrid(runs, 11);

  test("the grid gives the median time of the right first answers", () => {
    for (const [left, right, median] of [[7, 8, 5000], [3, 4, 4500], [9, 9, 2900], [2, 2, 850],
                                         [5, 5, 1000], [1, 1, null]]) {
      assert.equal(grid.medianMs(left, right), median, `${left} × ${right}`);
    }
  });

  test("missed pairs by count, share and time; then slow right ones; fast ones never", () => {
    assert.deepEqual(R.hardestPairs(grid).map(R.describePair), [
      "7 × 8: 1 z 2 błędnie",
      "6 × 6: 1 z 2 błędnie",
      "5 × 5: 1 z 2 błędnie",
      "3 × 4: wolno, 4,5 s",
    ]);
  });

  test("one line per fact: errors are not symmetric, so each order's figures come with it", () => {
    // 8 x 7 missed 14 times, 7 x 8 6 times; 4 x 3 slow beside 3 x 4; 2 x 9
    // fast, 9 x 2 slow: the fact's median is slow.
    const missed = (l, r, n) => Array.from({ length: n }, () => [l, r, 1, 0, 4000]);
    const slow = makeRun("s", { questions: [...missed(8, 7, 14), ...missed(7, 8, 6),
                                            [3, 4, 1, 1, 4000], [4, 3, 1, 1, 6000],
                                            [2, 9, 1, 1, 1000], [9, 2, 1, 1, 5000],
                                            [9, 2, 1, 1, 5000]] });
    const lines = R.hardestPairs(R.pairGrid([slow], 11)).map(R.describePair);
    assert.deepEqual(lines, [
      "7 × 8: 20 z 20 błędnie (7 × 8: 6 z 6 i 8 × 7: 14 z 14)",
      // Alike slow: in table order.
      "2 × 9: wolno, 5,0 s (2 × 9: 1,0 s i 9 × 2: 5,0 s)",
      "3 × 4: wolno, 5,0 s (3 × 4: 4,0 s i 4 × 3: 6,0 s)",
    ]);
    const [sums] = R.pupilSummary([slow]);
    assert.deepEqual(sums.hardest.map(R.describePair),
                     ["7 × 8: 20 z 20 błędnie (7 × 8: 6 z 6 i 8 × 7: 14 z 14)"]);
  });
});
