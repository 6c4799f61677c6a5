// The page: the program menu, the terminal, the Stop control and the files.
// Runs inside the page's one module script, after xterm.js (Terminal), the
// drills' module factory (createIloczynek) and host.js (IloczynekHost).

/* global Terminal, createIloczynek */

const { RunHost, FileStore, RunInterrupted } = globalThis.IloczynekHost;
const Results = globalThis.IloczynekResults;
const { ResultsView } = globalThis.IloczynekResultsView;

// The numbers are those of ilo_run in web/src/web_main.cc.
const PROGRAMS = [
  { number: 8, name: "ilo_10", version: "10.0", quits: "koniec", repeats: true },
  { number: 7, name: "ilo_08", version: "8.0", quits: "koniec", repeats: true },
  { number: 6, name: "ilo_07", version: "7.0", quits: "koniec", repeats: true },
  { number: 5, name: "ilo_06d", version: "6.0 d", quits: "-1", repeats: true },
  { number: 4, name: "ilo_06c", version: "6.0 c", quits: "-1" },
  { number: 3, name: "ilo_06b", version: "6.0 b", quits: "-1" },
  { number: 2, name: "ilo_06a", version: "6.0 a", quits: "-1" },
  { number: 1, name: "ilo_05b", version: "5.0", quits: "-1" },
  { number: 0, name: "ilo_04", version: "4.0", quits: "-1" },
];
const MESSAGE_FILES = ["kpoz.txt", "kneg.txt"];
const REPORT = "raport.txt";

function openStorage() {
  try {
    const storage = globalThis.localStorage;
    const probe = FileStore.key(".probe");
    storage.setItem(probe, "");
    storage.removeItem(probe);
    return { storage, note: "" };
  } catch (e) {
    return {
      storage: null,
      note:
        "Pamiec przegladarki jest niedostepna (" +
        FileStore.reason(e) +
        "): pliki znikna po zamknieciu strony.",
    };
  }
}

// Each run gets a fresh instance of the drills' module, as a console starts
// a fresh process. The next one is made ahead, while the page sets up or
// while the pupil reads, so that a program starts at once.
function prepareDrill() {
  const drill = createIloczynek();
  drill.catch(() => {}); // a failure shows when a run awaits it
  return drill;
}
let nextDrill = prepareDrill();

// The grade bands of the results' chart, from the program's own scale: read
// from the first instance before any run uses it.
let gradeBands = null;
function readGradeBands(drill) {
  if (!gradeBands) {
    gradeBands = Results.gradeBands(
      (percent) => drill.ccall("ilo_grade", "string", ["number"], [percent]));
  }
}
nextDrill.then(readGradeBands, () => {});

const $ = (id) => document.getElementById(id);
const opened = openStorage();
const files = new FileStore(opened.storage);
const results = new Results.ResultStore(opened.storage);
const statusLine = $("status");
const filesNote = $("files-note");
const stopButton = $("stop");
const menuButtons = [];
let run = null; // the RunHost of the program running now
let reportUrl = null;
let reportWritten = false; // by the program running now
files.onChange((name) => {
  if (name === REPORT && run) reportWritten = true;
});

const term = new Terminal({
  cols: 80,
  rows: 25,
  screenReaderMode: true,
  convertEol: false,
  cursorBlink: true,
  scrollback: 1000,
  fontFamily: "monospace",
  fontSize: 16,
});
term.open($("terminal"));
// Ctrl-C copies a selection, as in a console window; without one it is the
// interrupt key.
term.attachCustomKeyEventHandler(
  (event) =>
    !(event.type === "keydown" && event.ctrlKey && event.key === "c" &&
      term.hasSelection()),
);
term.onData((data) => {
  if (run) run.key(data);
});
term.onBinary((data) => {
  if (run) run.key(data);
});

// Closing the tab (or leaving the page) is the hang-up of a console
// window: 10.0 still saves its report.
globalThis.addEventListener("pagehide", () => {
  if (!run) return;
  // The run is recorded now, while the page can still write.
  record(run, true);
  run.hangUp();
});

stopButton.addEventListener("click", () => {
  if (run) run.interrupt();
  term.focus();
});

function describe(program) {
  return "Iloczynek " + program.version + " (" + program.name + ")";
}

function setMenuEnabled(enabled) {
  for (const button of menuButtons) button.disabled = !enabled;
  stopButton.disabled = enabled;
}

async function start(program) {
  if (run) return;
  const host = new RunHost({ output: term, files });
  host.program = program;
  host.startedAt = Date.now();
  host.pupil = pupilInput.value.trim();
  run = host;
  setMenuEnabled(false);
  term.reset();
  term.focus();
  statusLine.textContent =
    describe(program) + " dziala. Konczy go " +
    (program.quits === "koniec" ? "slowo koniec" : "liczba -1") +
    " albo przycisk Stop.";
  reportWritten = false;
  let ending;
  try {
    const drill = await nextDrill;
    readGradeBands(drill);
    drill.iloHost = host;
    const status = await drill.ccall("ilo_run", "number", ["number"],
                                     [program.number], { async: true });
    ending = describe(program) + " zakonczyl dzialanie" +
             (status === 0 ? "." : " (kod wyjscia " + status + ").");
  } catch (e) {
    host.interruptedRun = e instanceof RunInterrupted;
    ending = e instanceof RunInterrupted
      ? describe(program) + " zostal przerwany."
      : describe(program) + " zakonczyl sie bledem: " + String(e) + ".";
  }
  run = null;
  const saved = record(host, host.interruptedRun);
  nextDrill = prepareDrill();
  setMenuEnabled(true);
  const newReport = reportWritten;
  showFiles(newReport);
  statusLine.textContent = ending +
    (newReport ? " Raport jest gotowy do pobrania." : "") + saved +
    " Wybierz program z listy.";
  // The keyboard goes back to the menu, at the program that just ran.
  $("run-" + program.name).focus();
  document.dispatchEvent(new CustomEvent("iloczynek-ended"));
}

