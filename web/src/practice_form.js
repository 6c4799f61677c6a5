// The practice set's form and progress line, for the page to mount: which
// tables ("Które tabliczki?", 1 to 10 and "wszystkie"), how many questions
// (10, 20 or 30), "najpierw trudne", and "Zacznij"; and, while a set runs,
// "Pytanie k z n" with a <progress> named by it. Also what joins a set to
// the run's host: the host asks practice.js's picker for each new pair, and
// the picker learns the set's answers as they are judged.

import * as Practice from "./practice.js";

// The tables and set sizes a practice set is made of.
const { TABLES, SET_SIZES } = Practice;
// The quick choices of tables, in the order the curriculum takes them.
const GROUPS = [[2, 5, 10], [3, 4], [6, 7, 8, 9]];
// "7 i 8", "2, 5 i 10".
const listed = (numbers) => numbers.length === 1 ? String(numbers[0])
  : numbers.slice(0, -1).join(", ") + " i " + numbers[numbers.length - 1];
// The forms of a question (practice.js's FORMS), as the form offers them.
const FORMS = [
  ["product", "mnożenie (7 × 8)"],
  ["quotient", "dzielenie (56 : 8)"],
  ["factor", "brakujący czynnik (7 × ? = 56)"],
];

// "Na dziś do powtórki: 5 działań."
function dueText(due) {
  if (due === 0) return "Na dziś nie ma działań do powtórki.";
  const tens = due % 100;
  const word = due === 1 ? "działanie"
    : due % 10 >= 2 && due % 10 <= 4 && (tens < 12 || tens > 14) ? "działania" : "działań";
  return "Na dziś do powtórki: " + due + " " + word + ".";
}

function element(doc, tag, properties = {}, children = []) {
  const node = doc.createElement(tag);
  for (const [name, value] of Object.entries(properties)) {
    if (name === "text") node.textContent = value;
    else if (name in node && !name.startsWith("aria")) node[name] = value;
    else node.setAttribute(name, value);
  }
  node.append(...children);
  return node;
}

function choice(doc, type, name, value, text, checked) {
  const input = element(doc, "input", { type, name, value: String(value) });
  input.checked = Boolean(checked);
  return { input, label: element(doc, "label", { className: "practice-choice" },
                                 [input, " ", text]) };
}

