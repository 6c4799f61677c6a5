// The page: the program menu, the run's view with its input, the Stop
// control, the files and the results. Runs inside the page's one script,
// after the drills' module factory (createIloczynek, the glue code the
// build puts before this bundle) and the compiled WebAssembly that
// drills_code.js leaves in globalThis.IloczynekCode. What changes while
// the page is open is held in one object, `state`, below; every other name
// here is set once.

/* global createIloczynek */

import * as Check from "./check.js";
import { downloadName, normalizeName, sizeRefusal } from "./checks.js";
import { diploma, earned } from "./diploma.js";
import { FileStore } from "./file_store.js";
import { RunHost, RunInterrupted } from "./host.js";
import { offerOffline } from "./offline.js";
import * as Practice from "./practice.js";
import { joinHost, PracticeForm, PracticeProgress } from "./practice_form.js";
import { ResultStore } from "./result_store.js";
import * as Results from "./results.js";
import { PointerPlace, ResultsView } from "./results_view.js";
import * as TeacherSet from "./teacher_set.js";
import { setPanel, TeacherView } from "./teacher_view.js";
import { ConsoleView, fileEncoding } from "./view.js";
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
const MESSAGE_FILES = ["kpoz.txt", "kneg.txt"];
const REPORT = "raport.txt";
// The largest message file read: the browser's storage holds about 5 MB
// for the page, a file of praises a few kilobytes.
const MESSAGE_FILE_LIMIT = 4 * 1024 * 1024;
// The sample message files of the console's quick start (examples/).
const SAMPLES = { "kpoz.txt": "/*@SAMPLE_KPOZ@*/", "kneg.txt": "/*@SAMPLE_KNEG@*/" };

const $ = (id) => document.getElementById(id);

// --- Words -------------------------------------------------------------

const FORMS = {
  line: ["wiersz", "wiersze", "wierszy"],
  byte: ["bajt", "bajty", "bajtów"],
};
// "1 wiersz", "2 wiersze", "5 wierszy".
function counted(n, what) {
  return Results.count(n, FORMS[what]);
}
const ENCODINGS = {
  "ascii": "znaki ASCII, bez polskich liter",
  "utf-8": "polskie litery w UTF-8",
  "windows-1250": "polskie litery w Windows-1250 (ANSI)",
  "utf-8-bom": "UTF-8 ze znacznikiem BOM (pomijanym)",
  "utf-16le": "Unicode (UTF-16 LE), wypisywany w UTF-8",
  "utf-16be": "Unicode (UTF-16 BE), wypisywany w UTF-8",
};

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
  nextDrill: null, // the module's instance made ahead for the next run (a promise)
  gradeBands: null, // the grade bands of the program's scale, once read
  run: null, // the RunHost of the program running now
  runProgram: null, // and its program
  lastProgram: null, // the program of the run that ended last, for "Jeszcze raz"
  lastPupil: "", // the name under which it ran
  lastPractice: null, // the settings of the last practice set, for "Jeszcze raz"
  lastRun: null, // the record of the run that ended last, for its diploma
  reportUrl: null, // the object URL behind the report's links
  reportWritten: false, // by the program running now
  lastPress: -Infinity, // when the last press of a pointer began (performance.now())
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
  // The run's entry (below).
  entry: {
    box: null, keys: null, input: null, ok: null, quit: null, next: null, levels: null,
    mode: "", // "line" at a prompt, "pause" at the closing pause, "" while the program types
    nextShown: 0, // when Dalej appeared (performance.now())
    pauseTimer: 0,
  },
  lineCounter: null, // the instance that counts message files' lines (a promise)
};

// Each run gets a fresh instance of the drills' module, as a console starts
// a fresh process. The next one is made ahead, while the page sets up or
// while the pupil reads, so that a program starts at once. Every instance
// comes from the code compiled as the page loaded (drills_code.js), made
// at once when that code is ready; a failure to make one rejects the drill
// instead of leaving it pending.
function prepareDrill() {
  let failed;
  const failure = new Promise((resolve, reject) => { failed = reject; });
  const code = globalThis.IloczynekCode;
  const drill = Promise.race([failure, createIloczynek({
    instantiateWasm(imports, receive) {
      const make = (module) => receive(new WebAssembly.Instance(module, imports));
      try {
        if (code.module) make(code.module);
        else code.compiled.then(make).catch(failed);
      } catch (e) {
        failed(e); // the code missing as well as an instance refused
      }
      return {};
    },
  })]);
  drill.catch(() => {}); // a failure shows when a run awaits it
  return drill;
}
state.nextDrill = prepareDrill();

