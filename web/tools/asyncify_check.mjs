// Checks the drills module's Asyncify lists (ILO_ASYNCIFY_NEVER_WAITS and
// ILO_ASYNCIFY_READS_FILES_ONLY in web/CMakeLists.txt) against the code, as
// part of the web build:
//
//   node asyncify_check.mjs --list NEVER_WAITS --reads-files FILES_ONLY
//        --stdin-source CLASS --stdin-getter FUNCTION --names MODULE.wasm
//        --llvm-dis PATH --cxxfilt PATH --stamp OUT  BITCODE...
//
// (the lists one name a line; the functions that read only the page's files
// are judged as checkList below says).
//
// A function that the list keeps out of Asyncify's instrumentation must
// never be on the stack while the page waits, that is, it must not reach an
// import that waits (an EM_ASYNC_JS function of the host, or one of
// emscripten's own). Which functions reach one is worked out from the
// module's code: the LLVM bitcode of every source of the module, compiled
// with -flto -fwhole-program-vtables so that each virtual call names the
// class it is made through. A direct call is followed as it is; a virtual
// call goes to the functions in that slot of every vtable of that class and
// the classes derived from it; a call through any other function pointer
// (and a virtual call whose class cannot be read) may go to any function
// whose address is taken outside a vtable.
//
// The names are matched the way binaryen matches ASYNCIFY_REMOVE, escaped
// as binaryen escapes them, '*' matching any run of characters, on the
// function names of the linked module (the names section of the same link,
// made with --profiling-funcs): an entry for a function that the link drops
// after Asyncify (an export nothing uses) does nothing. The build fails on:
//   - a listed function that can wait, named with the calls by which it does;
//   - an entry that matches no function of the module (a function renamed,
//     removed or inlined away);
//   - a listed function of the project's own (its name holds "ilo") that is
//     missing from the bitcode, so that it cannot be judged.
// On success the stamp file gets a short account of what was checked.

import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

// The imports that Asyncify takes as waiting (emscripten's ASYNCIFY_IMPORTS
// by default, EM_ASYNC_JS functions among them), as symbols in the bitcode.
export const WAITING_IMPORTS = [
  "__asyncjs__*",
  "emscripten_sleep",
  "emscripten_wget",
  "emscripten_wget_data",
  "emscripten_idb_*",
  "emscripten_scan_registers",
  "emscripten_lazy_load_code",
  "emscripten_fiber_swap",
  "SDL_Delay",
  "_emval_await",
  "_dlopen_js",
];

// The bytes of a pointer in the module (wasm32): a vtable's slots.
const POINTER_BYTES = 4;

// '*' as any run of characters, everything else literally, the whole name.
export function wildcard(pattern) {
  const parts = pattern.split("*").map((part) => part.replace(/[\\^$.+?()[\]{}|]/g, "\\$&"));
  return new RegExp(`^${parts.join("[^]*")}$`);
}

