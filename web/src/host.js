// What a run of a drill sees of the page: a console that takes whole lines
// from the page's input, the clock, the Stop control and the files kept in
// the browser's storage (a FileStore, file_store.js). The module's platform
// layer (platform/platform_web.cc) calls a RunHost; the page hands it the
// lines the pupil sends.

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

class RunHost {
  // output: { write(bytes), echo(text) } - the page's view: the
  //   program's bytes as they come, and the entry as the console echoes it.
  // files: a FileStore.
  // now: the monotonic clock in milliseconds.
  // onWait(waiting, deadlineMs): told true when the program starts to
  //   wait for an entry it has announced (a prompt or the closing pause),
  //   with the wait's deadline on now() (0 for none), false when that wait
  //   ends.
  // asks: a practice set's or a check's questions, { next(question),
  //   progress(), settle(judgements) } (progress and settle optional), or
  //   null where the program draws its own.
  constructor({ output, files, now = () => performance.now(), onWait = () => {}, asks = null }) {
    this.output = output;
    this.asks = asks;
    this.files = files;
    this.now = now;
    this.onWait = onWait;
    this.lines = []; // entries sent (Uint8Array); an empty one is Ctrl-D
    this.pending = EMPTY; // the rest of a line read in part
    this.reader = null; // { resolve, max, timer } while the program waits
    // Reads that their deadline ended, so far: the page's check counts a
    // question whose time ran out by them.
    this.expiries = 0;
    this.sleeper = null; // { resolve, timer } while the program pauses
    this.stopped = false; // the Stop control (or Ctrl-C) has been used
    this.arrivals = 0; // interruptions so far: presses and the hang-up
    this.catchesHangUp = false; // the program has a report to save
    this.hungUp = false; // the page is going away
    // From an announced entry to the next pause: a blank line at a number
    // prompt is read on while the prompt stays, as on a console.
    this.entryOpen = false;
    // What the program announced of its judging, for the run's record:
    // each judgement with the time the answer took, and the last tally.
    this.judgements = [];
    this.lastTally = null;
    this.entryStarted = this.now();
  }

  // --- The set's questions, for the module -----------------------------

  // The next question of the set (the module's ilo_host_ask), once the
  // answers judged so far are in the set: { left, right, repeat, form },
  // null when the set is over, undefined without a set.
  nextAsk(question) {
    if (!this.asks) return undefined;
    this.settle();
    return this.asks.next(question);
  }

  // The lines of the set's summary; undefined without them.
  practiceProgress() {
    if (!this.asks || !this.asks.progress) return undefined;
    this.settle();
    return this.asks.progress();
  }

  // The judgements so far handed to the set, as the run is recorded too.
  settle() {
    if (this.asks && this.asks.settle) this.asks.settle(this.judgements);
  }

  // --- The page's side ---------------------------------------------

  // True while the program waits for the entry it announced: the page
  // shows its input then, and only then.
  waiting() {
    return this.reader !== null && this.entryOpen;
  }

  // The pupil's line, sent with Enter: echoed as the console would, and
  // read with its LF. Ignored while the program is not waiting for one,
  // so nothing is typed ahead.
  submit(text) {
    if (!this.waiting()) return false;
    this.output.echo(String(text));
    this.lines.push(encoder.encode(String(text) + "\n"));
    this.deliver();
    return true;
  }

  // Ctrl-D: the line typed so far without a line end, or at the start of
  // a line the end of input.
  endInput(text = "") {
    if (!this.waiting()) return false;
    const line = encoder.encode(String(text));
    if (line.length > 0) this.output.echo(String(text), false);
    this.lines.push(line);
    if (line.length > 0) this.lines.push(EMPTY);
    this.deliver();
    return true;
  }

  // The Stop control: the interrupt key of the console, and with it the
  // end of the pupil's input. The module hears the press (interruptions(),
  // and a read that waits ends with null) and decides which reads it ends
  // (platform/entry_gate.h); the input's end then ends every later read,
  // so one press ends the run wherever it is, the closing pause included.
  interrupt() {
    this.arrivals += 1;
    this.stopped = true;
    this.answer(null);
    this.wake();
  }

  // The page is going away. A program that asked for it gets the hang-up:
  // its output goes nowhere, its input ends and its pauses pass, so that
  // it closes (and saves its report) while the page still runs its
  // promises; any other program ends with the page.
  hangUp() {
    if (!this.catchesHangUp) return;
    this.arrivals += 1;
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

  deliver() {
    if (!this.reader) return;
    const bytes = this.take(this.reader.max);
    if (bytes !== undefined) this.answer(bytes);
  }

  // Ends the read that waits with `bytes` (null: an interruption came).
  answer(bytes) {
    if (!this.reader) return;
    const { resolve, timer } = this.reader;
    this.reader = null;
    clearTimeout(timer);
    this.onWait(false);
    resolve(bytes);
  }

  // The next bytes for a read of at most max bytes; undefined while there
  // is nothing yet. After Stop or a hang-up the input has ended.
  take(max) {
    if (this.stopped) return EMPTY;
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
    this.output.write(encoder.encode("\r\n"));
  }

  // Resolves to the bytes read, at most max: an empty array at the end of
  // input (Ctrl-D), null when an interruption came while it waited, false
  // when nothing came by deadlineMs on now() (0: no deadline). One timer
  // ends such a wait: nothing polls while it runs.
  read(max, deadlineMs = 0) {
    const bytes = this.take(max);
    if (bytes !== undefined) return Promise.resolve(bytes);
    const left = deadlineMs > 0 ? deadlineMs - this.now() : Infinity;
    if (left <= 0) {
      this.expiries += 1;
      return Promise.resolve(false);
    }
    return new Promise((resolve) => {
      this.reader = { resolve, max, timer: undefined };
      if (left !== Infinity) {
        this.reader.timer = setTimeout(() => {
          this.expiries += 1;
          this.answer(false);
        }, left);
      }
      if (this.entryOpen) this.onWait(true, left === Infinity ? 0 : deadlineMs);
    });
  }

  // The program types: what it asked for has been answered, and the
  // input stays away until it announces the next entry. The pause ends
  // at its deadline, which keeps the typing's cadence; the pause's own
  // length, which the module passes second, is for hosts that record the
  // pauses (the tests' scripted host) and is not needed here.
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

  // How many interruptions have come: the module's entry gate compares.
  interruptions() {
    return this.arrivals;
  }

  catchHangUp() {
    this.catchesHangUp = true;
  }

  // A prompt (or the closing pause) is about to be written: its read is
  // the pupil's to answer. Nothing sent before it counts.
  beginEntry() {
    this.entryStarted = this.now();
    this.entryOpen = true;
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

export { RunHost, RunInterrupted };
