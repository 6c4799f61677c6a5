// The page's entries, the Stop control and the files kept in the browser's
// storage (web/src/host.js), without a browser.

import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { RunHost, RunInterrupted } from "../src/host.js";
import { FileStore } from "../src/file_store.js";

// setTimeout mocked for one test. Newer Node.js releases take the timers to
// mock as an option, older ones (Debian 12's 18) as a list.
function mockTimeouts(t) {
  try {
    t.mock.timers.enable({ apis: ["setTimeout"] });
  } catch (error) {
    if (error.code !== "ERR_INVALID_ARG_TYPE") throw error;
    t.mock.timers.enable(["setTimeout"]);
  }
}

const text = (bytes) => Buffer.from(bytes).toString("utf8");

function makeHost(files = new FileStore(null)) {
  const screen = [];
  const waits = [];
  const host = new RunHost({
    output: {
      write: (bytes) => screen.push(text(bytes)),
      echo: (line, lineEnd = true) => screen.push(line + (lineEnd ? "\r\n" : "")),
    },
    files,
    now: () => 0,
    onWait: (waiting) => waits.push(waiting),
  });
  return { host, screen: () => screen.join(""), waits };
}

// Whether a read ends before anything else happens: its result, or
// "waiting".
const settles = (promise) => Promise.race([
  promise.then((bytes) => (bytes === null ? "interrupted" : text(bytes))),
  new Promise((done) => setImmediate(() => done("waiting"))),
]);

describe("entries", () => {
  test("a line sent at a prompt is echoed and read with its LF, whole", async () => {
    const { host, screen, waits } = makeHost();
    host.beginEntry();
    const reading = host.read(100);
    assert.deepEqual(waits, [true]);
    assert.equal(host.waiting(), true);
    assert.equal(host.submit("\u017c\u00f3\u0142w 12"), true);
    assert.equal(text(await reading), "\u017c\u00f3\u0142w 12\n");
    assert.equal(screen(), "\u017c\u00f3\u0142w 12\r\n");
    assert.deepEqual(waits, [true, false]);
    assert.equal(host.waiting(), false);
  });

  test("nothing is taken while the program types or before it asks", async () => {
    const { host, screen } = makeHost();
    assert.equal(host.submit("5"), false);
    host.beginEntry();
    assert.equal(host.submit("6"), false); // announced, not yet read
    const reading = host.read(100);
    host.submit("7");
    assert.equal(text(await reading), "7\n");
    const pause = host.sleepUntil(0, 99);
    const late = host.read(100);
    assert.equal(host.submit("8"), false);
    assert.equal(await settles(late), "waiting");
    await pause;
    assert.equal(screen(), "7\r\n");
  });

  test("a read after a blank line keeps the prompt's input until the typing", async () => {
    const { host, waits } = makeHost();
    host.beginEntry();
    const first = host.read(100);
    host.submit("");
    assert.equal(text(await first), "\n");
    const second = host.read(100);
    assert.equal(host.waiting(), true);
    host.submit("28");
    assert.equal(text(await second), "28\n");
    assert.deepEqual(waits, [true, false, true, false]);
  });

  test("a read gets at most what it asks for, the rest comes next", async () => {
    const { host } = makeHost();
    host.beginEntry();
    const reading = host.read(3);
    host.submit("12345");
    assert.equal(text(await reading), "123");
    assert.equal(text(await host.read(100)), "45\n");
  });

  test("a read with a deadline ends empty-handed by one timer at it, or by the line", async (t) => {
    mockTimeouts(t);
    let now = 1000;
    const waits = [];
    const host = new RunHost({
      output: { write() {}, echo() {} }, files: new FileStore(null), now: () => now,
      onWait: (waiting, deadline) => waits.push([waiting, deadline]),
    });
    host.beginEntry();
    const timed = host.read(100, 7000);
    assert.deepEqual(waits, [[true, 7000]]);
    t.mock.timers.tick(5999);
    assert.equal(await settles(timed), "waiting");
    t.mock.timers.tick(1);
    assert.equal(await timed, false);
    assert.equal(host.expiries, 1);
    assert.deepEqual(waits[1], [false, undefined]);
    // A line sent in time is read, and its timer goes with it.
    host.beginEntry();
    const answered = host.read(100, 7000 + 6000);
    host.submit("56");
    assert.equal(text(await answered), "56\n");
    t.mock.timers.tick(60_000);
    assert.equal(host.expiries, 1);
    // A deadline already past ends the read at once; none waits as ever.
    now = 20_000;
    assert.equal(await host.read(100, 19_000), false);
    assert.equal(host.expiries, 2);
    const open = host.read(100, 0);
    t.mock.timers.tick(600_000);
    assert.equal(await settles(open), "waiting");
  });

  const ctrlD = [
    { name: "Ctrl-D on an empty line is the end of input", typed: "", reads: [""],
      screen: "" },
    { name: "Ctrl-D after some typing sends it without a line end, then the end",
      typed: "7", reads: ["7", ""], screen: "7" },
  ];
  for (const c of ctrlD) {
    test(c.name, async () => {
      const { host, screen } = makeHost();
      host.beginEntry();
      const reads = [text(await Promise.all([host.read(100), host.endInput(c.typed)])
        .then(([bytes]) => bytes))];
      while (reads.at(-1) !== "") reads.push(text(await host.read(100)));
      assert.deepEqual(reads, c.reads);
      assert.equal(screen(), c.screen);
    });
  }
});

