// The page: the program menu, the run's view with its input, the Stop
// control, the files and the results. Runs inside the page's one script,
// after the drills' module factory (createIloczynek, the glue code the
// build puts before this bundle) and the compiled WebAssembly that
// drills_code.js leaves in globalThis.IloczynekCode. What changes while
// the page is open is held in one object, `state`, below; every other name
// here is set once.

/* global createIloczynek */

import * as Check from "./check.js";
import { Drills } from "./drills.js";
import { downloadName, normalizeName } from "./checks.js";
import { diploma, earned } from "./diploma.js";
import { FileStore } from "./file_store.js";
import { FilesPanel, REPORT } from "./files_panel.js";
import { RunHost, RunInterrupted } from "./host.js";
import { offerOffline } from "./offline.js";
import * as Practice from "./practice.js";
import { PracticeForm, PracticeProgress, practiceAsks } from "./practice_form.js";
import { PromptSpeech } from "./prompt_speech.js";
import { ResultStore } from "./result_store.js";
import * as Results from "./results.js";
import { PointerPlace, ResultsView } from "./results_view.js";
import { RunEntry } from "./run_entry.js";
import * as TeacherSet from "./teacher_set.js";
import { setPanel, TeacherView } from "./teacher_view.js";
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
  // The run going on now: { host (its RunHost), program, pupil, startedAt,
  // setName, choice, check, recorded, reportWritten } (beginRun).
  run: null,
  lastProgram: null, // the program of the run that ended last, for "Jeszcze raz"
  lastPupil: "", // the name under which it ran
  lastPractice: null, // the settings of the last practice set, for "Jeszcze raz"
  lastCheck: null, // and of the last check
  countdown: null, // the check's countdown bar, made at the first check
  lastRun: null, // the record of the run that ended last, for its diploma
  menuButtons: [], // the controls that start a run, off while one runs
  practiceForm: null, // Trening's form, made when first opened
  // The set of a teacher's link in the address ({ kind: "set", set, name }
  // or another kind: teacher_set.js), and Trening's panel that starts it.
  teacherSet: TeacherSet.decodeFragment(location.hash),
  setPanel: null,
  teacherView: null, // "Dla nauczyciela", made when first opened
  resultsView: null, // Wyniki, made when first shown
  resultsNote: "", // what the last recording (or the storage) had to say
  framed: false, // the page's first frame has begun
};

const drills = new Drills({ factory: createIloczynek, code: globalThis.IloczynekCode,
                            running: () => Boolean(state.run) });
const opened = openStorage();
const files = new FileStore(opened.storage);
const results = new ResultStore(opened.storage);
// The runs are read from the database from the start: Trening's form and
// Wyniki need them, and the read waits on nothing the page does.
results.load();
const view = new ConsoleView({ log: $("log"), live: $("live") });
const statusLine = $("status");
const stopButton = $("stop");
files.onChange((name) => {
  if (name === REPORT && state.run) state.run.reportWritten = true;
});

// --- The input at the prompt, and the questions read aloud ---------------

const speech = new PromptSpeech({ box: $("speak"), note: $("speak-note") });
const entry = new RunEntry({
  view,
  stopButton,
  onLine: (text) => state.run?.host.submit(text),
  onEndInput: (text) => state.run?.host.endInput(text),
  speak: (prompt) => speech.speak(prompt),
  framed: () => state.framed,
});

// --- The page's parts -----------------------------------------------------
//
// Below the menu one part is open at a time: Trening's form, Wyniki, "Dla
// nauczyciela" or the run. Opening one closes the others, except a run
// that goes on: it stays (Wyniki can be looked at during it), and the menu
// is off while it lasts.

const runSection = $("run");
function closeParts(opened) {
  if (opened !== practiceSection && !practiceSection.hidden) closePractice();
  if (opened !== resultsSection && !resultsSection.hidden) showResults(false);
  if (opened !== teacherSection && !teacherSection.hidden) showTeacher(false);
  if (opened !== runSection && !state.run) runSection.hidden = true;
}

// Scrolls an opened part into view where it is not: the whole of it where
// the window holds it, else from its top.
function bringIntoView(part) {
  const box = part.getBoundingClientRect();
  if (box.top >= 0 && box.bottom <= globalThis.innerHeight) return;
  part.scrollIntoView({ block: box.height > globalThis.innerHeight ? "start" : "nearest" });
}

// --- A run -------------------------------------------------------------

