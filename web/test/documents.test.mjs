// What the documents say of the page's CSV file against the file the page
// writes: the guide for teachers (README.pl.md) names every column of its
// header, in order, and README.md gives their number.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

import * as R from "../src/results_csv.js";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const guide = readFileSync(join(root, "README.pl.md"), "utf8");

test("the documents name every column of the CSV file and give their number", () => {
  const header = R.toCsv([]).replace(/^\ufeff/, "").split("\r\n")[0].split(";");
  const paragraph = guide.split(/\n\n/).find((p) => p.startsWith("**Plik CSV w arkuszu.**"));
  assert.ok(paragraph, "README.pl.md has no paragraph on the CSV file");
  const text = paragraph.replace(/\s+/g, " ");
  // Each name whole (the column "Dobrze" is not the "dobrze" of "Procent
  // dobrze"), each after the one before it.
  let from = 0;
  header.forEach((column, i) => {
    const name = column.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    const at = text.slice(from).search(new RegExp(`(?<!\\p{L})${name}(?!\\p{L})`, "u"));
    assert.ok(at >= 0, `README.pl.md does not name the column „${column}”` +
                       (i ? ` after „${header[i - 1]}”` : ""));
    from += at + column.length;
  });
  // README.md gives their number.
  const readme = readFileSync(join(root, "README.md"), "utf8").replace(/\s+/g, " ");
  const stated = /one row per question, (\d+) columns/.exec(readme);
  assert.ok(stated, "README.md gives no number of the CSV file's columns");
  assert.equal(Number(stated[1]), header.length, "README.md's number of columns");
});