// The host counts the presses and ends the read that waits; which reads a
// press ends is the module's entry gate's to say (platform/entry_gate.h,
// tested with the module in contract.test.mjs). Stop also ends the pupil's
// input, so that later reads, the closing pause's included, end at once.
describe("the Stop control", () => {
  test("one press is counted, ends the read that waits and the input",
       async () => {
    const { host } = makeHost();
    host.beginEntry();
    const reading = host.read(100);
    assert.equal(host.interruptions(), 0);
    host.interrupt();
    assert.equal(await settles(reading), "interrupted");
    assert.equal(host.interruptions(), 1);
    assert.equal(host.interrupted(), 1);
    // The reader looks again before it returns: the input has ended.
    assert.equal(await settles(host.read(100)), "");
    // The closing pause after it does not wait either.
    host.beginEntry();
    assert.equal(await settles(host.read(100)), "");
    host.interrupt();
    assert.equal(host.interruptions(), 2);
  });

  test("Stop between the announcement and the read is not missed", async () => {
    const { host } = makeHost();
    host.beginEntry();
    host.interrupt();
    assert.equal(host.interruptions(), 1);
    assert.equal(await settles(host.read(100)), "");
  });

  test("a line sent before Stop and not yet read is not judged", async () => {
    const { host } = makeHost();
    host.beginEntry();
    host.lines.push(new TextEncoder().encode("28\n"));
    host.interrupt();
    assert.equal(await settles(host.read(100)), "");
  });

  test("a pause ends at once, and later pauses do not wait", async (t) => {
    mockTimeouts(t);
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
    host.write(Buffer.from("1) 4 x 7 = "));
    const reading = host.read(100);
    host.hangUp();
    assert.equal((await reading).length, 0);
    assert.equal(host.interrupted(), 2);
    assert.equal(host.interruptions(), 1);
    host.write(Buffer.from("summary"));
    host.writeError(Buffer.from("warning"));
    assert.equal(screen(), "1) 4 x 7 = ");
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
    assert.equal(store.read("kneg.txt"), "nie ma takiego pliku");
  });

  test("a write over the quota leaves the earlier file whole and says why", () => {
    const store = new FileStore(new Storage(10));
    store.write("raport.txt", Buffer.from("stary"));
    assert.equal(store.write("raport.txt", new Uint8Array(11)),
                 "brak miejsca w pamięci przeglądarki");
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
    assert.equal(store.read("kpoz.txt"),
                 "błąd pamięci przeglądarki (The operation is insecure.)");
  });
});
