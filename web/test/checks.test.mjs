// What the page believes of a number, a name or a record from a file or
// from storage (src/checks.js), the CSV reader's rows and bounds
// (src/results_csv.js) and a class file's encodings (src/class_import.js),
// under node alone. The files in hostile/ are class files made to break
// the page; results_hostile.test.mjs imports them in Chromium.

import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { describe, test } from "node:test";

import * as C from "../src/checks.js";
import * as Csv from "../src/results_csv.js";
import { readClassFile } from "../src/class_import.js";
import { checkedRuns, legacyHistory } from "../src/result_store.js";

const HOSTILE = new URL("./hostile/", import.meta.url);
const hostile = (name) => readFileSync(new URL(name, HOSTILE));
const NOW = new Date(2027, 0, 4, 12, 0, 0).getTime();

describe("numbers from a file", () => {
  test("integers: digits only, within the range of what they count", () => {
    const cases = [
      ["7", [1, 100], 7], ["100", [1, 100], 100], ["0", [0, 5], 0], ["007", [1, 100], 7],
      ["101", [1, 100], null], ["0", [1, 100], null], ["1e308", [1, 100], null],
      ["1e21", [0, 100000], null], ["9007199254740993", [0, 100000], null], ["", [0, 9], null],
      ["0x10", [0, 100], null], ["0b11", [0, 100], null], [" 7 ", [0, 100], null],
      ["+3", [0, 100], null], ["-1", [-5, 5], null], ["1.5", [0, 9], null], ["NaN", [0, 9], null],
      ["Infinity", [0, 9], null], ["٣", [0, 9], null], [undefined, [0, 9], null],
    ];
    for (const [text, range, expected] of cases) {
      assert.equal(C.strictInt(text, range), expected, JSON.stringify(text));
    }
  });

  test("seconds with a decimal comma, at most an hour", () => {
    const cases = [["1,5", 1500], ["0,0", 0], ["2", 2000], ["3600", 3600000], ["1,234", 1234],
                   ["3600,1", null], ["1.5", null], ["-1", null], ["1e3", null], ["", null],
                   [",5", null], ["1,", null], ["1,2345", null]];
    for (const [text, expected] of cases) assert.equal(C.strictSeconds(text), expected, text);
  });

  test("dates: a real day from 2000 to the end of next year", () => {
    const cases = [
      ["2026-12-14", "09:05:07", new Date(2026, 11, 14, 9, 5, 7).getTime()],
      ["2000-01-01", "00:00:00", new Date(2000, 0, 1).getTime()],
      ["2028-12-31", "23:59:59", new Date(2028, 11, 31, 23, 59, 59).getTime()],
      ["2029-01-01", "00:00:00", null], ["1999-12-31", "23:59:59", null],
      ["0000-00-00", "00:00:00", null], ["275761-01-01", "00:00:00", null],
      ["99-01-01", "00:00:00", null], ["9999-99-99", "00:00:00", null],
      ["2026-02-30", "10:00:00", null], ["2026-13-01", "10:00:00", null],
      ["2026-01-01", "24:00:00", null], ["2026-01-01", "9:5:7", null], ["2026-1-1", "10:00:00", null],
    ];
    for (const [date, clock, expected] of cases) {
      assert.equal(C.strictDateTime(date, clock, NOW), expected, date + " " + clock);
    }
  });

  test("a run's totals are counted from its questions as the programs count them", () => {
    assert.deepEqual(C.totalsOf([[7, 8, 3, 1, 0], [2, 3, 1, 1, 0], [4, 4, 2, 0, 0]]),
                     { asked: 6, right: 2, wrong: 4, percent: 33 });
    assert.deepEqual(C.totalsOf([]), { asked: 0, right: 0, wrong: 0, percent: 0 });
  });
});