function setMenuEnabled(enabled) {
  for (const button of state.menuButtons) button.disabled = !enabled;
  stopButton.disabled = enabled;
}

// The host of one run: the view shows its output, the input appears while
// it waits.
// onPrompt(deadlineMs): told before the input shows at each wait
// (practice's progress line, the check's countdown), with the wait's
// deadline (0: none); onAnswered: told when such a wait ends; asks: the
// questions of a set or a check (host.js).
function makeHost(onPrompt = null, onAnswered = null, asks = null) {
  return new RunHost({
    output: view,
    files,
    asks,
    onWait: (waiting, deadline = 0) => {
      if (waiting && onPrompt) onPrompt(deadline);
      if (!waiting && onAnswered) onAnswered();
      return waiting ? entry.show() : entry.idle();
    },
  });
}

// Keeps the record of a run that judged at least one answer, once; gives
// the promise of what the end message says of it ("" when all went well):
// the run is in the results at once, and in the database once its write
// has ended.
// run: state.run.
function record(run, interrupted = run && run.host.interrupted() !== 0) {
  if (!run || run.recorded) return Promise.resolve("");
  run.recorded = true;
  const { host } = run;
  const started = performance.now();
  host.settle();
  const kept = Results.recordRun({
    id: Results.newRunId(run.startedAt),
    pupil: run.pupil,
    time: run.startedAt,
    program: run.program,
    judgements: host.judgements,
    tally: host.lastTally,
    interrupted,
    set: run.setName,
  });
  if (!kept) return Promise.resolve("");
  if (run.choice) kept.choice = run.choice;
  if (run.check) {
    kept.check = { questions: run.check.questions, timed: run.check.timed, right: kept.right };
  }
  state.lastRun = kept;
  const writing = results.add(kept);
  if (state.resultsView && !resultsSection.hidden) state.resultsView.render();
  return writing.then((saved) => recorded(saved, started));
}

function recorded(saved, started) {
  let said = "";
  if (!saved.saved) {
    said = " Wyniku nie zapisano w przeglądarce (" + saved.failure +
      "): jest w Wynikach do zamknięcia strony; pobierz plik CSV, " +
      "aby go zachować, i wyczyść starsze wyniki.";
  } else if (saved.dropped > 0) {
    said = " Usunięto najstarszy wynik: urządzenie przechowuje najwyżej " +
      Results.count(Results.RUN_LIMIT, ["ćwiczenie", "ćwiczenia", "ćwiczeń"]) + ".";
  }
  state.resultsNote = said.trim();
  if (state.resultsView) {
    state.resultsView.note(state.resultsNote);
    if (!resultsSection.hidden) state.resultsView.render();
  }
  globalThis.iloczynek.recordMs = performance.now() - started;
  return said;
}

// The page as a run starts: the menu off, the log cleared, Stop on.
// focusNow: the entry takes the focus at once (a run the pupil started);
// otherwise at the first prompt (a run the address started, where an
// early focus would only lay the page out before the program's first
// line). about: what the run's record says beside the host's judgements:
// the teacher's set's name, the practice choice, the check.
function beginRun(program, host, focusNow = true, { setName = "", choice = null, check = null } = {}) {
  const pupil = normalizeName(pupilInput.value);
  state.run = {
    host, program, pupil, setName, choice, check,
    startedAt: Date.now(),
    recorded: false, // once, at the run's end or as the page goes away
    reportWritten: false, // by the program
  };
  state.lastPupil = pupil;
  $("run-pupil").textContent = pupil ? " — " + pupil : "";
  state.lastRun = null;
  $("end-diploma").hidden = true;
  closeParts(runSection);
  runSection.hidden = false;
  setMenuEnabled(false);
  view.clear();
  entry.open(focusNow, program.quits);
  $("end-report").hidden = true;
  $("end-actions").hidden = true;
  statusLine.textContent = "Trwa: " + runTitle(program, check) + ". Kończy je " +
    (program.quits === "koniec" ? "słowo koniec" : "liczba -1") +
    ", przycisk Koniec albo Przerwij.";
  document.dispatchEvent(new CustomEvent("iloczynek-started", { detail: { program } }));
}

