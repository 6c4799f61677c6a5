// The page: the program menu, the pupil's name, and the parts below the
// menu (a run, Trening's form, the files, Wyniki, "Dla nauczyciela"), each
// made from its module and joined here. Runs inside the page's one script,
// after the drills' module factory (createIloczynek, the glue code the
// build puts before this bundle) and the compiled WebAssembly that
// drills_code.js leaves in globalThis.IloczynekCode. What changes while
// the page is open is held in one object, `state`, below; every other name
// here is set once.

/* global createIloczynek */

import { downloadName, normalizeName } from "./checks.js";
import { Drills } from "./drills.js";
import { FileStore } from "./file_store.js";
import { FilesPanel } from "./files_panel.js";
import { offerOffline } from "./offline.js";
import * as Practice from "./practice.js";
import { Menu } from "./menu.js";
import { PracticePart } from "./practice_part.js";
import { PracticeForm } from "./practice_form.js";
import { ResultStore } from "./result_store.js";
import * as Results from "./results.js";
import { PointerPlace, ResultsView } from "./results_view.js";
import { RunView } from "./run_view.js";
import * as TeacherSet from "./teacher_set.js";
import { TeacherView } from "./teacher_view.js";
import { ConsoleView } from "./view.js";
import * as Worksheet from "./worksheet.js";

// The programs as their table gives them (editions/programs.tsv, which the
// build writes here), in the menu's order: 10.0 first. For each: its
// number for ilo_run (web/src/web_main.cc), its name, its edition as the
// page names it ("6.0 c"), the entry that ends it, its title for the pupil,
// and whether it asks a missed pair again (its results count the repeats as
// tries of one question).
// The page-only drills (practice) come last in the table and are not in
// this list: practice starts from its own form.
const TABLE = (/*@PROGRAMS@*/[]).map((program) => ({
  number: program.number,
  name: program.name,
  edition: program.build ? program.edition + " " + program.build : program.edition,
  quits: program.quit,
  title: program.title,
  repeats: program.again,
  console: program.console,
}));
const PROGRAMS = TABLE.filter((program) => program.console).reverse();
const PRACTICE = TABLE.find((program) => program.name === "practice");
// The sample message files of the console's quick start (examples/).
const SAMPLES = { "kpoz.txt": "/*@SAMPLE_KPOZ@*/", "kneg.txt": "/*@SAMPLE_KNEG@*/" };

const $ = (id) => document.getElementById(id);

// The name a report downloads under: raport-<pupil>-<date>.txt, so that a
// class's reports can be told apart; the file's bytes are the program's.
function reportName(pupil, time = Date.now()) {
  return downloadName("raport", pupil, Results.dateText(time), ".txt");
}

// --- Storage -----------------------------------------------------------

// The browser's storage. Reading what is kept never depends on writing:
// a storage that is full or read-only still gives the runs, the name and
// the files it holds, and the teacher can export and clear them from the
// page. Only a storage that cannot be read at all is left aside.
function openStorage() {
  let storage;
  try {
    storage = globalThis.localStorage;
    storage.getItem(FileStore.key(".probe"));
  } catch (e) {
    return {
      storage: null,
      note: "Pamięć przeglądarki jest niedostępna (" + FileStore.reason(e) +
        "): pliki znikną po zamknięciu strony.",
    };
  }
  return { storage, note: "" };
}

// Whether the storage still takes new data, tried with a write once the
// page is on the screen (a write is not on the way to a program's first
// lines). Gives what the page has to say about it: "" when it does.
function storageRefusal(storage) {
  if (!storage) return "";
  try {
    const probe = FileStore.key(".probe");
    storage.setItem(probe, "");
    storage.removeItem(probe);
    return "";
  } catch (e) {
    return "Pamięć przeglądarki nie przyjmuje nowych danych (" + FileStore.reason(e) +
      "): nowych wyników, plików ani raportów nie da się zapisać. To, co już zapisane, " +
      "jest dostępne; w „Wynikach” można pobrać plik CSV i wyczyścić wyniki, aby zrobić miejsce.";
  }
}

// What changes while the page is open, in one place; every other name at
// this level is set once.
const state = {
  teacherView: null, // "Dla nauczyciela", made when first opened
  resultsView: null, // Wyniki, made when first shown
  resultsNote: "", // what the last recording (or the storage) had to say
  framed: false, // the page's first frame has begun
};

const drills = new Drills({ factory: createIloczynek, code: globalThis.IloczynekCode,
                            running: () => runView.running });
const opened = openStorage();
const files = new FileStore(opened.storage);
const results = new ResultStore(opened.storage);
// The runs are read from the database from the start: Trening's form and
// Wyniki need them, and the read waits on nothing the page does.
results.load();
const view = new ConsoleView({ log: $("log"), live: $("live") });

