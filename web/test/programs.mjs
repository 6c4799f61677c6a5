// The table of the programs (editions/programs.tsv), as the tests read it:
// the same facts the build writes into the page, so that the tests check
// the page against the table rather than against a copy of it.

import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
const FIELDS = ["name", "edition", "build", "entry", "quit", "routine", "again", "console",
                "title", "about", "files", "verdicts", "correction", "summary", "level",
                "source", "builds"];

// Every drill of the table, in its order, which is the order of their
// numbers for ilo_run.
export const ALL = readFileSync(join(root, "editions", "programs.tsv"), "utf8")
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
      console: program.console === "yes",
      // The edition as the page names it: "6.0 c".
      label: program.build === "-" ? program.edition : `${program.edition} ${program.build}`,
    };
  });

// The console programs, which come first: the page's menu shows them the
// other way round.
export const TABLE = ALL.filter((program) => program.console);

// The drills only the page runs (practice).
export const PAGE_ONLY = ALL.filter((program) => !program.console);

export const byName = (name) => {
  const program = ALL.find((p) => p.name === name);
  if (!program) throw new Error(`no program ${name} in programs.tsv`);
  return program;
};