// The grade bands of the results' chart, from the program's own scale (101
// calls into the module), read when the chart first needs them or while
// the page is idle, never on the way to a program's first lines. They come
// from an instance that no run is using: the next run's while none runs,
// or one made for them. Gives the promise of the bands.
function readGradeBands(drill) {
  if (!state.gradeBands) {
    state.gradeBands = Results.gradeBands(
      (percent) => drill.ccall("ilo_grade", "string", ["number"], [percent]));
  }
  return state.gradeBands;
}
function loadGradeBands() {
  if (state.gradeBands) return Promise.resolve(state.gradeBands);
  const drill = state.run ? prepareDrill() : state.nextDrill;
  return drill.then((ready) => {
    // A run may have taken this instance meanwhile: the bands wait.
    if (!state.gradeBands && state.run && drill === state.nextDrill) return loadGradeBands();
    return readGradeBands(ready);
  });
}

const opened = openStorage();
const files = new FileStore(opened.storage);
const results = new ResultStore(opened.storage);
// The runs are read from the database from the start: Trening's form and
// Wyniki need them, and the read waits on nothing the page does.
results.load();
const view = new ConsoleView({ log: $("log"), live: $("live") });
const statusLine = $("status");
const filesNote = $("files-note");
const stopButton = $("stop");
files.onChange((name) => {
  if (name === REPORT && state.run) state.reportWritten = true;
});

// --- The input at the prompt -------------------------------------------
//
// One entry per run, made as the run starts and kept at the end of the log
// until it ends: the answer field with OK and Koniec, and Dalej for the
// closing pause. It is never removed while the run lasts, so the focus
// (and a phone's on-screen keyboard) stays in the field: while the program
// types, the field is read-only and nothing is typed ahead; at the next
// prompt it takes a line again.


// A button that a tap presses without taking the focus from the field.
function entryButton(text, className, action) {
  const button = document.createElement("button");
  button.type = "button";
  button.className = className;
  button.textContent = text;
  button.addEventListener("mousedown", (event) => {
    if (document.activeElement === state.entry.input) event.preventDefault();
  });
  button.addEventListener("click", action);
  return button;
}

// Sends the pupil's line; the echo goes to the log, and the field empties
// and turns read-only until the program asks again.
function send(text) {
  const host = state.run;
  if (!host || state.entry.mode === "") return;
  idleEntry();
  host.submit(text);
}

function makeEntry() {
  const box = document.createElement("div");
  box.className = "entry";
  const input = document.createElement("input");
  input.type = "text";
  input.id = "answer";
  input.inputMode = "numeric";
  input.enterKeyHint = "send";
  input.autocomplete = "off";
  input.setAttribute("autocapitalize", "off");
  input.spellcheck = false;
  input.readOnly = true;
  input.setAttribute("aria-label", "Odpowiedź");
  input.addEventListener("keydown", (event) => {
    if (event.isComposing) return;
    if (event.key === "Enter") {
      event.preventDefault();
      if (state.entry.mode === "line") send(input.value);
    } else if (event.ctrlKey && event.key.toLowerCase() === "d") {
      // Ctrl-D, as on a console: what is typed goes without a line end;
      // on an empty line it is the end of input.
      event.preventDefault();
      const host = state.run;
      if (!host || state.entry.mode !== "line") return;
      const text = input.value;
      idleEntry();
      host.endInput(text);
    }
  });
  const ok = entryButton("OK", "ok", () => {
    if (state.entry.mode === "line") send(input.value);
  });
  const quit = entryButton("Koniec", "quit", () => {
    if (state.entry.mode === "line" && state.runProgram) send(state.runProgram.quits);
  });
  // Dalej stands where no other control of the entry stood, and takes a
  // tap only from a press that began after it appeared: the second tap of
  // a double tap on Koniec does not skip the pause.
  const next = entryButton("Dalej", "next", (event) => {
    if (state.entry.mode !== "pause") return;
    if (event.detail > 0 && state.lastPress < state.entry.nextShown) return;
    send("");
  });
  next.hidden = true;
  // At 10.0's level question, a button for each level beside the field:
  // each sends its digit as if typed.
  const levels = document.createElement("span");
  levels.className = "entry-levels";
  levels.append(...[["1", "1 — podstawowy"], ["2", "2 — rozszerzony"]].map(([digit, text]) =>
    entryButton(text, "level", () => {
      if (state.entry.mode === "line") send(digit);
    })));
  levels.hidden = true;
  const keys = document.createElement("span");
  keys.className = "entry-keys";
  keys.append(input, ok, levels);
  box.append(keys, next, quit);
  Object.assign(state.entry, { box, keys, input, ok, quit, next, levels, mode: "", gap: false });
  return box;
}