// The page as a run ends: the summary stays in the log, the end message and
// the report's link come into view, and the focus goes to them, not to a
// button that a second Enter would press.
function endRun(program, outcome) {
  const run = state.run;
  const recording = record(run);
  state.run = null;
  followPupil();
  drills.renew();
  setMenuEnabled(true);
  const newReport = Boolean(run && run.reportWritten);
  filesPanel.show(newReport);
  const ending = (saved) => outcome +
    (newReport ? " Raport jest gotowy do pobrania." : "") + saved +
    " Możesz ćwiczyć jeszcze raz albo wrócić do listy ćwiczeń.";
  statusLine.textContent = ending("");
  // What the recording had to say, once its write has ended, unless
  // another run has begun meanwhile.
  recording.then((saved) => {
    if (saved && !state.run && state.lastProgram === program) statusLine.textContent = ending(saved);
    document.dispatchEvent(new CustomEvent("iloczynek-recorded", { detail: { program, saved } }));
  });
  const endReport = $("end-report");
  endReport.hidden = !newReport;
  if (newReport) {
    const download = $("end-download");
    download.href = filesPanel.reportUrl;
    download.download = reportName(state.lastPupil);
  }
  state.lastProgram = program;
  $("end-actions").hidden = false;
  // The teacher's bar for a set of theirs (a check's too): right first
  // answers of its questions; else the diploma's own.
  const set = state.lastPractice || state.lastCheck;
  $("end-diploma").hidden = !(program === PRACTICE && earned(
    state.lastRun, set?.bar ? { right: set.bar, of: set.questions } : undefined));
  state.countdown?.hide();
  // The focus goes to the end message before the entry that held it goes,
  // so that it never falls to the page's body.
  const end = $("end");
  end.focus({ preventScroll: true });
  entry.close();
  end.scrollIntoView({ block: "nearest" });
  document.dispatchEvent(new CustomEvent("iloczynek-ended", { detail: { program, outcome } }));
}

// How the status line names the run while it goes on: a check by its
// questions and time, every other run by its program's title.
function runTitle(program, check = null) {
  if (!check) return program.title;
  return "Sprawdzian — " + check.questions + " pytań, " +
    (check.timed ? Check.LIMIT_MS / 1000 + " s na odpowiedź" : "bez limitu czasu");
}

// How the end message names the run's end: "Ćwiczenie 10.0 zakończone",
// "Trening zakończony".
function outcomeWords(program, check = false) {
  if (check) {
    return { ended: "Sprawdzian zakończony", stopped: "Sprawdzian przerwany",
             failed: "Sprawdzian zakończył się błędem: " };
  }
  if (program === PRACTICE) {
    return { ended: "Trening zakończony", stopped: "Trening przerwany",
             failed: "Trening zakończył się błędem: " };
  }
  const name = "Ćwiczenie " + program.edition;
  return { ended: name + " zakończone", stopped: name + " przerwane",
           failed: name + " zakończyło się błędem: " };
}

// practice: the set's settings ({ tables, questions, hardFirst, forms }) when
// the program is practice; its pairs come from a picker over the pupil's
// history, and a progress line above the log counts its questions.
// check: a Sprawdzian's ({ questions, timed }, and a teacher's set's bar
// and setName) instead. Either's setName goes with the run's record.
async function start(program, { focusNow = true, practice = null, check = null } = {}) {
  if (state.run) return;
  let host;
  let choice = null;
  if (check) {
    host = checkHost(check);
  } else if (practice) {
    const own = Practice.pupilRuns(results.runs(), pupilInput.value.trim());
    choice = Practice.choiceKey(practice);
    const asks = practiceAsks(new Practice.PairPicker({
      tables: practice.tables, questions: practice.questions, stats: Practice.factStats(own),
      hardFirst: practice.hardFirst, forms: practice.forms, upTo: practice.upTo ?? null,
    }), Practice.bestFirstTries(own, choice));
    const progress = new PracticeProgress({ total: practice.questions });
    host = makeHost(() => {
      const now = asks.question();
      progress.show(now.question, now.repeat);
    }, null, asks);
    $("practice-progress")?.remove();
    $("log").before(progress.element);
  } else {
    host = makeHost();
    $("practice-progress")?.remove();
  }
  state.lastPractice = practice;
  state.lastCheck = check;
  const said = outcomeWords(program, Boolean(check));
  beginRun(program, host, focusNow,
           { setName: (practice || check)?.setName || "", choice, check });
  let outcome;
  try {
    const drill = await drills.next;
    drill.iloHost = host;
    const status = check
      ? await drill.ccall("ilo_check", "number", ["number", "number"],
                          [check.questions, check.timed ? Check.LIMIT_MS : 0], { async: true })
      : practice
      ? await drill.ccall("ilo_practice", "number", ["number"], [practice.questions],
                          { async: true })
      : await drill.ccall("ilo_run", "number", ["number"], [program.number], { async: true });
    outcome = said.ended + (status === 0 ? "." : " (kod wyjścia " + status + ").");
  } catch (e) {
    outcome = e instanceof RunInterrupted ? said.stopped + "."
      : said.failed + String(e) + ".";
  }
  endRun(program, outcome);
}