// Keeps the record of a run that judged at least one answer, once; gives
// what the status line says of it ("" when all went well).
function record(host, interrupted) {
  if (host.recorded) return "";
  host.recorded = true;
  const started = performance.now();
  const run = Results.recordRun({
    id: Results.newRunId(host.startedAt),
    pupil: host.pupil,
    time: host.startedAt,
    program: host.program,
    judgements: host.judgements,
    tally: host.lastTally,
    interrupted,
  });
  if (!run) return "";
  const saved = results.add(run);
  let said = "";
  if (!saved.saved) {
    said = " Wyniku nie zapisano w przeglądarce (" + saved.failure +
      "): widać go w Wynikach do zamknięcia strony; pobierz plik CSV, " +
      "aby go zachować, i wyczyść starsze wyniki.";
  } else if (saved.dropped > 0) {
    said = " Usunięto najstarszy wynik: urządzenie przechowuje najwyżej " +
      Results.RUN_LIMIT + " ćwiczeń.";
  }
  resultsView.note(said.trim());
  if (!resultsSection.hidden) resultsView.render();
  globalThis.iloczynek.recordMs = performance.now() - started;
  return said;
}

function countLines(bytes) {
  let lines = 0;
  for (const byte of bytes) if (byte === 10) ++lines;
  return bytes.length > 0 && bytes[bytes.length - 1] !== 10 ? lines + 1 : lines;
}

function showFiles(freshReport) {
  for (const name of MESSAGE_FILES) {
    const bytes = files.read(name);
    $("state-" + name).textContent = typeof bytes === "string"
      ? "brak"
      : "wczytany: " + bytes.length + " bajtow, " + countLines(bytes) +
        " wierszy";
    $("remove-" + name).disabled = typeof bytes === "string";
  }
  const report = files.read(REPORT);
  const link = $("download-" + REPORT);
  if (reportUrl) URL.revokeObjectURL(reportUrl);
  reportUrl = null;
  if (typeof report === "string") {
    $("state-" + REPORT).textContent = "brak";
    link.hidden = true;
    link.removeAttribute("href");
  } else {
    $("state-" + REPORT).textContent = "ostatni raport: " + report.length +
      " bajtow";
    reportUrl = URL.createObjectURL(new Blob([report], { type: "text/plain" }));
    link.href = reportUrl;
    link.hidden = false;
  }
  link.classList.toggle("fresh", Boolean(freshReport));
}

for (const name of MESSAGE_FILES) {
  const input = $("load-" + name);
  input.addEventListener("change", async () => {
    const file = input.files[0];
    input.value = "";
    if (!file) return;
    let failure;
    try {
      failure = files.write(name, new Uint8Array(await file.arrayBuffer()));
    } catch (e) {
      failure = FileStore.reason(e);
    }
    filesNote.textContent = failure
      ? "Nie mozna zapisac pliku " + name + ": " + failure
      : "Plik " + file.name + " zapisany jako " + name + ".";
    showFiles(false);
  });
  $("remove-" + name).addEventListener("click", () => {
    const failure = files.remove(name);
    filesNote.textContent = failure
      ? "Nie mozna usunac pliku " + name + ": " + failure
      : "Plik " + name + " usuniety.";
    showFiles(false);
  });
}

for (const program of PROGRAMS) {
  const item = document.createElement("li");
  const button = document.createElement("button");
  button.type = "button";
  button.id = "run-" + program.name;
  button.textContent = program.version;
  button.title = describe(program);
  button.setAttribute("aria-label", describe(program));
  button.addEventListener("click", () => start(program));
  item.append(button);
  $("programs").append(item);
  menuButtons.push(button);
}

const pupilInput = $("pupil");
pupilInput.value = results.pupil();
pupilInput.addEventListener("change", () => {
  pupilInput.value = pupilInput.value.trim();
  results.setPupil(pupilInput.value);
});

const resultsSection = $("results");
const resultsButton = $("show-results");
const resultsView = new ResultsView({
  section: resultsSection,
  store: results,
  programs: PROGRAMS,
  bands: () => gradeBands,
});
async function showResults(show) {
  resultsSection.hidden = !show;
  resultsButton.setAttribute("aria-expanded", String(show));
  if (!show) return;
  if (!gradeBands) {
    try {
      readGradeBands(await nextDrill);
    } catch (e) {
      // The chart then shows without its bands.
    }
  }
  resultsView.render();
}
resultsButton.addEventListener("click", () => showResults(resultsSection.hidden));

filesNote.textContent = opened.note;
showFiles(false);
// For automation and for people who want to look inside.
globalThis.iloczynek = {
  term, files, results, resultsView, showResults, PROGRAMS, recordMs: null,
  get run() { return run; },
};

// A link to "iloczynek.html#ilo_10" opens that program at once.
const wanted = PROGRAMS.find((p) => "#" + p.name === location.hash);
if (wanted) start(wanted);