document.addEventListener("pointerdown", (event) => { state.lastPress = event.timeStamp; },
                          { capture: true, passive: true });

// The run's entry: made as the run starts and focused there, inside the
// pupil's tap, so that a phone opens its keyboard; read-only until the
// first prompt.
function openEntry(focusNow) {
  closeEntry();
  view.keepLast(makeEntry());
  if (focusNow) state.entry.input.focus({ preventScroll: true });
}

function closeEntry() {
  clearTimeout(state.entry.pauseTimer);
  view.keepLast(null);
  Object.assign(state.entry, { box: null, keys: null, input: null, ok: null, quit: null, next: null,
                               levels: null, mode: "", gap: false });
}

// The program types: the field stays, read-only and empty.
function idleEntry() {
  if (!state.entry.box) return;
  clearTimeout(state.entry.pauseTimer);
  state.entry.mode = "";
  state.entry.input.readOnly = true;
  state.entry.input.value = "";
  state.entry.levels.hidden = true;
  state.entry.box.classList.add("idle");
}

// Keeps the entry (and Przerwij below it, where the window has room for
// both, as on a phone) in view; the log above gives way, never the entry.
function scrollToEntry(focus) {
  state.entry.box.scrollIntoView({ block: "nearest" });
  // Scrolling stops at whole pixels; the field may still stand a fraction
  // of one below the window's edge.
  const below = focus.getBoundingClientRect().bottom - globalThis.innerHeight;
  if (below > 0) globalThis.scrollBy(0, Math.ceil(below));
  const stopBelow = stopButton.getBoundingClientRect().bottom - globalThis.innerHeight;
  const entryTop = state.entry.box.getBoundingClientRect().top;
  if (stopBelow > 0 && entryTop > 0) {
    globalThis.scrollBy(0, Math.min(Math.ceil(stopBelow), Math.floor(entryTop)));
  }
}

// The program waits. At a prompt the field takes a line: the question is
// read out after what the program said before it (the verdict, the
// correction), and the focus, already in the field, stays. At the closing
// pause Dalej takes the focus once the summary has been read out.
function showEntry() {
  if (!state.entry.box) return;
  const prompt = view.currentLine().trim();
  view.markEntry();
  view.announce(prompt);
  state.entry.box.classList.remove("idle");
  if (state.entry.gap || /ENTER\.\.\.$/.test(prompt)) {
    state.entry.mode = "pause";
    // In a task of its own, after the summary's lines have reached the
    // live region.
    state.entry.pauseTimer = setTimeout(() => {
      if (state.entry.mode !== "pause") return;
      state.entry.next.hidden = false;
      state.entry.nextShown = performance.now();
      state.entry.box.classList.add("pause");
      state.entry.next.focus({ preventScroll: true });
      state.entry.keys.hidden = true;
      scrollToEntry(state.entry.next);
    }, 0);
    return;
  }
  state.entry.mode = "line";
  state.entry.keys.hidden = false;
  state.entry.next.hidden = true;
  state.entry.box.classList.remove("pause");
  state.entry.input.setAttribute("aria-label", "Odpowiedź: " + prompt);
  const level = /poziom/i.test(prompt);
  state.entry.quit.hidden = level;
  state.entry.levels.hidden = !level;
  if (state.runProgram) {
    state.entry.quit.setAttribute("aria-label", "Koniec (wysyła " + state.runProgram.quits + ")");
  }
  state.entry.input.readOnly = false;
  // Only when the pupil has gone elsewhere (OK pressed from the keyboard,
  // another control): the field normally has the focus already. Before the
  // page's first frame (a program started from the address, at its first
  // prompt) the focus and the scroll wait for that frame: taken here they
  // would style and lay out the whole page inside the page's script, before
  // the program's first lines count as shown; in the frame the page is
  // laid out once anyway.
  const input = state.entry.input;
  const focus = () => {
    if (state.entry.input !== input || state.entry.mode !== "line") return;
    if (document.activeElement !== input) input.focus({ preventScroll: true });
    scrollToEntry(input);
  };
  if (state.framed) focus();
  else requestAnimationFrame(focus);
  speakPrompt(prompt);
}

