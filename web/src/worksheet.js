// Worksheets ("Karta pracy") to print: questions from a pupil's weak facts
// or from a set's tables, in the chosen forms (multiplication, division,
// the missing factor), on one A4 page in columns with lines for the name
// and the date, and the answers on a second page; or laid out to cover,
// copy and compare (the fact with its product, a line to write it again,
// a box to tick). The print stylesheet lays the sheets out (page.css); no
// PDF is made here.

import * as Practice from "./practice.js";
import { make } from "./dom.js";

const SIZES = [20, 30, 40];
// The forms of a question, by the practice set's names (practice.js).
const FORMS = { product: "mnożenie", quotient: "dzielenie", factor: "brakujący czynnik" };
const LAYOUTS = { plain: "zwykła", cover: "zakryj, przepisz, sprawdź" };

// One question of a fact [left, right] in a form: its text with the
// blank, the answer, and the fact with its product ("7 × 8 = 56").
// A form that has no one answer for the fact (Practice.formFits: division
// by 0, a missing factor next to 0) asks it as a multiplication.
function question([left, right], form) {
  const product = left * right;
  const fact = left + " × " + right + " = " + product;
  const fits = Practice.formFits(left, right, form);
  if (form === "quotient" && fits) {
    return { text: product + " : " + right + " =", answer: left, fact };
  }
  if (form === "factor" && fits) {
    return { text: left + " × … = " + product, answer: right, fact };
  }
  return { text: left + " × " + right + " =", answer: product, fact };
}

// The facts a pupil's sheet asks, hardest first: those the practice set
// takes for weak today (missed, slow or due again), then the others the
// pupil has met and does not know yet; a pupil with neither gets the
// facts not known of the whole table. Each as [left, right] with
// left <= right.
function weakFacts(stats, today) {
  const weak = [];
  const unknown = [];
  const rest = [];
  for (let left = 0; left <= Practice.MAX_FACTOR; ++left) {
    for (let right = left; right <= Practice.MAX_FACTOR; ++right) {
      const index = Practice.factIndex(left, right);
      if (stats.weak(index, today)) weak.push([left, right, stats.weakWeight(index)]);
      else if (stats.answers[index] > 0 && !stats.known(index)) unknown.push([left, right, 0]);
      else if (!stats.known(index)) rest.push([left, right, 0]);
    }
  }
  weak.sort((a, b) => b[2] - a[2]);
  const met = weak.concat(unknown);
  return (met.length > 0 ? met : rest).map(([left, right]) => [left, right]);
}

// The facts of a set's tables (one factor from them, the other 0..10),
// each once.
function setFacts(tables) {
  return Practice.candidateFacts(tables).map((index) => {
    const [left, right] = [Math.floor(index / (Practice.MAX_FACTOR + 1)),
                           index % (Practice.MAX_FACTOR + 1)];
    return [left, right];
  });
}

// A sheet's questions: count of them from the facts, in their order, the
// forms taking turns; facts fewer than count come round again, the
// factors the other way round. random: numbers in [0, 1), which order the
// facts of a set (shuffle) and turn each fact one way or the other.
function sheetQuestions({ facts, count, forms, shuffle = false, random }) {
  const order = facts.slice();
  if (shuffle) {
    for (let i = order.length - 1; i > 0; --i) {
      const j = Math.floor(random() * (i + 1));
      [order[i], order[j]] = [order[j], order[i]];
    }
  }
  const chosen = forms.filter((form) => form in FORMS);
  const turns = chosen.length > 0 ? chosen : ["product"];
  const questions = [];
  for (let i = 0; i < count && order.length > 0; ++i) {
    const [a, b] = order[i % order.length];
    const round = Math.floor(i / order.length);
    const flip = (random() < 0.5) !== (round % 2 === 1);
    questions.push(question(flip ? [b, a] : [a, b], turns[i % turns.length]));
  }
  return questions;
}

// --- The sheets in the page --------------------------------------------------

