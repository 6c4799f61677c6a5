// How the page reads the bytes it shows (web/src/view.js): each line as
// UTF-8 when it is valid UTF-8, else as Windows-1250; and which encoding a
// message file's line in the panel names.

import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { MESSAGE_FILES } from "./message_files.mjs";
import { decodeLine, fileEncoding } from "../src/view.js";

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

describe("a message file's encoding, as the file panel names it", () => {
  for (const c of MESSAGE_FILES) {
    test(c.name, () => {
      assert.equal(fileEncoding(c.file), c.encoding);
    });
  }
});