// The form. doc: the page's document; onStart({ tables, questions,
// hardFirst }) when the pupil starts a set; hasHistory: whether the pupil
// (by the name given) has stored runs, which "najpierw trudne" needs;
// heading and action: the form's title and its button's text (the
// teacher's part composes a set with the same form); offerForms: whether
// it offers the forms of a question ("Jakie pytania?"; else the product
// alone), forms: those checked at first; offerRanges: whether it offers
// the quick choices of tables ("2, 5 i 10", "3 i 4", "6, 7, 8 i 9") and
// "do 50" (products up to 50), upTo: 50 when that is checked at first.
class PracticeForm {
  constructor({ doc = globalThis.document, onStart, hasHistory = false,
                tables = [], questions = SET_SIZES[0], hardFirst = true,
                heading: title = "Trening", action = "Zacznij", offerForms = false,
                forms = ["product"], offerRanges = false, upTo = null, id = "practice-form" }) {
    this.onStart = onStart;
    this.doc = doc;

    this.all = choice(doc, "checkbox", id + "-all", "all", "wszystkie", false);
    this.tables = TABLES.map((table) =>
      choice(doc, "checkbox", id + "-table", table, String(table), tables.includes(table)));
    this.groups = offerRanges ? GROUPS.map((group) => {
      const button = element(doc, "button", { type: "button", className: "practice-group",
                                              text: listed(group) });
      button.addEventListener("click", () => {
        for (const t of this.tables) t.input.checked = group.includes(Number(t.input.value));
        this.showAll();
        this.clearError();
      });
      return button;
    }) : [];
    this.upTo = offerRanges
      ? choice(doc, "checkbox", id + "-up-to", "50", "do 50 (iloczyn najwyżej 50)", upTo === 50)
      : null;
    const tablesSet = element(doc, "fieldset", { className: "practice-tables" }, [
      element(doc, "legend", { text: "Które tabliczki?" }),
      this.all.label,
      ...this.tables.map((t) => t.label),
      ...(offerRanges ? [element(doc, "div", { className: "practice-groups", role: "group",
                                               "aria-label": "Szybki wybór" },
                                 this.groups), this.upTo.label] : []),
    ]);
    this.all.input.addEventListener("change", () => {
      for (const t of this.tables) t.input.checked = this.all.input.checked;
      this.showAll();
      this.clearError();
    });
    for (const t of this.tables) {
      t.input.addEventListener("change", () => {
        this.showAll();
        this.clearError();
      });
    }

    this.sizes = SET_SIZES.map((size) =>
      choice(doc, "radio", id + "-size", size, String(size), size === questions));
    if (!this.sizes.some((s) => s.input.checked)) this.sizes[0].input.checked = true;
    const sizesSet = element(doc, "fieldset", { className: "practice-size" }, [
      element(doc, "legend", { text: "Ile pytań?" }),
      ...this.sizes.map((s) => s.label),
    ]);

    this.forms = offerForms ? FORMS.map(([form, text]) =>
      choice(doc, "checkbox", id + "-form", form, text, forms.includes(form))) : [];
    const formsSet = offerForms ? [element(doc, "fieldset", { className: "practice-forms" }, [
      element(doc, "legend", { text: "Jakie pytania?" }),
      ...this.forms.map((f) => f.label),
    ])] : [];
    for (const f of this.forms) f.input.addEventListener("change", () => this.clearError());

    const hint = element(doc, "p", { id: id + "-hard-hint", className: "practice-hint" });
    this.hard = choice(doc, "checkbox", id + "-hard", "hard", "najpierw trudne", hardFirst);
    this.hard.input.setAttribute("aria-describedby", hint.id);
    this.hint = hint;
    this.setHistory(hasHistory);

    this.error = element(doc, "p", { id: id + "-error", className: "practice-error",
                                     role: "alert" });
    this.start = element(doc, "button", { type: "submit", text: action });

    const heading = element(doc, "h2", { id: id + "-title", text: title });
    this.element = element(doc, "form", { className: "practice-form",
                                          "aria-labelledby": heading.id, noValidate: true }, [
      heading, tablesSet, sizesSet, ...formsSet, this.hard.label, hint, this.error, this.start,
    ]);
    this.element.addEventListener("submit", (event) => {
      event.preventDefault();
      this.submit();
    });
    this.showAll();
  }

  // Says what "najpierw trudne" will do for this pupil, and how many
  // facts are due today. history: { facts, due } (facts practised, due
  // today), or whether there is any.
  setHistory(history) {
    const { facts, due } = typeof history === "object" && history
      ? history : { facts: history ? 1 : 0, due: 0 };
    this.hint.textContent = facts > 0
      ? "Działania z błędami, z długim namysłem i te na dziś zajmą około jednej trzeciej " +
        "pytań, reszta to pozostałe działania. " + dueText(due)
      : "Brak zapisanych wyników dla tego imienia: pytania będą losowane po równo.";
    this.due = due;
  }

  // "wszystkie" checked when every table is, mixed when some are.
  showAll() {
    const checked = this.tables.filter((t) => t.input.checked).length;
    this.all.input.checked = checked === this.tables.length;
    this.all.input.indeterminate = checked > 0 && checked < this.tables.length;
  }

  clearError() {
    this.error.textContent = "";
    for (const t of [...this.tables, ...this.forms]) t.input.removeAttribute("aria-invalid");
  }