// The host of a check ({ questions, timed }): its questions from a
// CheckPicker, a progress line and the countdown above the log. A wait
// with a deadline after one that ran out is the pause before the next
// question, which Dalej ends.
function checkHost(check) {
  const picker = new Check.CheckPicker({ questions: check.questions });
  const progress = new PracticeProgress({ total: check.questions });
  $("practice-progress")?.remove();
  $("log").before(progress.element);
  if (!state.countdown) {
    state.countdown = new Check.Countdown();
    state.countdown.element.id = "check-countdown";
  }
  progress.element.after(state.countdown.element);
  state.countdown.hide();
  let expired = 0;
  // Each answer is a question of its own: a check asks nothing again.
  const asks = {
    next: () => picker.next(),
    settle(judgements) {
      for (const judged of judgements) judged.repeat = false;
    },
  };
  const host = makeHost((deadline) => {
    const gap = deadline > 0 && host.expiries > expired;
    expired = host.expiries;
    entry.pauseNext(gap);
    progress.show(picker.given);
    if (deadline > 0 && !gap) {
      state.countdown.start(picker.given, check.questions, deadline - performance.now());
    } else if (!gap) {
      state.countdown.hide();
    }
  }, () => state.countdown.stop(), asks);
  return host;
}

// The diploma of the run that earned it, on a page of its own.
$("diploma-print").addEventListener("click", () => {
  Worksheet.showSheets(document,
    [diploma(document, state.lastRun)]);
  globalThis.print();
});

$("again").addEventListener("click", () => {
  if (state.lastProgram) {
    start(state.lastProgram, { practice: state.lastPractice, check: state.lastCheck });
  }
});
$("to-menu").addEventListener("click", () => {
  $("menu").scrollIntoView({ block: "start" });
  const button = state.lastProgram && $("run-" + state.lastProgram.name);
  (button || $("pupil")).focus({ preventScroll: true });
});

stopButton.addEventListener("click", () => {
  if (state.run) state.run.host.interrupt();
});

// Ctrl-C copies a selection, as in a console window; without one it is the
// interrupt key.
document.addEventListener("keydown", (event) => {
  if (!state.run || !event.ctrlKey || event.key.toLowerCase() !== "c") return;
  const selection = globalThis.getSelection();
  if (selection && !selection.isCollapsed) return;
  event.preventDefault();
  state.run.host.interrupt();
});

// Closing the tab (or leaving the page) is the hang-up of a console
// window: 10.0 still saves its report.
globalThis.addEventListener("pagehide", () => {
  if (!state.run) return;
  // The run is recorded now, while the page can still write.
  record(state.run, true);
  state.run.host.hangUp();
});

// --- Files -------------------------------------------------------------

// The last report's name: from the last recorded run of 10.0 (the one that
// wrote it), or the name on the page today.
function lastReportName() {
  const runs = results.runs();
  for (let i = runs.length - 1; i >= 0; --i) {
    if (runs[i].program === "ilo_10") return reportName(runs[i].pupil, runs[i].time);
  }
  return reportName(pupilInput.value.trim());
}

// --- The menu ----------------------------------------------------------

// The buttons are in the page as built (tools/assemble.mjs): each
// program's among the versions, 10.0's also at the head of the menu. A
// program without one gets it here, at the end of the versions.
for (const program of [...PROGRAMS].reverse()) {
  const buttons = [$("run-" + program.name), $("version-" + program.name)].filter(Boolean);
  if (buttons.length === 0) {
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.id = "run-" + program.name;
    button.textContent = program.title;
    item.append(button);
    $("versions").append(item);
    buttons.push(button);
  }
  for (const button of buttons) {
    button.addEventListener("click", () => start(program));
    state.menuButtons.push(button);
  }
}

