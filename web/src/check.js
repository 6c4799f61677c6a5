// The check against the clock ("Sprawdzian"): its questions, drawn once as
// it starts, and what the page shows of it: the form that starts it and
// each question's countdown. The drill's module runs the check itself
// (ilo_check): the prompts, the verdicts and the time limit of each read.

import * as Practice from "./practice.js";
import { make } from "./dom.js";

// The tables asked and the factors they are multiplied by; the harder
// tables come a set number of times.
const TABLES = [2, 3, 4, 5, 6, 7, 8, 9, 10];
const HARD = [6, 7, 8, 9];
const FACTORS = [2, 3, 4, 5, 6, 7, 8, 9, 10];
const SIZES = [25, 10];
const LIMIT_MS = 6000;
// In a check of 25: each table at most 4 times, each hard one at least
// 3 times; a shorter check in proportion (of 10: 2 and 1).
const FULL = 25;
const MOST = 4;
const LEAST = 3;

function bounds(questions) {
  return { most: Math.ceil((MOST * questions) / FULL),
           least: Math.floor((LEAST * questions) / FULL) };
}

const pick = (list, random) => list[Math.floor(random() * list.length)];
const factKey = (a, b) => Math.min(a, b) * 16 + Math.max(a, b);

function shuffle(list, random) {
  for (let i = list.length - 1; i > 0; --i) {
    const j = Math.floor(random() * (i + 1));
    [list[i], list[j]] = [list[j], list[i]];
  }
  return list;
}

// How many questions each table gets: the hard ones their least, the
// rest spread at random over the tables below their most.
function tableCounts(questions, random) {
  const { most, least } = bounds(questions);
  const counts = new Map(TABLES.map((t) => [t, HARD.includes(t) ? least : 0]));
  for (let left = questions - least * HARD.length; left > 0; --left) {
    const table = pick(TABLES.filter((t) => counts.get(t) < most), random);
    counts.set(table, counts.get(table) + 1);
  }
  return counts;
}

// The check's questions, [table, factor] in the order asked: no fact
// twice (7 x 8 and 8 x 7 are one), multiplication only. questions: 1..25.
function planCheck(questions, random) {
  const n = Math.min(FULL, Math.max(1, Math.floor(questions)));
  for (;;) {
    const counts = tableCounts(n, random);
    const used = new Set();
    const asks = [];
    // The tables with most questions choose their factors first.
    const order = shuffle([...TABLES], random).sort((a, b) => counts.get(b) - counts.get(a));
    let stuck = false;
    for (const table of order) {
      const free = shuffle(FACTORS.filter((f) => !used.has(factKey(table, f))), random);
      if (free.length < counts.get(table)) {
        stuck = true;
        break;
      }
      for (const factor of free.slice(0, counts.get(table))) {
        used.add(factKey(table, factor));
        asks.push([table, factor]);
      }
    }
    if (!stuck) return shuffle(asks, random);
  }
}

// A check's questions for the run's host (nextAsk): each once, no
// repeat; null once they are all given.
class CheckPicker {
  constructor({ questions = FULL, seed = Date.now() } = {}) {
    this.plan = planCheck(questions, Practice.generator(seed));
    this.given = 0;
  }

  next() {
    if (this.given >= this.plan.length) return null;
    const [left, right] = this.plan[this.given++];
    return { left, right, repeat: false, form: "product" };
  }
}

// How often the countdown's bar moves on: a CSS animation would have
// the browser draw a frame at every screen refresh for six seconds.
const TICK_MS = 1000;

// The countdown bar of the question asked. Its name is set once per
// question; the bar shrinks by a timer every TICK_MS, so nothing on the
// page runs in between while the pupil thinks.
class Countdown {
  constructor(doc = globalThis.document) {
    this.fill = make(doc, "div", { class: "countdown-fill" });
    this.element = make(doc, "div", { class: "countdown", role: "progressbar",
                                      "aria-valuemin": "0", "aria-valuemax": "100" }, this.fill);
    this.element.hidden = true;
    this.timer = undefined;
  }

  // Question `question` of `total` has ms milliseconds from now.
  start(question, total, ms) {
    const seconds = Math.round(ms / 1000);
    this.element.setAttribute("aria-label", "Pytanie " + question + " z " + total + ": " +
      seconds + " sekund na odpowiedź");
    this.element.hidden = false;
    clearTimeout(this.timer);
    const end = performance.now() + ms;
    const tick = () => {
      const left = Math.max(0, end - performance.now());
      this.fill.style.transform = "scaleX(" + (ms > 0 ? left / ms : 0) + ")";
      this.timer = left > 0 ? setTimeout(tick, Math.min(TICK_MS, left)) : undefined;
    };
    tick();
  }

  // The answer came, or the time ran out: the bar stops where it is.
  stop() {
    clearTimeout(this.timer);
    this.timer = undefined;
  }

  hide() {
    this.stop();
    this.element.hidden = true;
  }
}

// The form that starts a check: 25 or 10 questions, and "bez limitu
// czasu" for a pupil who needs it. onStart({ questions, timed }).
class CheckForm {
  constructor({ doc = globalThis.document, onStart }) {
    const radio = (size) => {
      const input = make(doc, "input", { type: "radio", name: "check-size", value: size });
      input.checked = size === FULL;
      return { input, label: make(doc, "label", { class: "practice-choice" }, input, " " + size) };
    };
    this.sizes = SIZES.map(radio);
    this.untimed = make(doc, "input", { type: "checkbox", name: "check-untimed" });
    this.start = make(doc, "button", { type: "submit", class: "practice-start" },
                      "Zacznij sprawdzian");
    this.element = make(doc, "form", { class: "practice-form check-form",
                                       "aria-labelledby": "check-heading" },
      make(doc, "h3", { id: "check-heading" }, "Sprawdzian"),
      make(doc, "p", {}, "Pytania z tabliczek 2–10, po " + LIMIT_MS / 1000 +
        " sekund na każde, bez poprawiania; na końcu wynik."),
      make(doc, "fieldset", { class: "practice-size" },
           make(doc, "legend", {}, "Ile pytań?"), ...this.sizes.map((s) => s.label)),
      make(doc, "label", { class: "practice-choice" }, this.untimed, " bez limitu czasu"),
      this.start);
    this.element.addEventListener("submit", (event) => {
      event.preventDefault();
      onStart(this.choice());
    });
  }

  choice() {
    const size = this.sizes.find((s) => s.input.checked);
    return { questions: size ? Number(size.input.value) : FULL, timed: !this.untimed.checked };
  }
}

export { TABLES, HARD, SIZES, LIMIT_MS, bounds, planCheck, CheckPicker, Countdown, CheckForm };