  // What the form says now: { tables, questions, hardFirst }, and forms
  // (the names checked) where it offers them.
  value() {
    const value = {
      tables: this.tables.filter((t) => t.input.checked).map((t) => Number(t.input.value)),
      questions: Number(this.sizes.find((s) => s.input.checked).input.value),
      hardFirst: this.hard.input.checked,
    };
    if (this.forms.length > 0) {
      value.forms = this.forms.filter((f) => f.input.checked).map((f) => f.input.value);
    }
    if (this.upTo) value.upTo = this.upTo.input.checked ? 50 : null;
    return value;
  }

  // Sets the form to a choice ({ tables, questions, forms, upTo }, as
  // practice.js's lastChoice gives it): the pupil's last one, offered
  // again.
  setChoice({ tables, questions, forms, upTo }) {
    for (const t of this.tables) t.input.checked = tables.includes(Number(t.input.value));
    for (const s of this.sizes) s.input.checked = Number(s.input.value) === questions;
    if (!this.sizes.some((s) => s.input.checked)) this.sizes[0].input.checked = true;
    for (const f of this.forms) f.input.checked = forms.includes(f.input.value);
    if (this.upTo) this.upTo.input.checked = upTo === 50;
    this.showAll();
    this.clearError();
  }

  // Starts the set, or says why it cannot start and takes the pupil to
  // the tables.
  submit() {
    const value = this.value();
    if (value.tables.length === 0) {
      this.error.textContent = "Wybierz co najmniej jedną tabliczkę.";
      for (const t of this.tables) t.input.setAttribute("aria-invalid", "true");
      this.all.input.focus();
      return false;
    }
    if (value.forms && value.forms.length === 0) {
      this.error.textContent = "Wybierz co najmniej jeden rodzaj pytań.";
      for (const f of this.forms) f.input.setAttribute("aria-invalid", "true");
      this.forms[0].input.focus();
      return false;
    }
    this.clearError();
    if (this.onStart) this.onStart(value);
    return true;
  }

  focus() {
    this.all.input.focus();
  }
}

// "Pytanie k z n" and a <progress> that it names; a repeat of a missed
// question says so ("powtórka") and leaves k as it was.
class PracticeProgress {
  constructor({ doc = globalThis.document, total, id = "practice-progress" }) {
    this.total = total;
    this.text = element(doc, "p", { id: id + "-text", className: "practice-progress-text" });
    this.bar = element(doc, "progress", { max: total, value: 0, "aria-labelledby": this.text.id });
    this.element = element(doc, "div", { id, className: "practice-progress" },
                           [this.text, this.bar]);
    this.show(1);
  }

  // The question being asked: the first ask 1..total, and whether it is
  // a repeat (asked after first ask `question`).
  show(question, repeat = false) {
    const k = Math.min(Math.max(1, question), this.total);
    this.text.textContent = "Pytanie " + k + " z " + this.total + (repeat ? " — powtórka" : "");
    this.bar.value = k;
  }
}

// A set's questions for a run's host (its `asks`, host.js): next() gives
// the picker's questions and progress() the summary's lines (best: the
// best first tries of the same choice before this set); settle(judgements)
// takes every answer judged since the last call into the picker, marking
// each as a repeat or not and with its form, for the run's record.
// question() is what the question being asked is ({ question: first asks
// given, repeat }), for the progress line.
function practiceAsks(picker, best = null) {
  let taken = 0;
  return {
    settle(judgements) {
      for (; taken < judgements.length; ++taken) {
        const ask = picker.asks[taken];
        judgements[taken].repeat = Boolean(ask && ask.repeat);
        judgements[taken].form = ask && ask.form ? ask.form : "product";
        picker.record(judgements[taken]);
      }
    },
    next: () => picker.next(),
    progress: () => picker.progressLines(best),
    question() {
      const last = picker.asks[picker.asks.length - 1];
      return { question: Math.max(1, picker.firstAsked), repeat: Boolean(last && last.repeat) };
    },
  };
}

export { PracticeForm, PracticeProgress, practiceAsks, dueText, TABLES, SET_SIZES };
