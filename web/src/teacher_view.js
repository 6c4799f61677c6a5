// The teacher's part of the page ("Dla nauczyciela"): the practice form's
// choices make a set, and the part gives the link to the page with that
// set (teacher_set.js) and its QR code, drawn as SVG from the modules that
// the bundled QR encoder (lean-qr) computes. And the pupil's side
// of such a link: the set, named, with one button that starts it.
//
// Everything is made with the DOM, every value set as text or as an
// attribute.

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
      onStart: (set) => {
        const bar = Number(this.bar.value);
        this.show(Number.isInteger(bar) && bar >= 1 ? { ...set, bar: Math.min(bar, set.questions) } : set);
      },
    });
    this.form.start.id = "teacher-make";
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

  // The set's sheet: its tables' facts in a shuffled order, printed.
  printSetSheet() {
    const set = this.form.value();
    if (set.tables.length === 0) {
      this.sheetError.textContent = "Wybierz w zestawie co najmniej jedną tabliczkę.";
      return null;
    }
    this.sheetError.textContent = "";
    const Sheets = Worksheet;
    const { count, forms, layout } = this.choices.value();
    const questions = Sheets.sheetQuestions({
      facts: Sheets.setFacts(set.tables), count, forms, shuffle: true,
      random: Practice.generator(Date.now()),
    });
    const name = TeacherSet.setName(set);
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
    this.form.focus();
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