// Binaryen's escaping of a function name: every character that is not an
// identifier character of the text format becomes \xx (two lower-case hex
// digits of its byte).
export function binaryenEscape(name) {
  let out = "";
  for (const byte of Buffer.from(name, "utf8")) {
    const ch = String.fromCharCode(byte);
    if (/[0-9A-Za-z!#$%&'*+\-./:<=>?@^_`|~]/.test(ch)) out += ch;
    else out += `\\${byte.toString(16).padStart(2, "0")}`;
  }
  return out;
}

// An LLVM name as written in the text form: @name or @"quoted".
const NAME = String.raw`@(?:"((?:[^"\\]|\\.)*)"|([-\w$.]+))`;
const llvmName = (match, at) => (match[at] !== undefined ? match[at] : match[at + 1]);

// The parts of a top-level list (between brackets), split at its commas.
function splitTop(text) {
  const items = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (ch === "(" || ch === "[" || ch === "{" || ch === "<") depth++;
    else if (ch === ")" || ch === "]" || ch === "}" || ch === ">") depth--;
    else if (ch === '"') {
      i = text.indexOf('"', i + 1);
    } else if (ch === "," && depth === 0) {
      items.push(text.slice(start, i).trim());
      start = i + 1;
    }
  }
  items.push(text.slice(start).trim());
  return items.filter((item) => item !== "");
}

// One module's LLVM text (llvm-dis): its functions with their direct calls
// and indirect call sites, its vtables, the functions whose address it takes
// outside a vtable. Names of internal symbols and distinct type ids are made
// unique with the module's key.
export function parseModule(text, key) {
  const lines = text.split("\n");
  const metadata = new Map();
  for (const line of lines) {
    const m = /^!(\d+) = (distinct )?!\{(.*)\}$/.exec(line);
    if (m) metadata.set(m[1], { distinct: Boolean(m[2]), body: m[3] });
  }
  const typeId = (ref) => {
    const named = /^!"(.*)"$/.exec(ref);
    if (named) return named[1];
    const node = /^!(\d+)$/.exec(ref);
    return node ? `${key}#!${node[1]}` : null;
  };
  const internal = new Set();
  const declared = new Set();
  const defined = new Set();
  const importGroups = new Map();
  for (const line of lines) {
    let m = new RegExp(`^define ([^@]*)${NAME}\\(`).exec(line);
    if (m) {
      const name = llvmName(m, 2);
      defined.add(name);
      if (/\b(internal|private)\b/.test(m[1])) internal.add(name);
      continue;
    }
    m = new RegExp(`^declare [^@]*${NAME}\\(.*?(?: #(\\d+))?$`).exec(line);
    if (m) {
      declared.add(llvmName(m, 1));
      if (m[3] !== undefined) importGroups.set(llvmName(m, 1), m[3]);
    }
  }
  // The name a declared function is imported by (EM_ASYNC_JS functions are
  // imported as __asyncjs__<name>), from its attribute group.
  const importNames = new Map();
  for (const line of lines) {
    const m = /^attributes #(\d+) = \{.*"wasm-import-name"="([^"]*)"/.exec(line);
    if (m) importNames.set(m[1], m[2]);
  }
  const waitingImport = (name) => {
    if (!declared.has(name)) return false;
    const imported = importNames.get(importGroups.get(name)) ?? name;
    return WAITING_IMPORTS.some((p) => wildcard(p).test(imported));
  };
  const symbol = (name) => (internal.has(name) ? `${key}:${name}` : name);
  const isFunction = (name) => defined.has(name) || declared.has(name);

  const functions = [];
  const vtables = [];
  const addressTaken = new Set();
  const takenIn = (textPart) => {
    for (const m of textPart.matchAll(new RegExp(NAME, "g"))) {
      const name = llvmName(m, 1);
      if (isFunction(name) && !name.startsWith("llvm.")) addressTaken.add(symbol(name));
    }
  };
  let current = null;
  for (const line of lines) {
    if (current) {
      if (line === "}") {
        functions.push(current.fn);
        current = null;
      } else {
        current.body.push(line);
      }
      continue;
    }
    const def = new RegExp(`^define [^@]*${NAME}\\(`).exec(line);
    if (def) {
      const name = llvmName(def, 1);
      current = { fn: { symbol: symbol(name), name, calls: new Set(), virtualCalls: [], pointerCalls: 0 }, body: [] };
      current.fn.body = current.body;
      continue;
    }
    const global = new RegExp(`^${NAME} = (.*)$`).exec(line);
    if (global) {
      const name = llvmName(global, 1);
      const rest = global[3];
      if (/^_ZTV/.test(name) && /\bconstant\b/.test(rest))
        vtables.push({ symbol: name, ...parseVtable(rest, symbol, isFunction, metadata, typeId) });
      else takenIn(rest);
    }
  }
  for (const fn of functions) readBody(fn, { symbol, isFunction, waitingImport, typeId, takenIn });
  return { functions, vtables, addressTaken, declared: [...declared] };
}

function parseVtable(rest, symbol, isFunction, metadata, typeId) {
  // constant { [N x i8*], ... } { [N x i8*] [i8* null, i8* bitcast (...), ...], ... }, align 4, !type !0, ...
  const start = rest.indexOf("} {");
  const open = start >= 0 ? start + 2 : rest.indexOf("{");
  let depth = 0;
  let end = open;
  for (; end < rest.length; end++) {
    if (rest[end] === "{") depth++;
    else if (rest[end] === "}" && --depth === 0) break;
  }
  const init = rest.slice(open + 1, end);
  const slots = [];
  for (const part of splitTop(init)) {
    const array = /^\[\d+ x [^\]]*\] \[(.*)\]$/s.exec(part);
    for (const element of array ? splitTop(array[1]) : [part]) {
      const names = [...element.matchAll(new RegExp(NAME, "g"))].map((m) => llvmName(m, 1)).filter(isFunction);
      slots.push(names.length > 0 ? symbol(names[names.length - 1]) : null);
    }
  }
  const types = [];
  for (const m of rest.slice(end).matchAll(/!type !(\d+)/g)) {
    const node = metadata.get(m[1]);
    const fields = node && /^i64 (\d+), (!.*)$/.exec(node.body);
    if (fields) types.push({ offset: Number(fields[1]), id: typeId(fields[2]) });
  }
  return { slots, types };
}

