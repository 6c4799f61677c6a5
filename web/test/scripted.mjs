// Runs the page's module under node with a scripted pupil and clock, and the
// console programs' routines (ilo_web_reference) with the same script, each
// giving the same record: writes, pauses, error lines, exit status, files.

import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { ALL, TABLE } from "./programs.mjs";
import { RunHost } from "../src/host.js";
import { FileStore } from "../src/file_store.js";

const require = createRequire(import.meta.url);

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");

export const MODULE = process.env.ILO_WEB_MODULE ||
  join(root, "build", "web", "iloczynek.js");
export const REFERENCE = process.env.ILO_WEB_REFERENCE ||
  join(root, "build", "web-reference", "bin", "ilo_web_reference");

// The console programs' names; their places are their numbers for ilo_run
// (web/src/web_main.cc).
export const PROGRAMS = TABLE.map((program) => program.name);
// Every drill's number for ilo_run, by its name.
const NUMBERS = new Map(ALL.map((program) => [program.name, program.number]));

export function requireBuilt() {
  for (const [what, path, how] of [
    ["the web module", MODULE, "cmake --workflow --preset web"],
    ["the console reference", REFERENCE, "see .ci/stages/60-web.sh"],
  ]) {
    if (!existsSync(path)) throw new Error(`${what} is missing: ${path} (${how})`);
  }
}

const hex = (bytes) => Buffer.from(bytes).toString("hex");

// The record in the form ilo_web_reference prints.
function record({ events, errors, status, files }) {
  const lines = events.map((e) => (e.ms !== undefined ? `S ${e.ms}` : `W ${hex(e.bytes)}`));
  for (const line of errors) lines.push(`E ${hex(line)}`);
  lines.push(`X ${status}`);
  for (const name of [...files.keys()].sort()) {
    lines.push(`F ${name} ${hex(files.get(name))}`);
  }
  return lines.join("\n") + "\n";
}

// Splits the input as a terminal hands it over: a line at a time, each with
// its LF; what follows the last LF comes as a last piece.
function piecesOf(input) {
  const pieces = [];
  let start = 0;
  for (let i = 0; i < input.length; ++i) {
    if (input[i] === 10) {
      pieces.push(input.subarray(start, i + 1));
      start = i + 1;
    }
  }
  if (start < input.length) pieces.push(input.subarray(start));
  return pieces;
}

// A RunHost whose pupil, clock and pauses are scripted; files live in
// memory. Every read and every pause still goes through a promise, as in
// the page.
export class ScriptedHost extends RunHost {
  constructor({ input, clockStart, clockStep, files }) {
    const store = new FileStore(null);
    for (const [name, bytes] of Object.entries(files || {})) store.write(name, bytes);
    super({ output: { write() {} }, files: store, now: () => 0 });
    this.pieces = piecesOf(input);
    this.clock = clockStart >>> 0;
    this.clockStep = clockStep >>> 0;
    this.events = [];
    this.errors = [];
  }

  write(bytes) {
    this.events.push({ bytes: Uint8Array.from(bytes) });
  }

  writeError(bytes) {
    this.errors.push(Uint8Array.from(bytes));
  }

  read(max) {
    if (this.pending.length === 0) this.pending = this.pieces.shift() || new Uint8Array(0);
    const bytes = this.pending.subarray(0, max);
    this.pending = this.pending.subarray(bytes.length);
    return new Promise((done) => setImmediate(() => done(bytes)));
  }

  sleepUntil(deadlineMs, ms) {
    this.events.push({ ms });
    return new Promise((done) => setImmediate(done));
  }

  clockNs() {
    const value = this.clock;
    this.clock = (this.clock + this.clockStep) >>> 0;
    return value;
  }
}

let factory = null;

// A fresh instance of the page's module over `host`.
async function drillOn(host) {
  factory = factory || require(MODULE);
  return factory({ iloHost: host });
}

// Runs the program to its end in a fresh instance of the page's module
// over `host`; gives its exit status.
export async function runOnHost(host, program) {
  const drill = await drillOn(host);
  const number = NUMBERS.has(program) ? NUMBERS.get(program) : -1;
  return drill.ccall("ilo_run", "number", ["number"], [number], { async: true });
}

// The page's module on one script; the record it gives.
export async function runWeb({ program, input, clockStart, clockStep, files }) {
  const host = new ScriptedHost({ input, clockStart, clockStep, files });
  const status = await runOnHost(host, program);
  return record({ events: host.events, errors: host.errors, status,
                  files: new Map([...host.files.memory]) });
}

// A practice set of `questions` on the page's module (ilo_practice), its
// questions from nextAsk(question) and its summary's lines from
// practiceProgress() as the page's host gives them. Gives the exit status,
// the bytes written as text, the questions nextAsk was asked for, and the
// host (its files, its judgements). `Host` is the host's class:
// ScriptedHost or one derived from it.
export async function runPractice({ questions, nextAsk, practiceProgress, input, clockStart = 1,
                                    clockStep = 2654435761, files,
                                    Host = ScriptedHost }) {
  const host = new Host({ input, clockStart, clockStep, files });
  const askedFor = [];
  if (nextAsk) {
    host.nextAsk = (question) => {
      askedFor.push(question);
      return nextAsk(question);
    };
  }
  if (practiceProgress) host.practiceProgress = practiceProgress;
  const drill = await drillOn(host);
  const status = await drill.ccall("ilo_practice", "number", ["number"], [questions],
                                   { async: true });
  const text = host.events.filter((e) => e.bytes)
    .map((e) => Buffer.from(e.bytes).toString("latin1")).join("");
  return { status, text, askedFor, host };
}

// The console program's routine on the same script; the record it gives.
export function runConsole({ program, input, clockStart, clockStep, files }) {
  const dir = mkdtempSync(join(tmpdir(), "ilo-web-"));
  try {
    for (const [name, bytes] of Object.entries(files || {})) {
      writeFileSync(join(dir, name), bytes);
    }
    return execFileSync(REFERENCE, [program, String(clockStart >>> 0),
                                    String(clockStep >>> 0), dir],
                        { input, encoding: "latin1", maxBuffer: 1 << 28 });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// A record made readable for a failure message: bytes as text, pauses as
// {ms}.
export function readable(text) {
  return text.split("\n").map((line) => {
    const [kind, ...rest] = line.split(" ");
    const show = (h) => JSON.stringify(Buffer.from(h, "hex").toString("latin1"));
    if (kind === "W" || kind === "E") return `${kind} ${show(rest[0])}`;
    if (kind === "F") return `F ${rest[0]} ${show(rest[1])}`;
    return line;
  }).join("\n");
}
