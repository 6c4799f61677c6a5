// The teacher's part of the page ("Dla nauczyciela"): the practice form's
// choices make a set (or the choice of a check, Sprawdzian, with or
// without its time limit), and the part gives the link to the page with
// that set (teacher_set.js) and its QR code, drawn as SVG from the modules that
// the bundled QR encoder (lean-qr) computes. And the pupil's side
// of such a link: the set, named, with one button that starts it.
//
// Everything is made with the DOM, every value set as text or as an
// attribute.

import * as Check from "./check.js";
import { make } from "./dom.js";
import * as Practice from "./practice.js";
import { correction, generate } from "lean-qr/nano";
import * as TeacherSet from "./teacher_set.js";
import * as Worksheet from "./worksheet.js";

const SVG = "http://www.w3.org/2000/svg";

// The QR code of text as an SVG element: one path over the dark modules,
// with the four modules of quiet zone around them that a reader needs.
// Error correction M, the smallest version that holds the text.
function qrSvg(doc, text, label) {
  const quiet = 4;
  const code = generate(text, { minCorrectionLevel: correction.M });
  let d = "";
  for (let y = 0; y < code.size; ++y) {
    for (let x = 0; x < code.size; ++x) {
      if (code.get(x, y)) d += "M" + (x + quiet) + " " + (y + quiet) + "h1v1h-1z";
    }
  }
  const side = code.size + 2 * quiet;
  const svg = doc.createElementNS(SVG, "svg");
  svg.setAttribute("viewBox", "0 0 " + side + " " + side);
  svg.setAttribute("role", "img");
  svg.setAttribute("aria-label", label);
  svg.setAttribute("shape-rendering", "crispEdges");
  const background = doc.createElementNS(SVG, "rect");
  background.setAttribute("width", String(side));
  background.setAttribute("height", String(side));
  background.setAttribute("fill", "#fff");
  const path = doc.createElementNS(SVG, "path");
  path.setAttribute("d", d);
  path.setAttribute("fill", "#000");
  svg.append(background, path);
  return svg;
}

class TeacherView {
  // section: the element the part fills; pageAddress(): the page's
  // address now; makeForm(options): a PracticeForm with these options.
  constructor({ section, pageAddress, makeForm }) {
    const doc = section.ownerDocument;
    this.doc = doc;
    this.pageAddress = pageAddress;
    this.form = makeForm({
      id: "teacher-form",
      heading: "Zestaw dla klasy",
      action: "Utwórz link",
      hasHistory: true,
      offerForms: true,
      offerRanges: true,
      onStart: (set) => this.make(set),
    });
    this.form.start.id = "teacher-make";
    // Trening or a check (check.js's full one, against the clock or not).
    // A check has its own questions: the form's other choices are off
    // while one is chosen, and the form's own rule (some table, some
    // form) does not hold it back.
    this.checkSize = Check.SIZES[0];
    this.kinds = ["practice", "timed", "untimed"].map((value) => {
      const input = make(doc, "input", { type: "radio", name: "teacher-kind", value });
      input.checked = value === "practice";
      input.addEventListener("change", () => this.showKind());
      return make(doc, "label", { class: "practice-choice" }, input, " " + (value === "practice"
        ? "trening z wybranych tabliczek"
        : TeacherSet.setName({ check: { questions: this.checkSize, timed: value === "timed" } })));
    });
    this.form.element.querySelector("h2").after(make(doc, "fieldset", { class: "teacher-kind" },
      make(doc, "legend", {}, "Trening czy sprawdzian?"), ...this.kinds));
    const submit = this.form.submit.bind(this.form);
    this.form.submit = () => {
      const check = this.check();
      if (!check) return submit();
      this.make({ check });
      return true;
    };
    this.form.hint.textContent = "Każdy uczeń dostanie częściej to, co sprawia mu trudność.";
    // The diploma's bar for the set, before the form's button.
    this.bar = make(doc, "input", { type: "number", id: "teacher-bar", min: "1", max: "30",
                                    inputmode: "numeric" });
    this.form.start.before(make(doc, "p", {}, make(doc, "label", { for: "teacher-bar" },
      "Dyplom za co najmniej tyle dobrych odpowiedzi (puste: 25 z 25): "), this.bar));
    this.name = make(doc, "p", { id: "teacher-set-name" });
    this.link = make(doc, "a", { id: "teacher-link" });
    this.copy = make(doc, "button", { type: "button", id: "teacher-copy" }, "Kopiuj link");
    this.copied = make(doc, "span", { id: "teacher-copied", role: "status" });
    this.qr = make(doc, "figure", { id: "teacher-qr" });
    this.result = make(doc, "div", { id: "teacher-result", hidden: "" },
      make(doc, "h3", { id: "teacher-result-title" }, "Link do zestawu"),
      this.name,
      make(doc, "p", { class: "teacher-link" }, this.link),
      make(doc, "p", {}, this.copy, " ", this.copied),
      this.qr);
    this.copy.addEventListener("click", () => this.copyLink());
    // A worksheet of the form's set, and the choices that the class
    // view's sheets take too.
    const Sheets = Worksheet;
    this.choices = Sheets.sheetChoices(doc, "teacher-sheet");
    this.sheetError = make(doc, "p", { class: "practice-error", role: "alert" });
    const print = make(doc, "button", { type: "button", id: "teacher-sheet-print" },
                       "Drukuj kartę pracy z tego zestawu");
    print.addEventListener("click", () => this.printSetSheet());
    this.choices.element.append(
      make(doc, "p", {}, "Karty każdego ucznia: „Wyniki” → „Karty pracy uczniów”."),
      this.sheetError, print);
    section.append(
      make(doc, "h2", { id: "teacher-title" }, "Dla nauczyciela"),
      make(doc, "p", {}, "Link i kod QR otwierają tę stronę z zestawem gotowym dla ucznia. " +
           "Zestaw jest w samym linku: nic nie jest wysyłane."),
      this.form.element, this.result, this.choices.element);
    this.set = null;
  }

