// How the page reads the bytes it shows (web/src/view.js): each line as
// UTF-8 when it is valid UTF-8, else as Windows-1250; and the lines of a
// message file counted as the console counts them.

import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { describe, test } from "node:test";

const require = createRequire(import.meta.url);
const { decodeLine, fileEncoding, countLines } = require("../src/view.js");

const bytes = (...parts) => Uint8Array.from(parts.flatMap((p) =>
  typeof p === "string" ? [...Buffer.from(p, "latin1")] : p));

describe("decoding a line for display", () => {
  const cases = [
    { name: "ASCII", line: bytes("Bardzo dobrze"), text: "Bardzo dobrze", encoding: "utf-8" },
    { name: "UTF-8", line: Buffer.from("Źle, spróbuj jeszcze raz.", "utf8"),
      text: "Źle, spróbuj jeszcze raz.", encoding: "utf-8" },
    { name: "Windows-1250 (Notepad's ANSI)",
      line: bytes([0x8f], "le, spr", [0xf3], "buj jeszcze raz. ", [0xb3, 0xb9, 0x9c, 0xbf]),
      text: "Źle, spróbuj jeszcze raz. łąśż", encoding: "windows-1250" },
    { name: "CP852 (a DOS editor) is not UTF-8, so it reads as Windows-1250",
      line: bytes([0x8d], "le, spr", [0xa2], "buj"),
      text: "Ťle, spr˘buj", encoding: "windows-1250" },
    { name: "a UTF-8 character cut at the end of a finished line",
      line: bytes("ab", [0xc5]), text: "abĹ", encoding: "windows-1250" },
  ];
  for (const c of cases) {
    test(c.name, () => {
      assert.deepEqual(decodeLine(c.line), { text: c.text, encoding: c.encoding });
    });
  }

  test("while a line is typed, a UTF-8 character waits for its last byte", () => {
    const line = Buffer.from("żółw", "utf8");
    const shown = [];
    for (let n = 1; n <= line.length; ++n) {
      shown.push(decodeLine(line.subarray(0, n), false).text);
    }
    assert.deepEqual(shown, ["", "ż", "ż", "żó", "żó", "żół", "żółw"]);
  });

  test("a byte that no UTF-8 text holds turns the typed line to Windows-1250", () => {
    assert.equal(decodeLine(bytes("Brawo ", [0xb3]), false).text, "Brawo ł");
  });
});

describe("a message file", () => {
  const cases = [
    { name: "empty", file: bytes(""), lines: 0, encoding: "ascii" },
    { name: "lines with LF and CR LF, the last without a line end",
      file: bytes("a\nb\r\nc"), lines: 3, encoding: "ascii" },
    { name: "empty lines count", file: bytes("\n\n\n"), lines: 3, encoding: "ascii" },
    { name: "a CR alone ends no line", file: bytes("a\rb\n"), lines: 1, encoding: "ascii" },
    { name: "Ctrl-Z at a line start ends the file",
      file: bytes("a\nb\n", [0x1a], "c\nd\n"), lines: 2, encoding: "ascii" },
    { name: "text before a Ctrl-Z is a last line",
      file: bytes("a\nb", [0x1a], "\nc\n"), lines: 2, encoding: "ascii" },
    { name: "UTF-8", file: Buffer.from("Świetnie\nŹle\n", "utf8"), lines: 2, encoding: "utf-8" },
    { name: "Windows-1250", file: bytes("Brawo ", [0xb3], "adnie\n"), lines: 1,
      encoding: "windows-1250" },
    { name: "UTF-8 with its mark", file: bytes([0xef, 0xbb, 0xbf], "a\nb\n"), lines: 2,
      encoding: "utf-8-bom" },
    // U+011A holds the byte 1A, and U+010A the byte 0A, in UTF-16: neither
    // ends a file or a line; U+001A at a line's start does.
    { name: "UTF-16 LE", file: Buffer.concat([Buffer.from([0xff, 0xfe]),
      Buffer.from("\u011a\u010a\r\n\u015ale\r\n\u001ac\r\n", "utf16le")]), lines: 2,
      encoding: "utf-16le" },
    { name: "UTF-16 BE", file: Buffer.concat([Buffer.from([0xfe, 0xff]),
      Buffer.from("a\r\nb", "utf16le").swap16()]), lines: 2, encoding: "utf-16be" },
  ];
  for (const c of cases) {
    test(c.name, () => {
      assert.equal(countLines(c.file), c.lines);
      assert.equal(fileEncoding(c.file), c.encoding);
    });
  }
});
