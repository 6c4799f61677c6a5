// The page's dialogue is the console programs': for the same input and the
// same clock values, every program of the web module writes the same bytes,
// pauses at the same points for as long, reports the same errors, ends with
// the same status and leaves the same files as the console routine.

import assert from "node:assert/strict";
import { before, describe, test } from "node:test";

import { TABLE } from "./programs.mjs";
import { PROGRAMS, readable, requireBuilt, runConsole, runWeb } from "./scripted.mjs";

const bytes = (text) => Buffer.from(text, "latin1");
// Programs that take numbers (-1 ends them), and those that take lines.
const NUMBER_PROGRAMS = TABLE.filter((p) => p.entry === "number").map((p) => p.name);
const LINE_PROGRAMS = TABLE.filter((p) => p.entry === "line").map((p) => p.name);

// Praises of 4095 bytes of UTF-8 and then a character of two, three or four
// bytes, in UTF-8 and in UTF-16: the 4 KiB bound of a message line would
// fall inside the character.
const LONG_PRAISES = [
  ["UTF-8", Buffer.from("q".repeat(4095) + "\u0105z\n", "utf8")],
  ["UTF-8", Buffer.from("q".repeat(4095) + "\u20acz\n", "utf8")],
  ["UTF-8 with its mark", Buffer.from("\ufeff" + "q".repeat(4095) + "\u{1f600}z\n", "utf8")],
  ["UTF-16", Buffer.from("\ufeff" + "q".repeat(4095) + "\u0105z\r\n", "utf16le")],
];

// With the clock standing at 1000 every pair is 4 x 7 (and 11 x 21 at the
// extended level), so right and wrong answers can be scripted.
const CASES = [
  ...NUMBER_PROGRAMS.flatMap((program) => [
    { name: `${program}: right, wrong, quit`, program, input: "28\n27\n-1\n" },
    { name: `${program}: blanks, two numbers on a line, a word, end of input`,
      program, input: "  \n\t28 5\nabc\n$1C\n0x1c" },
    { name: `${program}: a changing clock`, program, input: "1\n2\n3\n-1\n",
      clockStart: 123456789, clockStep: 987654321 },
  ]),
  ...LINE_PROGRAMS.flatMap((program) => [
    { name: `${program}: level, right, wrong, quit, ENTER`, program,
      input: (program === "ilo_10" ? "1\n" : "") + "28\n27\n+28\nkoniec\n\n" },
    { name: `${program}: CR LF lines, hex, blanks, end of input at a prompt`,
      program, input: (program === "ilo_10" ? "2\r\n" : "") +
        "231\r\n$1C\r\n 28\r\n28 \r\nKoniec\r\n" },
    { name: `${program}: quit word first`, program,
      input: (program === "ilo_10" ? "1\n" : "") + "koniec\n" },
    { name: `${program}: end of input at the closing pause`, program,
      input: (program === "ilo_10" ? "1\n" : "") + "5\nkoniec\n",
      clockStart: 4000000000, clockStep: 7919 },
  ]),
  { name: "ilo_10: message files with empty lines, CR LF, bytes above 127 and Ctrl-Z",
    program: "ilo_10", input: "1\n28\n28\n27\n0\n28\nkoniec\n",
    clockStart: 17, clockStep: 3000017,
    files: {
      "kpoz.txt": bytes("Swietnie!\n\nBrawo \xb3adnie\r\nTak trzymaj\n"),
      "kneg.txt": bytes("Niestety\r\nSprobuj\rjeszcze\r\n\x1apo znaczniku\n"),
    } },
  { name: "ilo_10: one message file, an earlier report replaced",
    program: "ilo_10", input: "2\n231\n230\nkoniec\n",
    files: { "kpoz.txt": bytes("Dobrze!\n"), "raport.txt": bytes("stary raport") } },
  { name: "ilo_10: quit word first keeps the earlier report",
    program: "ilo_10", input: "1\nkoniec\n",
    files: { "raport.txt": bytes("stary raport") } },
  ...LONG_PRAISES.map(([form, file]) => ({
    name: `ilo_10: a praise in ${form} cut before a character it would split`,
    program: "ilo_10", input: "1\n28\nkoniec\n\n", files: { "kpoz.txt": file } })),
];

// Random pupils: lines drawn from what pupils type and what they should
// not, on random clocks.
function randomCases(count, seed) {
  let state = seed >>> 0;
  const next = (n) => {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    return Math.floor((state / 2 ** 32) * n);
  };
  const words = ["28", "27", "0", "-0", "00", "42", "$2A", "0x1c", "x1C", "+1", "-1",
                 "-01", "$FFFFFFFF", "2147483648", "-2147483648", " 7", "7 ", "",
                 "koniec", "Koniec", "abc", "\t5", "12 34", "9".repeat(40),
                 "\xff\xfe", "1\r2"];
  const cases = [];
  for (let i = 0; i < count; ++i) {
    const program = PROGRAMS[next(PROGRAMS.length)];
    const lines = [];
    if (program === "ilo_10") lines.push(["1", "2", "3", ""][next(4)]);
    const length = next(12);
    for (let j = 0; j < length; ++j) lines.push(words[next(words.length)]);
    const quit = ["koniec", "-1", ""][next(3)];
    let input = lines.join("\n") + "\n" + quit + (next(2) ? "\n" : "");
    if (next(4) === 0) input += "\n";
    cases.push({ name: `random ${i}: ${program}`, program, input,
                 clockStart: next(2 ** 32), clockStep: next(4) ? next(2 ** 32) : 0 });
  }
  return cases;
}

describe("the web build's dialogue equals the console programs'", () => {
  before(requireBuilt);
  for (const c of [...CASES, ...randomCases(40, 20261214)]) {
    test(c.name, async () => {
      const script = { clockStart: 1000, clockStep: 0, ...c, input: bytes(c.input) };
      const console = runConsole(script);
      const web = await runWeb(script);
      assert.equal(readable(web), readable(console));
    });
  }
});

describe("the page types a cut message line whole", () => {
  before(requireBuilt);
  for (const [form, file] of LONG_PRAISES) {
    test(`${form}, ${file.length} bytes`, async () => {
      const web = await runWeb({ program: "ilo_10", input: bytes("1\n28\nkoniec\n\n"),
                                 clockStart: 1000, clockStep: 0,
                                 files: { "kpoz.txt": file } });
      // Each typed character is a write of its own: the praise's last one
      // is a q, and the line end follows it.
      const writes = web.split("\n").filter((l) => l.startsWith("W ")).map((l) => l.slice(2));
      const last = writes.lastIndexOf("71");
      assert.ok(last > 4095, "the praise was typed");
      assert.equal(writes[last + 1], "0d0a");
      assert.ok(!writes.some((w) => /^(c[2-9a-f]|d.|e.|f[0-4])$/.test(w)),
                "no lead byte typed alone");
    });
  }
});