// The calls of one function's body. An indirect call's callee traced back
// through SSA: %f = load <fnty>, %slot; %slot = getelementptr %vtable, K;
// the class from llvm.type.test on %vtable (or a bitcast of it).
function readBody(fn, { symbol, isFunction, waitingImport, typeId, takenIn }) {
  const defs = new Map();
  const tests = new Map();
  for (const line of fn.body) {
    const m = /^\s*(%[-\w$.]+) = (.*)$/.exec(line);
    if (m) defs.set(m[1], m[2]);
    const test = /@llvm\.(?:public\.)?type\.test\(i8\* (%[-\w$.]+), metadata (![^)]*)\)/.exec(line);
    if (test) tests.set(test[1], typeId(test[2]));
  }
  const classOf = (vtable) => {
    if (tests.has(vtable)) return tests.get(vtable);
    for (const [value, def] of defs) {
      const cast = /^bitcast .* (%[-\w$.]+) to i8\*$/.exec(def);
      if (cast && cast[1] === vtable && tests.has(value)) return tests.get(value);
    }
    return null;
  };
  // The vtable slots a value may be loaded from: through phis, a
  // getelementptr on a vtable (slot K), or the vtable itself (slot 0).
  const incoming = (def) => [...def.matchAll(/\[ (%[-\w$.]+), %[-\w$.]+ \]/g)].map((m) => m[1]);
  const slotsOf = (pointer, seen) => {
    if (seen.has(pointer)) return [];
    seen.add(pointer);
    const def = defs.get(pointer) ?? "";
    if (def.startsWith("phi ")) {
      const values = incoming(def);
      const parts = values.map((v) => slotsOf(v, seen));
      return values.length > 0 && parts.every(Boolean) ? parts.flat() : null;
    }
    const gep = /^getelementptr inbounds .* (%[-\w$.]+), i(?:32|64) (\d+)$/.exec(def);
    const [vtable, slot] = gep ? [gep[1], Number(gep[2])] : [pointer, 0];
    const id = classOf(vtable);
    return id ? [{ id, slot }] : null;
  };
  const resolve = (callee, seen = new Set()) => {
    if (seen.has(callee)) return [];
    seen.add(callee);
    const def = defs.get(callee) ?? "";
    if (def.startsWith("phi ")) {
      const values = incoming(def);
      const parts = values.map((v) => resolve(v, seen));
      return values.length > 0 && parts.every(Boolean) ? parts.flat() : null;
    }
    const load = /^load .* (%[-\w$.]+)(?:, align \d+)?(?:, ![-\w.]+ !\d+)*$/.exec(def);
    return load ? slotsOf(load[1], new Set()) : null;
  };
  fn.waits = [];
  for (const line of fn.body) {
    const call = /\b(?:call|invoke)\b/.exec(line);
    if (!call) {
      takenIn(line);
      continue;
    }
    const tail = line.slice(call.index);
    // The callee: the first name that an argument list follows, or the
    // function a bitcast callee casts.
    const direct = /^.*?(@(?:"(?:[^"\\]|\\.)*"|[-\w$.]+)|%[-\w$.]+)\(/.exec(tail);
    const cast = /^\S+ [^@%]*?bitcast \([^@]*?(@(?:"(?:[^"\\]|\\.)*"|[-\w$.]+)) to [^(]*\([^)]*\)\*\)\(/.exec(tail);
    const head = cast && (!direct || cast[0].length <= direct[0].length) ? cast : direct;
    if (!head) {
      takenIn(tail);
      continue;
    }
    const target = head[1];
    if (target.startsWith("@")) {
      const name = target.startsWith('@"') ? target.slice(2, -1) : target.slice(1);
      if (waitingImport(name)) fn.waits.push(name);
      if (isFunction(name) && !name.startsWith("llvm.")) fn.calls.add(symbol(name));
    } else {
      const sites = resolve(target);
      if (sites) fn.virtualCalls.push(...sites);
      else fn.pointerCalls++;
    }
    takenIn(tail.slice(head[0].length));
  }
  delete fn.body;
}

