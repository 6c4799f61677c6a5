// The table of the programs (editions/programs.tsv), as the tests read it:
// the same facts the build writes into the page, so that the tests check
// the page against the table rather than against a copy of it.

import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
const FIELDS = ["name", "edition", "build", "entry", "quit", "routine", "again", "title", "about"];

// In the table's order, which is the order of the programs' numbers for
// ilo_run; the page's menu shows them the other way round.
export const TABLE = readFileSync(join(root, "editions", "programs.tsv"), "utf8")
  .split("\n")
  .filter((line) => line !== "" && !line.startsWith("#"))
  .map((line, number) => {
    const values = line.split("\t");
    if (values.length !== FIELDS.length) throw new Error(`programs.tsv: ${line}`);
    const program = Object.fromEntries(FIELDS.map((field, i) => [field, values[i]]));
    return {
      ...program,
      number,
      build: program.build === "-" ? "" : program.build,
      again: program.again === "yes",
      // The edition as the page names it: "6.0 c".
      label: program.build === "-" ? program.edition : `${program.edition} ${program.build}`,
    };
  });

export const byName = (name) => {
  const program = TABLE.find((p) => p.name === name);
  if (!program) throw new Error(`no program ${name} in programs.tsv`);
  return program;
};