// Trening: its button opens the set's form (made when first opened) in
// its own section below the menu; the form reads the pupil's history each
// time it opens, for "najpierw trudne".
const practiceSection = $("practice");
const practiceButton = $("run-practice");
// What the pupil's history says for the form: { facts, due } (facts
// practised, and due again today).
// last: the choice of the pupil's last set, which the form offers again.
function hasHistory() {
  const own = Practice.pupilRuns(results.runs(), pupilInput.value.trim());
  const stats = Practice.factStats(own);
  return { facts: stats.practised().facts, due: stats.dueCount(Practice.dayNumber(Date.now())),
           last: Practice.lastChoice(own) };
}
// A teacher's set from the address: its panel alone, which starts that
// set and no other.
function openTeacherSet() {
  if (!state.setPanel) {
    const { set, name } = state.teacherSet;
    state.setPanel = setPanel({
      name,
      bar: set.bar,
      onStart: () => start(PRACTICE, set.check
        ? { check: { ...set.check, bar: set.bar, setName: name } }
        : { practice: { ...set, setName: name } }),
    });
    state.menuButtons.push(state.setPanel.start);
    practiceSection.append(state.setPanel.element);
  }
  practiceSection.hidden = false;
  practiceButton.setAttribute("aria-expanded", "true");
}
function openPractice() {
  // The form says whether the pupil has a history: it waits for the runs'
  // first read (a few milliseconds after the page's start).
  if (!results.loaded) {
    results.load().then(openPractice);
    return;
  }
  closeParts(practiceSection);
  if (state.teacherSet.kind === "set") {
    openTeacherSet();
    state.setPanel.start.focus();
    bringIntoView(practiceSection);
    return;
  }
  const history = hasHistory();
  if (!state.practiceForm) {
    state.practiceForm = new PracticeForm({
      hasHistory: history,
      offerForms: true,
      offerRanges: true,
      onStart: (settings) => start(PRACTICE, { practice: settings }),
    });
    state.practiceForm.start.id = "practice-start";
    state.menuButtons.push(state.practiceForm.start);
    practiceSection.append(state.practiceForm.element);
    const checkForm = new Check.CheckForm({ onStart: (check) => start(PRACTICE, { check }) });
    checkForm.start.id = "check-start";
    state.menuButtons.push(checkForm.start);
    practiceSection.append(checkForm.element);
    if (history.last) state.practiceForm.setChoice(history.last);
  } else {
    state.practiceForm.setHistory(history);
  }
  practiceSection.hidden = false;
  practiceButton.setAttribute("aria-expanded", "true");
  state.practiceForm.focus();
  bringIntoView(practiceSection);
}
function closePractice() {
  practiceSection.hidden = true;
  practiceButton.setAttribute("aria-expanded", "false");
}
practiceButton.addEventListener("click", openPractice);
state.menuButtons.push(practiceButton);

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
  if (state.practiceForm) {
    const history = hasHistory();
    state.practiceForm.setHistory(history);
    // Another pupil's choice is not this one's.
    state.practiceForm.setChoice(history.last ||
                                 { tables: [], questions: 10, forms: ["product"], upTo: null });
  }
  const name = pupilInput.value.trim();
  const leads = name !== "" && results.runs().some((run) => run.pupil === name);
  const list = $("programs");
  const entry = $("menu-practice");
  if (leads === (list.firstElementChild === entry)) return;
  // The focus stays on a button that moves.
  const focused = document.activeElement;
  if (leads) list.prepend(entry);
  else list.append(entry);
  if (focused && focused !== document.activeElement) focused.focus({ preventScroll: true });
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
  if (state.practiceForm) state.practiceForm.setHistory(hasHistory());
});
// The runs and the grade bands are read while the page is idle, so that
// the view opens at once (the bands only from an instance no run holds).
if (globalThis.requestIdleCallback) {
  globalThis.requestIdleCallback(() => {
    results.load();
    if (!state.run) drills.gradeBands().catch(() => {});
  }, { timeout: 5000 });
}

const filesPanel = new FilesPanel({
  files,
  countLines: (name) => drills.countLines(files, name),
  samples: SAMPLES,
  reportName: lastReportName,
  note: opened.note,
});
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
  view, files, PROGRAMS, PRACTICE, start, openPractice, beginRun, endRun, makeHost,
  results, showResults, showTeacher, recordMs: null,
  get teacherView() { return state.teacherView; },
  get resultsView() { return state.resultsView; },
  get run() { return state.run; },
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
else if (state.teacherSet.kind === "set") openTeacherSet();
else if (state.teacherSet.kind === "bad") $("set-note").textContent = state.teacherSet.message;
// A teacher's link opened in a tab that already shows the page changes only
// the fragment: the page opens again with it, unless a run is going on.
globalThis.addEventListener("hashchange", () => {
  if (!state.run && TeacherSet.decodeFragment(location.hash).kind !== "none") location.reload();
});
