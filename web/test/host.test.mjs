// The page's console in cooked mode, the Stop control and the files kept in
// the browser's storage (web/src/host.js), without a browser.

import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { describe, test } from "node:test";

const require = createRequire(import.meta.url);
const { RunHost, FileStore, RunInterrupted } = require("../src/host.js");

const text = (bytes) => Buffer.from(bytes).toString("utf8");

function makeHost(files = new FileStore(null)) {
  const screen = [];
  const host = new RunHost({
    output: { write: (data) => screen.push(typeof data === "string" ? data : text(data)) },
    files,
    now: () => 0,
  });
  return { host, screen: () => screen.join("") };
}

// Everything the program would read until the end of input.
async function readAll(host) {
  const reads = [];
  for (;;) {
    const bytes = await host.read(1 << 16);
    if (bytes.length === 0) return reads;
    reads.push(text(bytes));
  }
}

describe("cooked mode", () => {
  const cases = [
    { name: "a line with Enter", keys: ["28\r"], reads: ["28\n"], screen: "28\r\n" },
    { name: "Backspace edits the line", keys: ["29\x7f8\r"], reads: ["28\n"],
      screen: "29\b \b8\r\n" },
    { name: "Backspace at the start of a line does nothing", keys: ["\x7f\x7f5\r"],
      reads: ["5\n"], screen: "5\r\n" },
    { name: "Backspace takes a whole character, not a byte", keys: ["z\u0105\x7f\r"],
      reads: ["z\n"], screen: "z\u0105\b \b\r\n" },
    { name: "keys beyond ASCII are sent as UTF-8", keys: ["\u017c\u00f3\u0142w\r"],
      reads: ["\u017c\u00f3\u0142w\n"], screen: "\u017c\u00f3\u0142w\r\n" },
    { name: "a pasted CR LF is one Enter", keys: ["1\r\n2\r\n"], reads: ["1\n", "2\n"],
      screen: "1\r\n2\r\n" },
    { name: "arrows and function keys are left out", keys: ["4\x1b[D\x1bOP\x1b[15~2\r"],
      reads: ["42\n"], screen: "42\r\n" },
    { name: "Ctrl-U erases the line", keys: ["123\x157\r"], reads: ["7\n"],
      screen: "123\b \b\b \b\b \b7\r\n" },
    { name: "other control keys are left out, a tab is kept", keys: ["\x01\t5\x1a\r"],
      reads: ["\t5\n"], screen: "\t5\r\n" },
    { name: "Ctrl-D sends the line typed so far without a line end",
      keys: ["ko\x04niec\r"], reads: ["ko", "niec\n"], screen: "koniec\r\n" },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const { host, screen } = makeHost();
      for (const k of c.keys) host.key(k);
      host.key("\x04"); // the end of input, so that readAll ends
      assert.deepEqual(await readAll(host), c.reads);
      assert.equal(screen(), c.screen);
    });
  }

  test("Ctrl-D at the start of a line is the end of input", async () => {
    const { host } = makeHost();
    host.key("\x04");
    assert.equal((await host.read(100)).length, 0);
  });

  test("a read waits for Enter and gets at most what it asks for", async () => {
    const { host } = makeHost();
    let got = null;
    const reading = host.read(3).then((bytes) => { got = text(bytes); });
    host.key("12345");
    await Promise.resolve();
    assert.equal(got, null);
    host.key("\r");
    await reading;
    assert.equal(got, "123");
    assert.equal(text(await host.read(100)), "45\n");
  });

  test("type-ahead is kept until the program announces its first entry", async () => {
    const { host, screen } = makeHost();
    host.key("7\r");
    assert.equal(text(await host.read(100)), "7\n");
    assert.equal(screen(), "7\r\n");
  });

  test("an announced entry drops what was typed before it", async () => {
    const { host } = makeHost();
    host.key("7\r8");
    host.beginEntry();
    host.key("9\r");
    assert.equal(text(await host.read(100)), "9\n");
  });

  test("after the first entry, keys typed during a pause are neither echoed nor kept",
       async () => {
    const { host, screen } = makeHost();
    host.beginEntry();
    host.key("1\r");
    await host.read(100);
    const pause = host.sleepUntil(0, 99);
    host.key("55\r");
    await pause;
    host.beginEntry();
    host.key("6\r");
    assert.equal(text(await host.read(100)), "6\n");
    assert.equal(screen(), "1\r\n6\r\n");
  });
});