  // The check chosen ({ questions, timed }), or null for Trening.
  check() {
    const kind = this.form.element.querySelector("input[name=teacher-kind]:checked").value;
    return kind === "practice" ? null : { questions: this.checkSize, timed: kind === "timed" };
  }

  // A check's choice turns off the choices that make a Trening set.
  showKind() {
    const check = this.check() !== null;
    for (const part of this.form.element.querySelectorAll("fieldset:not(.teacher-kind)")) {
      part.disabled = check;
    }
    this.form.hard.input.disabled = check;
    this.form.clearError();
  }

  // The set with the bar the teacher gave (at most its questions), shown.
  make(set) {
    const bar = Number(this.bar.value);
    const questions = set.check ? set.check.questions : set.questions;
    return this.show(Number.isInteger(bar) && bar >= 1 ? { ...set, bar: Math.min(bar, questions) } : set);
  }

  // The link, its set's name and its QR code for a set from the form.
  show(set) {
    this.set = set;
    const href = TeacherSet.setLink(this.pageAddress(), set);
    const name = TeacherSet.setName(set);
    this.name.textContent = "Zestaw: " + name;
    this.link.href = href;
    this.link.textContent = href;
    this.copied.textContent = "";
    this.qr.replaceChildren(qrSvg(this.doc, href, "Kod QR linku do zestawu: " + name),
      make(this.doc, "figcaption", {}, "Kod QR: " + name));
    this.result.hidden = false;
    this.link.focus();
    return href;
  }

  // The set's sheet: its tables' facts in a shuffled order, printed; a
  // check's, its own questions as a check draws them (products of its
  // tables, each once), on paper without its clock.
  printSetSheet() {
    const check = this.check();
    const set = this.form.value();
    if (!check && set.tables.length === 0) {
      this.sheetError.textContent = "Wybierz w zestawie co najmniej jedną tabliczkę.";
      return null;
    }
    this.sheetError.textContent = "";
    const Sheets = Worksheet;
    const { count, forms, layout } = this.choices.value();
    const random = Practice.generator(Date.now());
    const questions = check
      ? Sheets.sheetQuestions({ facts: Check.planCheck(check.questions, random),
                                count: check.questions, forms: ["product"], random })
      : Sheets.sheetQuestions({ facts: Sheets.setFacts(set.tables), count, forms, shuffle: true,
                                random });
    const name = TeacherSet.setName(check ? { check: { ...check, timed: false } } : set);
    const about = name.slice(0, name.indexOf(","));
    Sheets.showSheets(this.doc, [Sheets.sheet(this.doc, { pupil: "", about, questions, layout })]);
    globalThis.print();
    return questions;
  }

  async copyLink() {
    try {
      await globalThis.navigator.clipboard.writeText(this.link.href);
      this.copied.textContent = "Skopiowano link.";
    } catch (e) {
      this.copied.textContent = "Nie udało się; skopiuj link ręcznie (Ctrl+C).";
    }
  }

  focus() {
    this.form.element.querySelector("input[name=teacher-kind]:checked").focus();
  }
}

// The pupil's side of a link with a set: "Zestaw od nauczyciela: …" and
// Zacznij, which starts exactly that set; the form that would change it
// is not offered. Gives { element, start }.
function setPanel({ doc = document, name, bar = null, onStart }) {
  const start = make(doc, "button", { type: "button", id: "teacher-set-start" }, "Zacznij");
  start.addEventListener("click", onStart);
  const element = make(doc, "div", { class: "teacher-set", role: "group",
                                     "aria-labelledby": "teacher-set-title" },
    make(doc, "h2", { id: "teacher-set-title" }, "Trening"),
    make(doc, "p", { id: "teacher-set-text" }, "Zestaw od nauczyciela: " + name),
    bar ? make(doc, "p", { id: "teacher-set-bar" }, "Dyplom za co najmniej " + bar + " dobrych odpowiedzi.") : "",
    start);
  return { element, start };
}

export { TeacherView, setPanel, qrSvg };
