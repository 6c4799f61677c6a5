// The diploma ("Dyplom — Ekspert Tabliczki Mnożenia") that a run earns
// when its score meets the bar: by default 25 right first answers of 25
// questions, i.e. a run of at least 25 questions, all right at the first
// try: a Sprawdzian of 25 (check.js) with no miss, or a Trening set that
// long. One A4 page with the pupil's name, the date and the score, printed
// from the page's print box (worksheet.js).

import * as Results from "./results.js";
import { make } from "./dom.js";

const BAR = { right: 25, of: 25 };

// A run's score: its questions and those right at the first try.
function score(run) {
  const asked = run.questions.length;
  return { asked, right: run.questions.filter(Results.firstRight).length };
}

// Whether a run earns the diploma: at least bar.of questions, and right
// first answers in at least the bar's share of them. A run stopped
// before its end earns none.
function earned(run, bar = BAR) {
  if (!run || run.interrupted) return false;
  const { asked, right } = score(run);
  return asked >= bar.of && right * bar.of >= bar.right * asked;
}

// The diploma's page for a run; a run without a name leaves a line for it.
function diploma(doc, run) {
  const { asked, right } = score(run);
  return make(doc, "section", { class: "diploma" },
    make(doc, "h1", {}, "Dyplom — Ekspert Tabliczki Mnożenia"),
    make(doc, "p", { class: "diploma-for" }, "dla"),
    make(doc, "p", { class: "diploma-name" }, run.pupil || make(doc, "span", { class: "sheet-line" })),
    make(doc, "p", {}, "za " + right + " z " + asked + " dobrych odpowiedzi " +
      (!run.check ? "w tabliczce mnożenia"
        : run.check.timed ? "w sprawdzianie na czas" : "w sprawdzianie")),
    make(doc, "p", { class: "diploma-date" }, "Data: " + Results.dateText(run.time)));
}

export { BAR, score, earned, diploma };