// --- Reading the questions aloud -----------------------------------------
//
// Off until the pupil turns it on; only where the browser has a Polish
// voice (the list of voices may come after the page has loaded).

const speakBox = $("speak");
const speakNote = $("speak-note");
const speech = globalThis.speechSynthesis || null;
function polishVoice() {
  if (!speech || typeof globalThis.SpeechSynthesisUtterance !== "function") return null;
  return speech.getVoices().find((voice) =>
    /^pl([-_]|$)/i.test(String(voice.lang))) || null;
}
function checkVoices() {
  const voice = polishVoice();
  speakBox.disabled = !voice;
  if (!voice) speakBox.checked = false;
  speakNote.textContent = voice ? "" : NO_VOICE;
}
const NO_VOICE = speakNote.textContent;
checkVoices();
if (speech && speech.addEventListener) speech.addEventListener("voiceschanged", checkVoices);

// "3) 7 x 8 =" read as "7 razy 8"; other prompts as they are.
function speakPrompt(prompt) {
  if (!speakBox.checked) return;
  const voice = polishVoice();
  if (!voice) return;
  const pair = /(\d+)\s*x\s*(\d+)\s*=$/.exec(prompt);
  const utterance = new SpeechSynthesisUtterance(pair ? pair[1] + " razy " + pair[2] : prompt);
  // The language picks the Polish voice.
  utterance.lang = "pl-PL";
  try {
    speech.cancel();
    speech.speak(utterance);
  } catch (e) {
    // A voice that fails leaves the question on the screen, as it always is.
  }
}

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
// deadline (0: none); onAnswered: told when such a wait ends.
function makeHost(onPrompt = null, onAnswered = null) {
  return new RunHost({
    output: view,
    files,
    onWait: (waiting, deadline = 0) => {
      if (waiting && onPrompt) onPrompt(deadline);
      if (!waiting && onAnswered) onAnswered();
      return waiting ? showEntry() : idleEntry();
    },
  });
}