// Every function (by symbol) that can reach a waiting import, each with the
// next function on one way there (or the import's name). Vtables left out
// (by symbol) take their class out of the hierarchy; extra roots are
// functions taken as waiting, with the reason given; functions cut are
// taken as never waiting.
export function waitingFunctions(modules, { leftOut = new Set(), roots = new Map(), cut = new Set() } = {}) {
  const functions = new Map();
  const vtables = modules.flatMap((m) => m.vtables).filter((v) => !leftOut.has(v.symbol));
  const pointerTargets = new Set();
  for (const m of modules) for (const name of m.addressTaken) pointerTargets.add(name);
  for (const m of modules) for (const fn of m.functions) functions.set(fn.symbol, fn);
  const slotTargets = (id, slot) => {
    const out = new Set();
    for (const v of vtables)
      for (const t of v.types)
        if (t.id === id) {
          const target = v.slots[t.offset / POINTER_BYTES + slot];
          if (target) out.add(target);
        }
    return out;
  };
  const callees = new Map();
  for (const fn of functions.values()) {
    const out = new Set(fn.calls);
    for (const site of fn.virtualCalls) for (const t of slotTargets(site.id, site.slot)) out.add(t);
    if (fn.pointerCalls > 0) for (const t of pointerTargets) out.add(t);
    callees.set(fn.symbol, out);
  }
  const next = new Map();
  for (const fn of functions.values()) if (fn.waits.length > 0) next.set(fn.symbol, { import: fn.waits[0] });
  for (const [symbol, reason] of roots) next.set(symbol, { import: reason });
  for (let changed = true; changed; ) {
    changed = false;
    for (const [name, out] of callees) {
      if (next.has(name) || cut.has(name)) continue;
      for (const callee of out)
        if (next.has(callee)) {
          next.set(name, { via: callee });
          changed = true;
          break;
        }
    }
  }
  return { next, functions };
}

// The way from a waiting function to the import it reaches, as names.
function wayOut(symbol, next, display) {
  const way = [display(symbol)];
  const seen = new Set([symbol]);
  for (let step = next.get(symbol); step; step = next.get(step.via)) {
    if (step.import) {
      way.push(step.import);
      break;
    }
    if (seen.has(step.via)) break;
    seen.add(step.via);
    way.push(display(step.via));
  }
  return way;
}

// The verdict on the lists. entries: the functions that never wait;
// fileEntries: those that are handed only the page's files (read from
// memory), never standard input. These are judged with standardInput.source's
// class taken out of the hierarchy and standardInput.getter (the call that
// hands standard input out) taken as waiting; elsewhere they count as never
// waiting, so that a caller of theirs is judged on what else it calls.
// moduleNames: the function names of the linked module (unescaped);
// modules: parseModule's results; demangled: symbol -> the name the module
// gives it.
export function checkList({ entries, fileEntries = [], standardInput, moduleNames, modules, demangled }) {
  const errors = [];
  const display = (symbol) => demangled.get(symbol) ?? symbol;
  const symbols = new Set(modules.flatMap((m) => m.functions.map((fn) => fn.symbol)));
  if (!modules.some((m) => m.functions.some((fn) => fn.waits.length > 0)))
    errors.push("no function of the module calls an import that waits: the bitcode given is not the module's");
  const bySymbolName = new Map();
  for (const symbol of symbols) {
    const name = binaryenEscape(display(symbol));
    if (!bySymbolName.has(name)) bySymbolName.set(name, []);
    bySymbolName.get(name).push(symbol);
  }
  const names = moduleNames.map((raw) => ({ raw, escaped: binaryenEscape(raw) }));
  // Each listed function of the module, with the entry that lists it and
  // its symbols in the bitcode.
  const listed = (list) => {
    const out = [];
    for (const entry of list) {
      const pattern = wildcard(binaryenEscape(entry));
      const matched = names.filter((n) => pattern.test(n.escaped));
      if (matched.length === 0) errors.push(`"${entry}" matches no function of the module: take it off the list`);
      for (const { raw, escaped } of matched) {
        const found = bySymbolName.get(escaped) ?? bySymbolName.get(escaped.replace(/\.\d+$/, ""));
        if (!found && /\bilo(::|_)/.test(raw))
          errors.push(`${raw} (listed as "${entry}") is not in the bitcode, so whether it waits is unknown`);
        out.push({ raw, entry, symbols: found ?? [] });
      }
    }
    return out;
  };
  const neverWaits = listed(entries);
  const readers = listed(fileEntries);
  const readerSymbols = new Set(readers.flatMap((r) => r.symbols));
  const strict = waitingFunctions(modules, { cut: readerSymbols });
  let files = strict;
  if (fileEntries.length > 0) {
    const leftOut = new Set(
      modules.flatMap((m) => m.vtables.map((v) => v.symbol)).filter((v) => display(v) === `vtable for ${standardInput.source}`),
    );
    const getter = wildcard(standardInput.getter);
    const roots = new Map([...symbols].filter((s) => getter.test(display(s))).map((s) => [s, `standard input (${display(s)})`]));
    if (leftOut.size === 0) errors.push(`standard input's class ${standardInput.source} has no vtable in the bitcode`);
    if (roots.size === 0) errors.push(`no function of the bitcode is ${standardInput.getter}, the call that hands standard input out`);
    files = waitingFunctions(modules, { leftOut, roots });
  }
  const judge = (list, rule, seen) => {
    for (const { raw, entry, symbols: found } of list)
      for (const symbol of found)
        if (rule.next.has(symbol) && !seen.has(symbol)) {
          seen.add(symbol);
          errors.push(`${raw} (listed as "${entry}") can wait: ${wayOut(symbol, rule.next, display).join(" -> ")}`);
        }
  };
  const reported = new Set();
  judge(readers, files, reported);
  judge(neverWaits.filter((n) => !n.symbols.some((s) => readerSymbols.has(s))), strict, reported);
  const kept = new Set([...neverWaits, ...readers].map((n) => n.raw)).size;
  return { errors, kept, waiting: strict.next.size };
}

