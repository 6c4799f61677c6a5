// What a run of a drill sees of the page: a console in cooked mode on top of
// the terminal, the clock, the Stop control and the files kept in the
// browser's storage. The module's platform layer (platform/platform_web.cc)
// calls a RunHost; the page feeds it the terminal's keys.
//
// Loaded as a plain script in the page (it sets globalThis.IloczynekHost)
// and as a CommonJS module by the tests under node.

(function (root, factory) {
  if (typeof module === "object" && module.exports) {
    module.exports = factory();
  } else {
    root.IloczynekHost = factory();
  }
})(globalThis, function () {
  "use strict";

  const encoder = new TextEncoder();
  const EMPTY = new Uint8Array(0);

  // Thrown out of the module when a run ends by the Stop control, after the
  // program has done what it does at an interruption: nothing after that
  // point runs, as a console program ends at Ctrl-C.
  class RunInterrupted extends Error {
    constructor() {
      super("przerwano");
      this.name = "RunInterrupted";
    }
  }

  // An escape sequence from the terminal (arrows, function keys): a console
  // in cooked mode would put it into the line; here it is left out.
  const ESCAPE_SEQUENCE = /^\x1b(?:\[[0-?]*[ -/]*[@-~]|O.|.)?/su;

  class RunHost {
    // output: { write(bytes | string) } - the terminal.
    // files: a FileStore.
    // now: the monotonic clock in milliseconds.
    constructor({ output, files, now = () => performance.now() }) {
      this.output = output;
      this.files = files;
      this.now = now;
      this.line = []; // the characters of the line being typed
      this.lines = []; // finished lines (Uint8Array); an empty one is Ctrl-D
      this.pending = EMPTY; // the rest of a line read in part
      this.reader = null; // { resolve, max } while the program waits
      this.sleeper = null; // { resolve, timer } while the program pauses
      this.stopped = false; // the interrupt key has been pressed
      this.catchesHangUp = false; // the program has a report to save
      this.hungUp = false; // the page is going away
      // An interrupt that came after the last announced entry and has not
      // yet ended a read.
      this.interruptForEntry = false;
      // Until the program announces its first entry, every key is taken as
      // a console takes type-ahead, and an interrupt ends every read. After
      // that, keys count only while an entry is open (from its announcement
      // to the next pause), and an interrupt ends only the read of the entry
      // it came after.
      this.entriesAnnounced = false;
      this.entryOpen = true;
      // What the program announced of its judging, for the run's record:
      // each judgement with the time the answer took, and the last tally.
      this.judgements = [];
      this.lastTally = null;
      this.entryStarted = this.now();
    }

    // --- The terminal's side -------------------------------------------

    // Keys as the terminal sends them (xterm.js onData).
    key(data) {
      let rest = String(data);
      while (rest.length > 0) {
        if (rest[0] === "\x1b") {
          const match = ESCAPE_SEQUENCE.exec(rest);
          rest = rest.slice(match[0].length);
          continue;
        }
        const ch = String.fromCodePoint(rest.codePointAt(0));
        rest = rest.slice(ch.length);
        if (ch === "\r" && rest[0] === "\n") rest = rest.slice(1);
        if (ch === "\x03") {
          this.interrupt();
          continue;
        }
        if (!this.acceptsKeys()) continue;
        this.editLine(ch);
      }
      this.deliver();
    }

    // The Stop control: the interrupt key of the console. Pressed again,
    // it ends the read that waits then (the closing pause).
    interrupt() {
      this.stopped = true;
      this.interruptForEntry = true;
      this.deliver();
      this.wake();
    }

    // The page is going away. A program that asked for it gets the hang-up:
    // its output goes nowhere, its input ends and its pauses pass, so that
    // it closes (and saves its report) while the page still runs its
    // promises; any other program ends with the page.
    hangUp() {
      if (!this.catchesHangUp) return;
      this.hungUp = true;
      this.stopped = true;
      this.deliver();
      this.wake();
    }

    // Ends the pause that runs now.
    wake() {
      if (!this.sleeper) return;
      const { resolve, timer } = this.sleeper;
      this.sleeper = null;
      clearTimeout(timer);
      resolve();
    }

    acceptsKeys() {
      return !this.entriesAnnounced || this.entryOpen;
    }

    editLine(ch) {
      switch (ch) {
        case "\r":
        case "\n":
          this.output.write("\r\n");
          this.lines.push(encoder.encode(this.line.join("") + "\n"));
          this.line = [];
          break;
        case "\x7f":
        case "\b":
          if (this.line.length > 0) {
            this.line.pop();
            this.output.write("\b \b");
          }
          break;
        case "\x04":
          // Ctrl-D: sends the line typed so far without a line end; at the
          // start of a line that is nothing, which the program reads as the
          // end of input.
          this.lines.push(encoder.encode(this.line.join("")));
          this.line = [];
          break;
        case "\x15":
          // Ctrl-U: the whole line is erased.
          this.output.write("\b \b".repeat(this.line.length));
          this.line = [];
          break;
        default:
          if (ch < " " && ch !== "\t") return;
          this.line.push(ch);
          this.output.write(ch);
      }
    }

    deliver() {
      if (!this.reader) return;
      const bytes = this.take(this.reader.max);
      if (bytes === undefined) return;
      const { resolve } = this.reader;
      this.reader = null;
      resolve(bytes);
    }

    // The next bytes for a read of at most max bytes; null when an
    // interrupt ends the read; undefined while there is nothing yet.
    take(max) {
      if (this.hungUp) return EMPTY;
      if (this.interruptForEntry || (this.stopped && !this.entriesAnnounced)) {
        this.interruptForEntry = false;
        return null;
      }
      let chunk = this.pending;
      if (chunk.length === 0) {
        if (this.lines.length === 0) return undefined;
        chunk = this.lines.shift();
        if (chunk.length === 0) return EMPTY;
      }
      this.pending = chunk.subarray(Math.min(max, chunk.length));
      return chunk.subarray(0, max);
    }

    // --- The module's side (platform_web.cc) ----------------------------

    write(bytes) {
      if (!this.hungUp) this.output.write(bytes);
    }

    writeError(bytes) {
      if (this.hungUp) return;
      this.output.write(bytes);
      this.output.write("\r\n");
    }

    // Resolves to the bytes read, at most max: an empty array at the end of
    // input (Ctrl-D), null when an interrupt ended the read (the input
    // goes on).
    read(max) {
      const bytes = this.take(max);
      if (bytes !== undefined) return Promise.resolve(bytes);
      return new Promise((resolve) => {
        this.reader = { resolve, max };
      });
    }

    sleepUntil(deadlineMs) {
      this.entryOpen = false;
      if (this.stopped) return Promise.resolve();
      return new Promise((resolve) => {
        const wait = Math.max(0, deadlineMs - this.now());
        const timer = setTimeout(() => {
          this.sleeper = null;
          resolve();
        }, wait);
        this.sleeper = { resolve, timer };
      });
    }

    // 0 while nothing has cut the run short, 1 after the interrupt key, 2
    // after a hang-up that the program asked for.
    interrupted() {
      if (this.hungUp) return 2;
      return this.stopped ? 1 : 0;
    }

    catchHangUp() {
      this.catchesHangUp = true;
    }

    // A prompt is about to be written: what was typed while none was
    // showing is dropped, and the keys count again.
    beginEntry() {
      this.entryStarted = this.now();
      this.entriesAnnounced = true;
      this.entryOpen = true;
      this.interruptForEntry = false;
      this.line = [];
      this.lines = [];
      this.pending = EMPTY;
    }

    judged(left, right, range, correct) {
      this.judgements.push({ left, right, range, correct,
                             ms: Math.max(0, this.now() - this.entryStarted) });
    }

    tally(counts) {
      this.lastTally = counts;
    }

    exitForInterruption() {
      throw new RunInterrupted();
    }

    fileExists(name) {
      return this.files.has(name);
    }

    readFile(name) {
      return this.files.read(name);
    }

    writeFile(name, bytes) {
      return this.files.write(name, bytes);
    }
  }

  // The files of the drill's current directory, kept in the browser's
  // storage (localStorage) under "iloczynek:<name>", each byte as one
  // character. Without a usable storage they live as long as the page.
  class FileStore {
    constructor(storage) {
      this.storage = storage || null;
      this.memory = new Map();
      this.listeners = [];
    }

    static key(name) {
      return "iloczynek:" + name;
    }

    static toText(bytes) {
      let text = "";
      for (let i = 0; i < bytes.length; i += 8192) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      }
      return text;
    }

    static toBytes(text) {
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
      return bytes;
    }

    has(name) {
      try {
        return this.get(name) !== null;
      } catch (e) {
        return true; // present, but unreadable: read() says why
      }
    }

    get(name) {
      if (!this.storage) {
        return this.memory.has(name) ? this.memory.get(name) : null;
      }
      const text = this.storage.getItem(FileStore.key(name));
      return text === null ? null : FileStore.toBytes(text);
    }

    // The file's bytes, or the reason it cannot be read.
    read(name) {
      try {
        const bytes = this.get(name);
        return bytes === null ? "No such file or directory" : bytes;
      } catch (e) {
        return FileStore.reason(e);
      }
    }

    // "" when written, or the reason the file was left as it was.
    write(name, bytes) {
      try {
        if (this.storage) {
          this.storage.setItem(FileStore.key(name), FileStore.toText(bytes));
        } else {
          this.memory.set(name, Uint8Array.from(bytes));
        }
      } catch (e) {
        return FileStore.reason(e);
      }
      this.changed(name);
      return "";
    }

    // "" when removed (or absent), or the reason it is still there.
    remove(name) {
      try {
        if (this.storage) this.storage.removeItem(FileStore.key(name));
        else this.memory.delete(name);
      } catch (e) {
        return FileStore.reason(e);
      }
      this.changed(name);
      return "";
    }

    onChange(listener) {
      this.listeners.push(listener);
    }

    changed(name) {
      for (const listener of this.listeners) listener(name);
    }

    static reason(e) {
      if (e && e.name === "QuotaExceededError") return "No space left on device";
      return String((e && e.message) || e);
    }
  }

  return { RunHost, FileStore, RunInterrupted };
});