describe("the Stop control", () => {
  // Whether a read ends before any further key: its result, or "waiting".
  const settles = (promise) => Promise.race([
    promise.then((bytes) => (bytes === null ? "interrupted" : text(bytes))),
    new Promise((done) => setImmediate(() => done("waiting"))),
  ]);

  test("before the program announces an entry, Stop ends every read", async () => {
    const { host } = makeHost();
    const reading = host.read(100);
    host.interrupt();
    assert.equal(await settles(reading), "interrupted");
    host.key("3\r");
    assert.equal(await settles(host.read(100)), "interrupted");
    assert.equal(host.interrupted(), 1);
  });

  test("Stop ends the read of the entry it came after; the next one waits",
       async () => {
    const { host } = makeHost();
    host.beginEntry();
    const reading = host.read(100);
    host.key("12");
    host.interrupt();
    assert.equal(await settles(reading), "interrupted");
    const next = host.read(100);
    assert.equal(await settles(next), "waiting");
    host.key("3\r");
    assert.equal(await settles(next), "123\n");
  });

  test("Stop between the announcement and the read is not missed", async () => {
    const { host } = makeHost();
    host.beginEntry();
    host.interrupt();
    assert.equal(await settles(host.read(100)), "interrupted");
  });

  test("at the closing pause after Stop, ENTER or a second Stop ends the wait",
       async () => {
    const { host } = makeHost();
    host.beginEntry();
    host.interrupt();
    host.beginEntry();
    const pause = host.read(100);
    assert.equal(await settles(pause), "waiting");
    host.key("\r");
    assert.equal(await settles(pause), "\n");
    host.beginEntry();
    const again = host.read(100);
    host.interrupt();
    assert.equal(await settles(again), "interrupted");
  });

  test("Ctrl-C is the interrupt key", () => {
    const { host } = makeHost();
    assert.equal(host.interrupted(), 0);
    host.key("4\x03");
    assert.equal(host.interrupted(), 1);
  });

  test("a pause ends at once, and later pauses do not wait", async (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const { host } = makeHost();
    const pause = host.sleepUntil(60_000, 99).then(() => new Uint8Array(0));
    assert.equal(await settles(pause), "waiting");
    host.interrupt();
    assert.equal(await settles(pause), "");
    const later = host.sleepUntil(60_000, 99).then(() => new Uint8Array(0));
    assert.equal(await settles(later), "");
  });

  test("the run ends by an exception the page knows", () => {
    const { host } = makeHost();
    host.interrupt();
    assert.throws(() => host.exitForInterruption(), RunInterrupted);
  });
});

describe("the page going away (hang-up)", () => {
  test("a program that asked for it: output dropped, input ended, pauses passed",
       async () => {
    const { host, screen } = makeHost();
    host.catchHangUp();
    host.beginEntry();
    host.key("12");
    const reading = host.read(100);
    host.hangUp();
    assert.equal((await reading).length, 0);
    assert.equal(host.interrupted(), 2);
    host.write(Buffer.from("summary"));
    host.writeError(Buffer.from("warning"));
    assert.equal(screen(), "12");
    assert.equal((await host.read(100)).length, 0);
    await host.sleepUntil(Number.MAX_SAFE_INTEGER, 99);
  });

  test("a program that did not ask for it goes with the page, unchanged", () => {
    const { host, screen } = makeHost();
    host.hangUp();
    assert.equal(host.interrupted(), 0);
    host.write(Buffer.from("x"));
    assert.equal(screen(), "x");
  });
});

describe("files in the browser's storage", () => {
  // localStorage as the page meets it: strings only, and a quota.
  class Storage {
    constructor(quota = Infinity) {
      this.items = new Map();
      this.quota = quota;
    }
    getItem(key) { return this.items.has(key) ? this.items.get(key) : null; }
    setItem(key, value) {
      if (value.length > this.quota) {
        const e = new Error("exceeded the quota");
        e.name = "QuotaExceededError";
        throw e;
      }
      this.items.set(key, String(value));
    }
    removeItem(key) { this.items.delete(key); }
  }

  test("every byte value comes back as it was stored", () => {
    const store = new FileStore(new Storage());
    const all = Uint8Array.from({ length: 256 * 40 }, (_, i) => i % 256);
    assert.equal(store.write("kpoz.txt", all), "");
    assert.deepEqual(store.read("kpoz.txt"), all);
    assert.equal(store.has("kpoz.txt"), true);
    assert.equal(store.has("kneg.txt"), false);
    assert.equal(store.read("kneg.txt"), "No such file or directory");
  });

  test("a write over the quota leaves the earlier file whole and says why", () => {
    const store = new FileStore(new Storage(10));
    store.write("raport.txt", Buffer.from("stary"));
    assert.equal(store.write("raport.txt", new Uint8Array(11)), "No space left on device");
    assert.equal(text(store.read("raport.txt")), "stary");
  });

  test("a removed file is absent; listeners hear of writes and removals", () => {
    const store = new FileStore(new Storage());
    const heard = [];
    store.onChange((name) => heard.push(name));
    store.write("kneg.txt", Buffer.from("x"));
    assert.equal(store.remove("kneg.txt"), "");
    assert.equal(store.has("kneg.txt"), false);
    assert.deepEqual(heard, ["kneg.txt", "kneg.txt"]);
  });

  test("storage that refuses to be read: the file is present, its read says why",
       () => {
    const store = new FileStore({
      getItem() { throw new Error("The operation is insecure."); },
    });
    assert.equal(store.has("kpoz.txt"), true);
    assert.equal(store.read("kpoz.txt"), "The operation is insecure.");
  });
});