// The function names of a linked module's names section.
export function wasmFunctionNames(bytes) {
  let at = 8;
  const leb = () => {
    let value = 0;
    let shift = 0;
    for (;;) {
      const byte = bytes[at++];
      value += (byte & 0x7f) * 2 ** shift;
      shift += 7;
      if (byte < 0x80) return value;
    }
  };
  const names = [];
  while (at < bytes.length) {
    const id = bytes[at++];
    const size = leb();
    const end = at + size;
    if (id === 0) {
      const length = leb();
      const title = Buffer.from(bytes.subarray(at, at + length)).toString("utf8");
      at += length;
      while (title === "name" && at < end) {
        const sub = bytes[at++];
        const subSize = leb();
        const subEnd = at + subSize;
        if (sub === 1) {
          for (let count = leb(); count > 0; count--) {
            leb();
            const nameLength = leb();
            names.push(Buffer.from(bytes.subarray(at, at + nameLength)).toString("utf8"));
            at += nameLength;
          }
        }
        at = subEnd;
      }
    }
    at = end;
  }
  return names;
}

function main(argv) {
  const { values: options, positionals: bitcode } = parseArgs({
    args: argv,
    allowPositionals: true,
    options: Object.fromEntries(
      ["list", "reads-files", "stdin-source", "stdin-getter", "names", "llvm-dis", "cxxfilt", "stamp"].map((name) => [
        name,
        { type: "string" },
      ]),
    ),
  });
  for (const required of ["list", "names", "llvm-dis", "cxxfilt", "stamp"])
    if (!options[required]) throw new Error(`--${required} is missing`);
  const lines = (file) => (file ? fs.readFileSync(file, "utf8").split("\n").filter((line) => line !== "") : []);
  const entries = lines(options.list);
  const fileEntries = lines(options["reads-files"]);
  const modules = bitcode.map((file) =>
    parseModule(execFileSync(options["llvm-dis"], [file, "-o", "-"], { encoding: "utf8", maxBuffer: 1 << 28 }), file),
  );
  const all = new Map(modules.flatMap((m) => [...m.functions.map((fn) => [fn.symbol, fn.name]), ...m.vtables.map((v) => [v.symbol, v.symbol])]));
  const symbols = [...all.keys()];
  const plain = [...all.values()];
  const out = execFileSync(options.cxxfilt, [], { input: `${plain.join("\n")}\n`, encoding: "utf8", maxBuffer: 1 << 28 }).split("\n");
  const demangled = new Map(symbols.map((s, i) => [s, out[i]]));
  const moduleNames = wasmFunctionNames(fs.readFileSync(options.names));
  const standardInput = { source: options["stdin-source"], getter: options["stdin-getter"] };
  const { errors, kept, waiting } = checkList({ entries, fileEntries, standardInput, moduleNames, modules, demangled });
  if (errors.length > 0) {
    console.error(`The Asyncify "never waits" list (ILO_ASYNCIFY_NEVER_WAITS, web/CMakeLists.txt):`);
    for (const error of errors) console.error(`  ${error}`);
    return 1;
  }
  fs.writeFileSync(
    options.stamp,
    `${entries.length + fileEntries.length} entries keep ${kept} of the module's ${moduleNames.length} functions out of Asyncify's instrumentation;\n` +
      `none of them is among the ${waiting} functions that can reach an import that waits.\n`,
  );
  return 0;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === fs.realpathSync(process.argv[1])) {
  process.exitCode = main(process.argv.slice(2));
}