describe("a stored record", () => {
  const good = {
    id: "a1", pupil: "Ala", time: new Date(2026, 5, 1).getTime(), program: "ilo_08",
    version: "8.0", range: 11, asked: 2, right: 1, wrong: 1, percent: 50, grade: "Jedynka (1.0)",
    interrupted: false, questions: [[7, 8, 1, 1, 2000], [6, 9, 1, 0, 3000]],
  };
  test("a good one is used as it is", () => {
    assert.deepEqual(C.checkedRecord(good, NOW), good);
  });
  test("totals its questions allow are kept: a fact asked again later may have been right first", () => {
    const practice = { ...good, asked: 3, right: 2, wrong: 1, percent: 66,
                       questions: [[7, 8, 2, 0, 2000], [6, 9, 1, 1, 3000]] };
    assert.deepEqual(C.checkedRecord(practice, NOW), practice);
    for (const totals of [{ right: 3, wrong: 0, percent: 100 }, { right: 0, wrong: 3, percent: 0 },
                          { right: 2, wrong: 2, percent: 66 }, { right: 2, wrong: 1, percent: 67 }]) {
      assert.equal(C.totalsAgree({ ...practice, ...totals }), false, JSON.stringify(totals));
    }
  });
  test("one whose totals its questions contradict is given by its questions", () => {
    const run = C.checkedRecord({ ...good, asked: 1000, right: 1000, wrong: 0, percent: 100,
                                  grade: "Celujący (6.0)" }, NOW);
    assert.deepEqual([run.asked, run.right, run.wrong, run.percent, run.grade], [2, 1, 1, 50, ""]);
  });
  test("a Sprawdzian's own field is kept when it can be that run's, else left out", () => {
    const check = { questions: 25, timed: true, right: 1 };
    // [its check field, kept]
    const cases = [
      [check, true],
      [{ ...check, timed: false, right: 0 }, true],
      [{ ...check, right: 2 }, true],
      [{ ...check, right: 3 }, false], // more right than the run asked
      [{ ...check, questions: 0 }, false],
      [{ ...check, questions: 2.5 }, false],
      [{ ...check, timed: "yes" }, false],
      [{ ...check, right: -1 }, false],
      ["<b>25</b>", false],
      [null, false],
    ];
    for (const [field, kept] of cases) {
      const run = C.checkedRecord({ ...good, check: field }, NOW);
      assert.deepEqual(run, kept ? { ...good, check: field } : good, JSON.stringify(field));
    }
    const extra = C.checkedRecord({ ...good, check: { ...check, note: "<img>" } }, NOW);
    assert.deepEqual(extra.check, check);
  });
  test("a damaged one is refused", () => {
    const damaged = [
      null, "text", [], { ...good, questions: [null] }, { ...good, questions: [] },
      { ...good, questions: [[7, 8, 1e308, 1, 0]] }, { ...good, questions: [[7, 8, 1, 1, -1]] },
      { ...good, questions: [[11, 8, 1, 1, 0]] }, { ...good, questions: [[7, 8, 1, 2, 0]] },
      { ...good, questions: "<img src=x>" }, { ...good, range: "<b>11</b>" }, { ...good, range: 12 },
      { ...good, time: 1e308 }, { ...good, time: NaN }, { ...good, time: 0 }, { ...good, id: 5 },
      { ...good, id: "" }, { ...good, pupil: { toString: () => "x" } }, { ...good, grade: null },
    ];
    for (const record of damaged) assert.equal(C.checkedRecord(record, NOW), null, JSON.stringify(record));
  });
  test("the stored records: the damaged ones counted, the others oldest first", () => {
    const later = { ...good, id: "a2", time: good.time + 1000 };
    const { runs, damaged } = checkedRuns([later, { id: "x", damaged: "{" }, good, { ...good, id: "a3", questions: [null] }], NOW);
    assert.deepEqual([runs.map((r) => r.id), damaged], [["a1", "a2"], 2]);
  });
  test("the old history in localStorage is found by its keys, whatever its index says", () => {
    for (const index of ['["r1","r2",', '{"0":"r1"}', '["r1"]', null]) {
      const map = new Map([["iloczynek-wyniki:r1", JSON.stringify({ ...good, id: "r1" })],
                           ["iloczynek-wyniki:r2", JSON.stringify({ ...good, id: "r2" })],
                           ["iloczynek-wyniki:r3", '{"id":"r3","questions":[1,'],
                           ["iloczynek-uczen", "Ala"]]);
      if (index !== null) map.set("iloczynek-wyniki", index);
      const storage = { length: map.size, key: (i) => [...map.keys()][i], getItem: (k) => map.get(k) ?? null };
      const { records, keys } = legacyHistory(storage);
      assert.deepEqual(records.map((r) => [r.id, Boolean(r.damaged)]),
                       [["r1", false], ["r2", false], ["iloczynek-wyniki:r3", true]], String(index));
      assert.equal(keys.length, index === null ? 3 : 4);
      assert.ok(!keys.includes("iloczynek-uczen"));
    }
  });
});

