// The pauses of the page's module on a clock that runs, as the page's is:
// a line is typed at the cadence of its pauses, each counted from the
// previous one's deadline, though every wake-up comes a little late; the
// first pause after an entry is counted from the clock. Every drill, from
// the table (ilo_run) and as the page's practice set (ilo_practice).

import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { ALL } from "./programs.mjs";
import { requireBuilt, runOnHost, runPractice, ScriptedHost } from "./scripted.mjs";

const enc = (text) => new TextEncoder().encode(text);

// Each wake-up comes this late: within the cadence's slack (10 ms,
// platform/cadence.h), so the typing keeps its cadence.
const LATE_MS = 3;
// The pupil takes this long over each entry: the next line's pauses start
// afresh.
const TYPING_MS = 700;

// A scripted host whose clock (now) runs: reads take the pupil's time,
// pauses end a little after their deadlines. It notes every pause: when it
// began, its deadline and length, and whether an entry came before it
// since the last pause.
class RunningClockHost extends ScriptedHost {
  constructor(script) {
    super(script);
    this.time = 5000;
    this.now = () => this.time;
    this.pauses = [];
    this.entered = true;
  }

  read(max) {
    this.time += TYPING_MS;
    this.entered = true;
    return super.read(max);
  }

  sleepUntil(deadlineMs, ms) {
    this.pauses.push({ at: this.time, deadline: deadlineMs, ms, afterEntry: this.entered });
    this.entered = false;
    this.time = Math.max(this.time, deadlineMs) + LATE_MS;
    return super.sleepUntil(deadlineMs, ms);
  }
}

// Every pause ends where the cadence puts it: the first after an entry
// ms after it began, every other one ms after the previous deadline.
function assertCadence(pauses) {
  assert.ok(pauses.length > 0, "no pauses");
  pauses.forEach((pause, i) => {
    const from = pause.afterEntry ? pause.at : pauses[i - 1].deadline;
    const around = JSON.stringify(pauses.slice(Math.max(0, i - 1), i + 1));
    assert.equal(pause.deadline, from + pause.ms, `pause ${i} of ${pauses.length}: ${around}`);
  });
}

// A right answer, a wrong one, and the drill's quit entry: verdicts and a
// correction typed.
function scriptOf(program) {
  if (program.entry === "number") return `28\n27\n${program.quit}\n`;
  return (program.level === "yes" ? "1\n" : "") + `28\n27\n${program.quit}\n\n`;
}

describe("a typed line keeps its cadence on a running clock", { concurrency: false }, () => {
  requireBuilt();

  for (const program of ALL) {
    test(program.name, async () => {
      // With the counter standing at 1000 every pair is 4 x 7.
      const host = new RunningClockHost({ input: enc(scriptOf(program)), clockStart: 1000,
                                          clockStep: 0 });
      const status = await runOnHost(host, program.name);
      assert.equal(status, 0);
      assertCadence(host.pauses);
    });
  }

  test("the page's practice set", async () => {
    const { status, host } = await runPractice({
      questions: 2,
      nextAsk: () => ({ left: 6, right: 7 }),
      input: enc("42\n41\n42\n\n"),
      Host: RunningClockHost,
    });
    assert.equal(status, 0);
    assertCadence(host.pauses);
  });
});
