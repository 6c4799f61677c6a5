// A message file's lines on the page are the programs' own count: the
// kernel's CountLines through the page's module (ilo_count_lines), asked as
// the file panel asks it, over a host that gives only the files.

import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { before, describe, test } from "node:test";

import { MESSAGE_FILES } from "./message_files.mjs";
import { MODULE } from "./scripted.mjs";

const require = createRequire(import.meta.url);

describe("a message file's lines, counted by the kernel", () => {
  const files = new Map();
  let module = null;
  before(async () => {
    module = await require(MODULE)({
      iloHost: {
        fileExists: (name) => files.has(name),
        readFile: (name) => files.get(name) || "nie ma takiego pliku",
        interrupted: () => 0,
        interruptions: () => 0,
      },
    });
  });
  const count = (name) => module.ccall("ilo_count_lines", "number", ["string"], [name]);

  for (const c of MESSAGE_FILES) {
    test(c.name, () => {
      files.set("kpoz.txt", c.file);
      assert.equal(count("kpoz.txt"), c.lines);
    });
  }

  test("an absent file has none", () => {
    files.clear();
    assert.equal(count("kneg.txt"), 0);
  });
});