describe("files", () => {
  test("a file over its limit is refused before it is read, in Polish", () => {
    const MB = 1024 * 1024;
    const cases = [[0, 4 * MB, ""], [4 * MB, 4 * MB, ""],
                   [4 * MB + 1, 4 * MB, "plik ma 4,0 MB, a wczytać można najwyżej 4,0 MB"],
                   [500 * MB, 4 * MB, "plik ma 500,0 MB, a wczytać można najwyżej 4,0 MB"],
                   [75 * MB, 50 * MB, "plik ma 75,0 MB, a wczytać można najwyżej 50,0 MB"]];
    for (const [size, limit, refusal] of cases) assert.equal(C.sizeRefusal(size, limit), refusal);
  });
});

describe("names", () => {
  test("compared after NFC, without invisible characters, blanks collapsed", () => {
    const same = ["Ala Nowak", "Ala\u200b Nowak", "Ala\u00a0Nowak", "\u202eAla Nowak", "Ala Nowak ",
                  "\ufeffAla Nowak", "Ala  Nowak", "\u2066Ala Nowak\u2069", "\tAla\nNowak\r",
                  "Ala\u2003Nowak\u200e", "Ala\u0000 Nowak"];
    for (const name of same) assert.equal(C.normalizeName(name), "Ala Nowak", JSON.stringify(name));
    assert.equal(C.normalizeName("Zo\u0301sia"), "Zósia");
    assert.equal(C.normalizeName("\u200b"), "");
  });
  test("Cyrillic or Greek letters among Latin ones are flagged", () => {
    const cases = [["\u0410la Nowak", true], ["Ala N\u043ewak", true], ["\u0391la", true],
                   ["Ala Nowak", false], ["Żółć Łucja", false], ["Аня Петрова", false], ["", false]];
    for (const [name, flagged] of cases) assert.equal(C.mixedScripts(name), flagged, name);
  });
});

describe("download names", () => {
  test("no control, zero-width or bidi characters, nothing a file system minds, at most 80", () => {
    const cases = [
      ["Ala Nowak", "raport-Ala-Nowak-2027-01-04.txt"],
      ["", "raport-2027-01-04.txt"],
      ["A\u0000l\u0007a\u200b\u202e \u2066Nowak\u2069", "raport-Ala-Nowak-2027-01-04.txt"],
      ["../../etc/passwd", "raport-etc-passwd-2027-01-04.txt"],
      ['a:b*c?"d<e>f|g\\h', "raport-a-b-c-d-e-f-g-h-2027-01-04.txt"],
      ["\u200b\u202e", "raport-2027-01-04.txt"],
    ];
    for (const [pupil, expected] of cases) {
      assert.equal(C.downloadName("raport", pupil, "2027-01-04", ".txt"), expected, JSON.stringify(pupil));
    }
    for (const pupil of ["x".repeat(300), "😀".repeat(300), "Ż" + "a b".repeat(100)]) {
      const name = C.downloadName("iloczynek-wyniki", pupil, "2027-01-04", ".csv");
      assert.ok([...name].length <= 80, name);
      assert.match(name, /^iloczynek-wyniki-.+-2027-01-04\.csv$/u);
      assert.doesNotMatch(name, /[\ud800-\udfff]/u);
    }
  });
});

