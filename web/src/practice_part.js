// Trening's part below the menu: its button opens the set's form (made
// when first opened) with the check's form beside it, or, for a page
// opened from a teacher's link, that set's panel alone, which starts that
// set and no other. The form reads the pupil's history each time it
// opens, for "najpierw trudne".

import * as Check from "./check.js";
import * as Practice from "./practice.js";
import { PracticeForm } from "./practice_form.js";
import { setPanel } from "./teacher_view.js";

class PracticePart {
  // section, button: the part and Trening's button in the menu; results:
  // the ResultStore; pupil(): the name on the page; teacherSet: the set of
  // the page's address (teacher_set.js's decodeFragment); menu: the Menu,
  // which gets the controls that start a run; start(options): starts
  // Trening ({ practice } or { check }); opening(): the other parts close;
  // show(section): brings the opened part into view.
  constructor({ section, button, results, pupil, teacherSet, menu, start, opening, show }) {
    Object.assign(this, { section, button, results, pupil, teacherSet, menu, start, opening, show });
    this.form = null; // Trening's form, made when first opened
    this.setPanel = null; // the teacher's set's panel
    button.addEventListener("click", () => this.open());
    menu.add(button);
  }

  get hidden() {
    return this.section.hidden;
  }

  // What the pupil's history says for the form: { facts, due } (facts
  // practised, and due again today); last: the choice of the pupil's last
  // set, which the form offers again.
  history() {
    const own = Practice.pupilRuns(this.results.runs(), this.pupil().trim());
    const stats = Practice.factStats(own);
    return { facts: stats.practised().facts, due: stats.dueCount(Practice.dayNumber(Date.now())),
             last: Practice.lastChoice(own) };
  }

  // The teacher's set's panel, shown.
  openTeacherSet() {
    if (!this.setPanel) {
      const { set, name } = this.teacherSet;
      this.setPanel = setPanel({
        name,
        bar: set.bar,
        onStart: () => this.start(set.check
          ? { check: { ...set.check, bar: set.bar, setName: name } }
          : { practice: { ...set, setName: name } }),
      });
      this.menu.add(this.setPanel.start);
      this.section.append(this.setPanel.element);
    }
    this.section.hidden = false;
    this.button.setAttribute("aria-expanded", "true");
  }

  open() {
    // The form says whether the pupil has a history: it waits for the runs'
    // first read (a few milliseconds after the page's start).
    if (!this.results.loaded) {
      this.results.load().then(() => this.open());
      return;
    }
    this.opening();
    if (this.teacherSet.kind === "set") {
      this.openTeacherSet();
      this.setPanel.start.focus();
      this.show(this.section);
      return;
    }
    const history = this.history();
    if (!this.form) {
      this.form = new PracticeForm({
        hasHistory: history,
        offerForms: true,
        offerRanges: true,
        onStart: (settings) => this.start({ practice: settings }),
      });
      this.form.start.id = "practice-start";
      this.menu.add(this.form.start);
      this.section.append(this.form.element);
      const checkForm = new Check.CheckForm({ onStart: (check) => this.start({ check }) });
      checkForm.start.id = "check-start";
      this.menu.add(checkForm.start);
      this.section.append(checkForm.element);
      if (history.last) this.form.setChoice(history.last);
    } else {
      this.form.setHistory(history);
    }
    this.section.hidden = false;
    this.button.setAttribute("aria-expanded", "true");
    this.form.focus();
    this.show(this.section);
  }

  close() {
    this.section.hidden = true;
    this.button.setAttribute("aria-expanded", "false");
  }

  // The runs changed (a recorded run, another tab): the form's note on
  // "najpierw trudne" follows.
  runsChanged() {
    if (this.form) this.form.setHistory(this.history());
  }

  // Another name on the page: its history, and its last choice (another
  // pupil's is not this one's).
  pupilChanged() {
    if (!this.form) return;
    const history = this.history();
    this.form.setHistory(history);
    this.form.setChoice(history.last || { tables: [], questions: 10, forms: ["product"], upTo: null });
  }
}

export { PracticePart };