// --- The page's parts -----------------------------------------------------
//
// Below the menu one part is open at a time: Trening's form, Wyniki, "Dla
// nauczyciela" or the run. Opening one closes the others, except a run
// that goes on: it stays (Wyniki can be looked at during it), and the menu
// is off while it lasts.

const runSection = $("run");
function closeParts(opened) {
  if (opened !== practicePart.section && !practicePart.hidden) practicePart.close();
  if (opened !== resultsSection && !resultsSection.hidden) showResults(false);
  if (opened !== teacherSection && !teacherSection.hidden) showTeacher(false);
  if (opened !== runSection && !runView.running) runSection.hidden = true;
}

// Scrolls an opened part into view where it is not: the whole of it where
// the window holds it, else from its top.
function bringIntoView(part) {
  const box = part.getBoundingClientRect();
  if (box.top >= 0 && box.bottom <= globalThis.innerHeight) return;
  part.scrollIntoView({ block: box.height > globalThis.innerHeight ? "start" : "nearest" });
}

// --- A run -------------------------------------------------------------


// --- Files -------------------------------------------------------------

const filesPanel = new FilesPanel({
  files,
  countLines: (name) => drills.countLines(files, name),
  samples: SAMPLES,
  reportName: lastReportName,
  note: opened.note,
});
const runView = new RunView({
  view, drills, files, filesPanel, results,
  practice: PRACTICE,
  pupil: () => pupilInput.value,
  reportName,
  framed: () => state.framed,
  onBegin: () => {
    closeParts(runSection);
    menu.setEnabled(false);
  },
  onEnd: () => {
    followPupil();
    menu.setEnabled(true);
  },
  // The run is in the results (note null), then in the database too, or
  // not, as note says.
  onRecorded: (note) => {
    if (note !== null) {
      state.resultsNote = note;
      if (state.resultsView) state.resultsView.note(note);
    }
    if (state.resultsView && !resultsSection.hidden) state.resultsView.render();
  },
});
const start = (program, options) => runView.start(program, options);

// The last report's name: from the last recorded run of 10.0 (the one that
// wrote it), or the name on the page today.
function lastReportName() {
  const runs = results.runs();
  for (let i = runs.length - 1; i >= 0; --i) {
    if (runs[i].program === "ilo_10") return reportName(runs[i].pupil, runs[i].time);
  }
  return reportName(pupilInput.value.trim());
}

// --- The menu and Trening ------------------------------------------------

// The set of a teacher's link in the address ({ kind: "set", set, name }
// or another kind: teacher_set.js).
const teacherSet = TeacherSet.decodeFragment(location.hash);
const menu = new Menu({ programs: PROGRAMS, start });
const practicePart = new PracticePart({
  section: $("practice"),
  button: $("run-practice"),
  results,
  pupil: () => pupilInput.value,
  teacherSet,
  menu,
  start: (options) => start(PRACTICE, options),
  opening: () => closeParts(practicePart.section),
  show: bringIntoView,
});

// --- The pupil's name and the results -----------------------------------

const pupilInput = $("pupil");
pupilInput.value = results.pupil();
pupilInput.addEventListener("change", () => {
  pupilInput.value = normalizeName(pupilInput.value);
  results.setPupil(pupilInput.value);
  followPupil();
});
// On a shared tablet the next child starts with an empty name.
$("new-pupil").addEventListener("click", () => {
  pupilInput.value = "";
  results.setPupil("");
  followPupil();
  pupilInput.focus();
});

// What the menu and Trening's form say of the pupil, from the runs kept
// under the name on the page: Trening leads the menu for a pupil who has
// runs here (as the script in the menu puts it before the first paint),
// and the form's note on "najpierw trudne" says whether there is a
// history to go by. Follows a change of name and every recorded run.
function followPupil() {
  practicePart.pupilChanged();
  const name = pupilInput.value.trim();
  menu.practiceLeads(name !== "" && results.runs().some((run) => run.pupil === name));
}

