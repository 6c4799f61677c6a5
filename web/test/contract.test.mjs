// The page's platform layer (platform/platform_web.cc) keeps the contract
// of every platform (testkit/platform_contract.h): the contract suites,
// built over it into a WebAssembly module of their own
// (platform/platform_web_test.cc, build/web/platform_contract.js), run here
// under node with a scripted host that stands for the page.

import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const require = createRequire(import.meta.url);
const root = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
const CONTRACT = process.env.ILO_WEB_CONTRACT ||
  join(root, "build", "web", "platform_contract.js");

const EMPTY = new Uint8Array(0);
const concat = (...parts) => Uint8Array.from(parts.flatMap((part) => [...part]));

// The module's host as the suites arrange it: files in memory, every byte
// written kept, input and interruptions now or once a read or a pause
// waits. Like the page's host it only counts the interruptions and ends the
// read or the pause that waits; the module decides what they end.
class ContractHost {
  constructor() {
    this.reset();
  }

  // A fresh page for the next test.
  reset() {
    this.files = new Map();
    this.refused = new Set(); // names whose writes fail, as in a full storage
    this.output = [];
    this.input = EMPTY;
    this.later = null; // input that comes once a read waits
    this.onWait = 0; // the interruption that comes once a read waits
    this.onPause = 0; // ... once a pause waits
    this.reader = null; // { resolve, max } while a read waits
    this.sleeper = null; // { resolve, timer } while a pause waits
    this.kind = 0; // 0, 1 (interrupt) or 2 (hang-up)
    this.arrivals = 0;
  }

  // --- The suites' side (platform_web_test.cc) ---------------------------

  put(what, name, bytes) {
    if (what === "file") this.files.set(name, Uint8Array.from(bytes));
    else if (what === "refuse") this.refused.add(name);
    else if (what === "input") this.input = concat(this.input, bytes);
    else this.later = concat(this.later || EMPTY, bytes);
  }

  fetch(what, name) {
    if (what === "file") return this.files.get(name) || null;
    if (what === "names") {
      return new TextEncoder().encode([...this.files.keys()].sort().join("\n"));
    }
    return concat(...this.output);
  }

  interruptWhen(when, kind) {
    if (when === "now") this.arrive(kind);
    else if (when === "wait") this.onWait = kind;
    else this.onPause = kind;
  }

  // An interruption: counted, and the read or pause that waits ends.
  arrive(kind) {
    this.kind = kind === 2 ? 2 : this.kind || kind;
    this.arrivals += 1;
    if (this.reader) {
      const { resolve } = this.reader;
      this.reader = null;
      resolve(null);
    }
    if (this.sleeper) {
      const { resolve, timer } = this.sleeper;
      this.sleeper = null;
      clearTimeout(timer);
      resolve();
    }
  }

  // --- The module's side (the host of platform_web.cc) -------------------

  write(bytes) {
    this.output.push(Uint8Array.from(bytes));
  }

  writeError() {}

  // Bytes sent so far, or a wait: for what comes once a read waits, and
  // otherwise for ever, as a read that nothing will answer.
  read(max) {
    if (this.input.length > 0) return Promise.resolve(this.take(max));
    return new Promise((resolve) => {
      this.reader = { resolve, max };
      setImmediate(() => {
        if (this.onWait) {
          const kind = this.onWait;
          this.onWait = 0;
          this.arrive(kind);
        } else if (this.later && this.reader) {
          this.input = this.later;
          this.later = null;
          this.reader = null;
          resolve(this.take(max));
        }
      });
    });
  }

  take(max) {
    const bytes = this.input.subarray(0, max);
    this.input = this.input.subarray(bytes.length);
    return bytes;
  }

  now() {
    return performance.now();
  }

  sleepUntil(deadlineMs) {
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        this.sleeper = null;
        resolve();
      }, Math.max(0, deadlineMs - this.now()));
      this.sleeper = { resolve, timer };
      if (this.onPause) {
        const kind = this.onPause;
        this.onPause = 0;
        setImmediate(() => this.arrive(kind));
      }
    });
  }

  interrupted() {
    return this.kind;
  }

  interruptions() {
    return this.arrivals;
  }

  catchHangUp() {}
  beginEntry() {}
  exitForInterruption() {}

  fileExists(name) {
    return this.files.has(name);
  }

  readFile(name) {
    return this.files.get(name) || "nie ma takiego pliku";
  }

  writeFile(name, bytes) {
    if (this.refused.has(name)) return "brak miejsca";
    this.files.set(name, Uint8Array.from(bytes));
    return "";
  }
}

// The tests that do not apply to the page: its storage holds no
// directories beside the files, and its output is the page itself, with no
// reader that can go away (platform_contract.h, HasDirectories and
// OutputCanFail).
const SKIPPED = [
  "Web/PlatformFileContract.PresenceIgnoresDirectories/Web",
  "Web/PlatformInterruptionContract.AfterTheOutputIsLostTheRunClosesAtOnce/Web",
];

test("the page's platform keeps the contract of every platform", async () => {
  assert.ok(existsSync(CONTRACT),
            `the contract's module is missing: ${CONTRACT} (cmake --workflow --preset web)`);
  const lines = [];
  let ended;
  const status = await new Promise((done) => {
    ended = done;
    require(CONTRACT)({
      iloHost: new ContractHost(),
      iloTestDone: done,
      print: (line) => lines.push(line),
      printErr: (line) => lines.push(line),
    }).then((module) => module.callMain([]));
    // A test that waits for ever leaves node nothing to do: it ends here.
    process.once("beforeExit", () => done("unfinished"));
  });
  assert.ok(ended);
  const output = lines.join("\n");
  assert.equal(status, 0, output);
  const passed = lines.filter((line) => line.startsWith("[       OK ]"));
  const skipped = lines.filter((line) => line.startsWith("[  SKIPPED ]") &&
                                        line.includes("/Web ("));
  assert.deepEqual(skipped.map((line) => line.split(" ")[4]).sort(), SKIPPED, output);
  // Every other test of both suites ran and passed.
  assert.ok(passed.length >= 12, output);
});