describe("the CSV reader", () => {
  const text = "\ufeffa;b\r\n\"x;\"\"y\"\"\r\nz\";2\n3;4\r5;6";
  const rows = [["a", "b"], ['x;"y"\r\nz', "2"], ["3", "4"], ["5", "6"]];

  test("the same rows and lines whatever pieces the text comes in", () => {
    for (let cut = 0; cut <= text.length; ++cut) {
      for (const step of [1, 2, 3, 7]) {
        const got = [];
        const splitter = new Csv.CsvSplitter((row, line) => got.push([row, line]));
        splitter.push(text.slice(0, cut));
        for (let i = cut; i < text.length; i += step) splitter.push(text.slice(i, i + step));
        splitter.end();
        assert.deepEqual(got, rows.map((row, i) => [row, [1, 2, 4, 5][i]]), `${cut} ${step}`);
      }
    }
  });

  test("a quote never closed and a field too long are refused with their line", () => {
    assert.throws(() => Csv.parseCsvRows('a;b\r\n1;"2\r\n3;4\r\n'), /cudzysłów otwarty w wierszu 2 nie jest zamknięty/);
    assert.throws(() => Csv.parseCsvRows("a;b\n1;" + "x".repeat(Csv.FIELD_LIMIT + 1)), /wiersz 2: pole dłuższe niż 1000 znaków/);
    assert.throws(() => Csv.parseCsvRows('a\n\n"' + "x\n".repeat(600)),
                  /pole od wiersza 3 jest dłuższe niż 1000 znaków \(może brakuje zamykającego cudzysłowu\)/);
    assert.throws(() => Csv.readCsv(hostile("unterminated-quote.csv").toString()), /w wierszu 3 /);
  });

  test("hostile files: every bad row skipped and counted, every run given by its rows", () => {
    const cases = [
      // [file, runs, rows skipped, runs given by their rows, pupils]
      ["numbers.csv", 26, 26, 26, 1],
      ["dates.csv", 8, 8, 8, 1],
      ["short-row.csv", 1, 1, 1, 1],
      ["totals.csv", 3, 1, 3, 1],
      ["shared-id-one-file.csv", 2, 0, 0, 2],
      ["lookalikes.csv", 10, 0, 0, 3],
    ];
    for (const [file, runs, skipped, contradicted, pupils] of cases) {
      const read = Csv.readCsv(hostile(file).toString(), [], NOW);
      assert.deepEqual([read.runs.length, read.skipped, read.contradicted,
                        new Set(read.runs.map((r) => r.pupil)).size],
                       [runs, skipped, contradicted, pupils], file);
      for (const run of read.runs) {
        assert.deepEqual(C.totalsOf(run.questions),
                         { asked: run.asked, right: run.right, wrong: run.wrong, percent: run.percent });
        for (const q of run.questions) assert.ok(C.validQuestion(q, run.range), JSON.stringify(q));
        assert.ok(C.validTime(run.time, NOW));
      }
    }
  });
});

describe("a class file's encoding", () => {
  for (const [file, encoding] of [["enc-utf-8.csv", "utf-8"], ["enc-utf-8-bom.csv", "utf-8-bom"],
                                  ["enc-utf-16le.csv", "utf-16le"], ["enc-utf-16be.csv", "utf-16be"],
                                  ["enc-windows-1250.csv", "windows-1250"]]) {
    test(`${file}: read as ${encoding}, the Polish names intact`, async () => {
      const read = await readClassFile(new Blob([hostile(file)]), [], NOW);
      assert.equal(read.encoding, encoding);
      assert.deepEqual(read.runs.map((r) => [r.pupil, r.range]), [["Łucja Żółć", 11], ["Ścibor Gęś", 11]]);
    });
  }

  test("a file over the limit is refused before it is read", async () => {
    const big = { size: Csv.FILE_LIMIT + 1, slice: () => assert.fail("read") };
    await assert.rejects(readClassFile(big), /plik ma 50,0 MB, a wczytać można najwyżej 50,0 MB/);
  });

  test("read in slices, the rows across the slices' ends are whole", async () => {
    const [header, ...rows] = hostile("enc-utf-8.csv").toString().split("\r\n").filter(Boolean);
    const many = [header];
    for (let i = 0; i < 6000; ++i) many.push(rows[i % 2].replace(/;h(\d+)$/, ";h$1-" + i));
    const read = await readClassFile(new Blob(["\ufeff" + many.join("\r\n") + "\r\n"]), [], NOW);
    assert.deepEqual([read.runs.length, read.skipped], [6000, 0]);
  });

  test("every file in hostile/ is read or refused with a Polish message", async () => {
    for (const file of readdirSync(HOSTILE)) {
      try {
        await readClassFile(new Blob([hostile(file)]), [], NOW);
      } catch (e) {
        assert.match(e.message, /cudzysłów|pole|plik|kolumny/, file);
      }
    }
  });
});