// Keeps the record of a run that judged at least one answer, once; gives
// the promise of what the end message says of it ("" when all went well):
// the run is in the results at once, and in the database once its write
// has ended.
function record(host, program, interrupted = host && host.interrupted() !== 0) {
  if (!host || host.recorded) return Promise.resolve("");
  host.recorded = true;
  const started = performance.now();
  if (host.takeJudgements) host.takeJudgements();
  const kept = Results.recordRun({
    id: Results.newRunId(host.startedAt),
    pupil: host.pupil,
    time: host.startedAt,
    program,
    judgements: host.judgements,
    tally: host.lastTally,
    interrupted,
    set: host.setName,
  });
  if (!kept) return Promise.resolve("");
  if (host.choice) kept.choice = host.choice;
  if (host.check) {
    kept.check = { questions: host.check.questions, timed: host.check.timed, right: kept.right };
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
// line).
function beginRun(program, host, focusNow = true) {
  host.startedAt = Date.now();
  host.pupil = normalizeName(pupilInput.value);
  state.lastPupil = host.pupil;
  $("run-pupil").textContent = host.pupil ? " — " + host.pupil : "";
  state.run = host;
  state.runProgram = program;
  state.reportWritten = false;
  state.lastRun = null;
  $("end-diploma").hidden = true;
  closeParts(runSection);
  runSection.hidden = false;
  setMenuEnabled(false);
  view.clear();
  openEntry(focusNow);
  $("end-report").hidden = true;
  $("end-actions").hidden = true;
  statusLine.textContent = "Trwa: " + runTitle(program, host.check) + ". Kończy je " +
    (program.quits === "koniec" ? "słowo koniec" : "liczba -1") +
    ", przycisk Koniec albo Przerwij.";
  document.dispatchEvent(new CustomEvent("iloczynek-started", { detail: { program } }));
}

// The page as a run ends: the summary stays in the log, the end message and
// the report's link come into view, and the focus goes to them, not to a
// button that a second Enter would press.
function endRun(program, outcome) {
  const recording = record(state.run, program);
  state.run = null;
  followPupil();
  state.runProgram = null;
  state.nextDrill = prepareDrill();
  setMenuEnabled(true);
  const newReport = state.reportWritten;
  showFiles(newReport);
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
    download.href = state.reportUrl;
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
  closeEntry();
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
  let progress = null;
  let question = null;
  const host = check ? checkHost(check) : makeHost(practice ? () => {
    const now = question();
    progress.show(now.question, now.repeat);
  } : null);
  if (check) {
    $("practice-progress")?.remove();
  } else if (practice) {
    const own = Practice.pupilRuns(results.runs(), pupilInput.value.trim());
    const choice = Practice.choiceKey(practice);
    question = joinHost(host, new Practice.PairPicker({
      tables: practice.tables, questions: practice.questions, stats: Practice.factStats(own),
      hardFirst: practice.hardFirst, forms: practice.forms, upTo: practice.upTo ?? null,
    }), Practice.bestFirstTries(own, choice));
    host.choice = choice;
    progress = new PracticeProgress({ total: practice.questions });
    $("practice-progress")?.remove();
    $("log").before(progress.element);
  } else {
    $("practice-progress")?.remove();
  }
  state.lastPractice = practice;
  state.lastCheck = check;
  host.setName = (practice || check)?.setName || "";
  const said = outcomeWords(program, Boolean(check));
  beginRun(program, host, focusNow);
  let outcome;
  try {
    const drill = await state.nextDrill;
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
  const host = makeHost((deadline) => {
    const gap = deadline > 0 && host.expiries > expired;
    expired = host.expiries;
    state.entry.gap = gap;
    progress.show(picker.given);
    if (deadline > 0 && !gap) {
      state.countdown.start(picker.given, check.questions, deadline - performance.now());
    } else if (!gap) {
      state.countdown.hide();
    }
  }, () => state.countdown.stop());
  host.nextAsk = () => picker.next();
  // Each answer is a question of its own: a check asks nothing again.
  host.takeJudgements = () => {
    for (const judged of host.judgements) judged.repeat = false;
  };
  host.check = check;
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
  if (state.run) state.run.interrupt();
});

// Ctrl-C copies a selection, as in a console window; without one it is the
// interrupt key.
document.addEventListener("keydown", (event) => {
  if (!state.run || !event.ctrlKey || event.key.toLowerCase() !== "c") return;
  const selection = globalThis.getSelection();
  if (selection && !selection.isCollapsed) return;
  event.preventDefault();
  state.run.interrupt();
});

// Closing the tab (or leaving the page) is the hang-up of a console
// window: 10.0 still saves its report.
globalThis.addEventListener("pagehide", () => {
  if (!state.run) return;
  // The run is recorded now, while the page can still write.
  record(state.run, state.runProgram, true);
  state.run.hangUp();
});

// --- Files -------------------------------------------------------------

// A message file's lines as the programs count them: the kernel's own
// count (ilo_count_lines) on an instance of the module kept for it
// (state.lineCounter), made when a file is first there to count. Resolves
// to the count.
function countLines(name) {
  state.lineCounter = state.lineCounter || prepareDrill().then((module) => {
    module.iloHost = {
      fileExists: (file) => files.has(file),
      readFile: (file) => files.read(file),
      interrupted: () => 0,
      interruptions: () => 0,
    };
    return module;
  });
  return state.lineCounter.then((module) =>
    module.ccall("ilo_count_lines", "number", ["string"], [name]));
}

// A message file's line in the panel, once its lines are counted: of the
// file as it is then (a later call says it again if it changed meanwhile).
function showMessageFile(name) {
  const line = $("state-" + name);
  const says = (lines) => {
    const bytes = files.read(name);
    if (typeof bytes === "string") return;
    line.textContent = "wczytany: " + counted(bytes.length, "byte") +
      (lines === null ? "" : ", " + counted(lines, "line")) + "; " +
      ENCODINGS[fileEncoding(bytes)];
  };
  countLines(name).then(says, () => says(null));
}

function showFiles(freshReport) {
  let anyMessages = false;
  for (const name of MESSAGE_FILES) {
    const present = typeof files.read(name) !== "string";
    anyMessages = anyMessages || present;
    if (present) showMessageFile(name);
    else $("state-" + name).textContent = "brak";
    $("remove-" + name).disabled = !present;
  }
  $("samples-offer").hidden = anyMessages;
  const report = files.read(REPORT);
  const link = $("download-" + REPORT);
  if (state.reportUrl) URL.revokeObjectURL(state.reportUrl);
  state.reportUrl = null;
  if (typeof report === "string") {
    $("state-" + REPORT).textContent = "brak";
    link.hidden = true;
    link.removeAttribute("href");
  } else {
    $("state-" + REPORT).textContent = "ostatni raport: " +
      counted(report.length, "byte");
    state.reportUrl = URL.createObjectURL(new Blob([report], { type: "text/plain" }));
    link.href = state.reportUrl;
    link.hidden = false;
  }
  link.classList.toggle("fresh", Boolean(freshReport));
}

// The last report's name: from the last recorded run of 10.0 (the one that
// wrote it), or the name on the page today.
function lastReportName() {
  const runs = results.runs();
  for (let i = runs.length - 1; i >= 0; --i) {
    if (runs[i].program === "ilo_10") return reportName(runs[i].pupil, runs[i].time);
  }
  return reportName(pupilInput.value.trim());
}
$("download-" + REPORT).addEventListener("click", (event) => {
  event.currentTarget.download = lastReportName();
});

function saveFile(name, bytes, shownName) {
  const failure = files.write(name, bytes);
  filesNote.textContent = failure
    ? "Nie można zapisać pliku " + name + ": " + failure + "."
    : "Plik " + shownName + " zapisany jako " + name + ".";
  showFiles(false);
}

for (const name of MESSAGE_FILES) {
  const input = $("load-" + name);
  $("choose-" + name).addEventListener("click", () => input.click());
  input.addEventListener("change", async () => {
    const file = input.files[0];
    input.value = "";
    if (!file) return;
    // A file larger than the storage could hold is not read at all.
    const refusal = sizeRefusal(file.size, MESSAGE_FILE_LIMIT);
    if (refusal) {
      filesNote.textContent = "Nie można wczytać pliku " + file.name + ": " + refusal + ".";
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      filesNote.textContent = "Nie można odczytać pliku " + file.name + ".";
      return;
    }
    saveFile(name, bytes, file.name);
  });
  $("remove-" + name).addEventListener("click", () => {
    const failure = files.remove(name);
    filesNote.textContent = failure
      ? "Nie można usunąć pliku " + name + ": " + failure + "."
      : "Plik " + name + " usunięty.";
    showFiles(false);
  });
}

$("samples").addEventListener("click", () => {
  const failures = [];
  for (const name of MESSAGE_FILES) {
    const failure = files.write(name, new TextEncoder().encode(SAMPLES[name]));
    if (failure) failures.push(name + ": " + failure);
  }
  filesNote.textContent = failures.length > 0
    ? "Nie można zapisać przykładów (" + failures.join("; ") + ")."
    : "Wczytano przykładowe pliki kpoz.txt i kneg.txt.";
  showFiles(false);
  $("state-kpoz.txt").closest("table").querySelector("button").focus();
});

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
      bands: () => state.gradeBands,
      sheets: printPupilSheets,
      pointer,
    });
    state.resultsView.note(state.resultsNote);
  }
  state.resultsView.render();
  if (!state.gradeBands) {
    loadGradeBands().then(() => {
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
    if (!state.run) loadGradeBands().catch(() => {});
  }, { timeout: 5000 });
}

filesNote.textContent = opened.note;
showFiles(false);
// After the first frame, what the storage costs and a program's first
// lines need not wait for: reading the runs from the database, and the
// note on a storage that takes nothing new, unless something said more
// since (a file's load, a recording).
function afterFirstFrame() {
  results.load(); // what another tab wrote before this
  const refusal = storageRefusal(opened.storage);
  if (!refusal) return;
  if (filesNote.textContent === opened.note) filesNote.textContent = refusal;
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