const resultsSection = $("results");
// Followed from the start for the results' grid (results_view.js).
const pointer = new PointerPlace(document);
const resultsButton = $("show-results");
// Made when first shown, so that a pupil's page does not build it; it
// then shows what the last recording had to say.
state.resultsNote = opened.note;
// Shows the view at once; a chart drawn before the program has given the
// grade bands gets them as soon as it has.
function showResults(show) {
  if (show) closeParts(resultsSection);
  resultsSection.hidden = !show;
  resultsButton.setAttribute("aria-expanded", String(show));
  if (!show) return;
  if (!state.resultsView) {
    state.resultsView = new ResultsView({
      section: resultsSection,
      store: results,
      programs: TABLE,
      bands: () => drills.bands,
      sheets: printPupilSheets,
      pointer,
    });
    state.resultsView.note(state.resultsNote);
  }
  state.resultsView.render();
  if (!drills.bands) {
    drills.gradeBands().then(() => {
      if (!resultsSection.hidden) state.resultsView.renderChart();
    }, () => {});
  }
}
// Opened by its button, the view comes into view with the focus on its
// heading.
resultsButton.addEventListener("click", () => {
  const open = resultsSection.hidden;
  showResults(open);
  if (!open) return;
  $("results-title").focus({ preventScroll: true });
  bringIntoView(resultsSection);
});

// A worksheet per pupil of the runs, from each one's weak facts, with the
// choices of the teacher's part (its defaults while it was never opened).
function printPupilSheets(runs) {
  const choices = state.teacherView ? state.teacherView.choices.value()
    : { count: 30, forms: ["product"], layout: "plain" };
  const sheets = Worksheet.pupilSheets(runs, { ...choices, today: Practice.dayNumber(Date.now()),
                                            seed: Date.now() });
  Worksheet.showSheets(document, sheets.map(({ pupil, questions }) => Worksheet.sheet(document, {
    pupil, about: "działania do powtórki", questions, layout: choices.layout })));
  globalThis.print();
  return sheets;
}

// "Dla nauczyciela": the part that makes a set's link, made when first
// opened.
const teacherSection = $("teacher");
const teacherButton = $("show-teacher");
function showTeacher(show) {
  if (show) closeParts(teacherSection);
  teacherSection.hidden = !show;
  teacherButton.setAttribute("aria-expanded", String(show));
  if (!show) return;
  if (!state.teacherView) {
    state.teacherView = new TeacherView({
      section: teacherSection,
      pageAddress: () => location.href,
      makeForm: (options) => new PracticeForm(options),
    });
  }
  state.teacherView.focus();
  bringIntoView(teacherSection);
}
teacherButton.addEventListener("click", () => showTeacher(teacherSection.hidden));
// The runs read again (another tab recorded or cleared): the view shows
// them.
results.onChange(() => {
  if (state.resultsView && !resultsSection.hidden) state.resultsView.render();
  practicePart.runsChanged();
});
// The runs and the grade bands are read while the page is idle, so that
// the view opens at once (the bands only from an instance no run holds).
if (globalThis.requestIdleCallback) {
  globalThis.requestIdleCallback(() => {
    results.load();
    if (!runView.running) drills.gradeBands().catch(() => {});
  }, { timeout: 5000 });
}

// After the first frame, what the storage costs and a program's first
// lines need not wait for: reading the runs from the database, and the
// note on a storage that takes nothing new, unless something said more
// since (a file's load, a recording).
function afterFirstFrame() {
  results.load(); // what another tab wrote before this
  const refusal = storageRefusal(opened.storage);
  if (!refusal) return;
  filesPanel.noteInstead(opened.note, refusal);
  if (state.resultsNote === opened.note) {
    state.resultsNote = refusal;
    if (state.resultsView && !$("results-note").textContent) state.resultsView.note(refusal);
  }
}
// For automation and for people who want to look inside.
globalThis.iloczynek = {
  view, files, PROGRAMS, PRACTICE, start, results, showResults, showTeacher,
  openPractice: () => practicePart.open(),
  beginRun: (...args) => runView.beginRun(...args),
  endRun: (...args) => runView.endRun(...args),
  makeHost: (...args) => runView.makeHost(...args),
  get recordMs() { return runView.recordMs; },
  get teacherView() { return state.teacherView; },
  get resultsView() { return state.resultsView; },
  get run() { return runView.run; },
};

offerOffline();
requestAnimationFrame(() => {
  state.framed = true;
  setTimeout(afterFirstFrame);
});
// A link to "iloczynek.html#ilo_10" opens that program at once; a link with
// a teacher's set opens Trening with that set ready, and one whose set
// cannot be read says so above the menu.
const wanted = PROGRAMS.find((p) => "#" + p.name === location.hash);
if (wanted) start(wanted, { focusNow: false });
else if (teacherSet.kind === "set") practicePart.openTeacherSet();
else if (teacherSet.kind === "bad") $("set-note").textContent = teacherSet.message;
// A teacher's link opened in a tab that already shows the page changes only
// the fragment: the page opens again with it, unless a run is going on.
globalThis.addEventListener("hashchange", () => {
  if (!runView.running && TeacherSet.decodeFragment(location.hash).kind !== "none") location.reload();
});