// One sheet: the questions' page and the answers' page. pupil: the name
// above the name's line ("" for a blank line); about: what the sheet
// asks ("tabliczki 7 i 8", "działania do powtórki").
function sheet(doc, { pupil, about, questions, layout }) {
  const who = make(doc, "p", { class: "sheet-lines" },
    make(doc, "span", {}, "Imię i nazwisko: ", make(doc, "span", { class: "sheet-line" }, pupil)),
    make(doc, "span", {}, "Data: ", make(doc, "span", { class: "sheet-line short" })));
  const items = questions.map((q, i) => (layout === "cover"
    ? make(doc, "li", {}, make(doc, "span", { class: "sheet-model" }, q.fact), " ",
           make(doc, "span", { class: "sheet-blank wide" }), " ",
           make(doc, "span", { class: "sheet-tick" }))
    : make(doc, "li", {}, q.text + " ", make(doc, "span", { class: "sheet-blank" }))));
  const title = layout === "cover" ? "Karta pracy: zakryj, przepisz, sprawdź" : "Karta pracy";
  const questionsPage = make(doc, "section", { class: "sheet-page" },
    make(doc, "h1", {}, title + " — " + about), who,
    layout === "cover"
      ? make(doc, "p", { class: "sheet-hint" },
             "Przeczytaj działanie, zakryj je, napisz z pamięci, sprawdź.")
      : "",
    make(doc, "ol", { class: "sheet-questions" + (questions.length > 30 ? " dense" : "") }, ...items));
  const answersPage = make(doc, "section", { class: "sheet-page sheet-answers" },
    make(doc, "h2", {}, "Odpowiedzi — " + about + (pupil ? " (" + pupil + ")" : "")),
    make(doc, "ol", { class: "sheet-answer-list" },
      ...questions.map((q) => make(doc, "li", {}, layout === "cover" ? q.fact
        : q.text.endsWith("=") ? q.text + " " + q.answer : q.text.replace("…", String(q.answer))))));
  return make(doc, "div", { class: "sheet" }, questionsPage, answersPage);
}

// Puts the sheets in the page's print box (made when first needed) and
// marks the page, so that its print is the sheets alone until the print
// is over.
function showSheets(doc, sheets) {
  let box = doc.getElementById("worksheets");
  if (!box) {
    // The printed page's main part, while the page's own is not printed.
    box = make(doc, "main", { id: "worksheets", "aria-label": "Karty pracy" });
    doc.body.append(box);
    doc.defaultView.addEventListener("afterprint", () => {
      doc.body.classList.remove("printing-sheets");
    });
  }
  box.replaceChildren(...sheets);
  doc.body.classList.add("printing-sheets");
  return box;
}

// The choices of a sheet (its length, forms and layout) as a fieldset;
// value() gives { count, forms, layout }.
function sheetChoices(doc, id) {
  const radios = (name, values, text, checked) => values.map((value) => {
    const input = make(doc, "input", { type: "radio", name: id + "-" + name, value: String(value) });
    input.checked = value === checked;
    return make(doc, "label", { class: "practice-choice" }, input, " ", text(value));
  });
  const forms = Object.entries(FORMS).map(([value, text]) => {
    const input = make(doc, "input", { type: "checkbox", name: id + "-form", value });
    input.checked = value === "product";
    return make(doc, "label", { class: "practice-choice" }, input, " ", text);
  });
  const element = make(doc, "fieldset", { class: "sheet-choices", id },
    make(doc, "legend", {}, "Karta pracy do druku"),
    make(doc, "p", {}, "Pytań: ", ...radios("count", SIZES, String, 30)),
    make(doc, "p", {}, "Działania: ", ...forms),
    make(doc, "p", {}, "Układ: ", ...radios("layout", Object.keys(LAYOUTS), (l) => LAYOUTS[l], "plain")));
  const checked = (name) => [...element.querySelectorAll(`input[name="${id}-${name}"]:checked`)]
    .map((input) => input.value);
  return {
    element,
    value: () => ({ count: Number(checked("count")[0]), forms: checked("form"),
                    layout: checked("layout")[0] }),
  };
}

// One sheet per pupil of the runs, each from the pupil's own weak facts,
// in the order of the names: [{ pupil, questions }].
function pupilSheets(runs, { count, forms, today, seed = 1 }, collator = new Intl.Collator("pl")) {
  return Practice.eachPupil(runs, collator).map(({ pupil, stats }) => ({
    pupil,
    questions: sheetQuestions({ facts: weakFacts(stats, today), count, forms,
                                random: Practice.generator(seed) }),
  }));
}

export { SIZES, FORMS, LAYOUTS, question, weakFacts, setFacts, sheetQuestions, pupilSheets, sheet,
         showSheets, sheetChoices };
