// The page's modules as the bundler sees them (web/src): what each
// imports, that none needs itself back through its imports, and that none
// keeps a variable of its own at its top level or sets a global, so that
// all of a part's state is in the instance the page makes of it.

import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, relative } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const require = createRequire(import.meta.url);
const esbuild = require("esbuild");
const source = join(dirname(fileURLToPath(import.meta.url)), "..", "src");

// The imports of each of the page's own modules, from page.js and the
// worker down, by file name.
function importGraph() {
  const graph = new Map();
  for (const entry of ["page.js", "service-worker.js"]) {
    const { metafile } = esbuild.buildSync({
      entryPoints: [join(source, entry)], bundle: true, write: false, metafile: true,
      format: "esm", logLevel: "silent",
    });
    for (const [path, input] of Object.entries(metafile.inputs)) {
      if (path.includes("node_modules")) continue;
      const name = relative(source, path);
      graph.set(name, input.imports.map((i) => i.path).filter((p) => !p.includes("node_modules"))
        .map((p) => relative(source, p)));
    }
  }
  return graph;
}

test("every module of the page is reached from page.js or the worker, and none from itself", () => {
  const graph = importGraph();
  const modules = readdirSync(source).filter((name) => name.endsWith(".js") && name !== "drills_code.js");
  assert.deepEqual([...graph.keys()].sort(), modules.sort());
  // A depth-first walk that finds a module again on its own path.
  const cycles = [];
  const walk = (name, path) => {
    if (path.includes(name)) {
      cycles.push([...path.slice(path.indexOf(name)), name].join(" -> "));
      return;
    }
    for (const next of graph.get(name) || []) walk(next, [...path, name]);
  };
  for (const name of graph.keys()) walk(name, []);
  assert.deepEqual(cycles, []);
});

test("no module keeps a variable at its top level or sets a global", () => {
  const found = [];
  for (const name of readdirSync(source).filter((n) => n.endsWith(".js"))) {
    readFileSync(join(source, name), "utf8").split("\n").forEach((line, i) => {
      // The modules are written with their top level at the line's start.
      if (/^(let|var)\s/.test(line)) found.push(`${name}:${i + 1}: ${line}`);
      // Two globals are the page's on purpose: the compiled code that its
      // own early script hands to the page's script, and the page's handle
      // for automation.
      const global = /^\s*(?:globalThis|self|window)\.(\w+)\s*=[^=]/.exec(line);
      if (global && !(name === "drills_code.js" && global[1] === "IloczynekCode") &&
          !(name === "page.js" && global[1] === "iloczynek")) {
        found.push(`${name}:${i + 1}: ${line.trim()}`);
      }
    });
  }
  assert.deepEqual(found, []);
});
