// A run on the page: the program's log with the entry below it, Przerwij,
// a practice set's progress line or a check's countdown above the log,
// the run's record kept as it ends, and the end message with the report's
// link, "Jeszcze raz" and the diploma. Ctrl-C and closing the tab reach
// the run as on a console.

import * as Check from "./check.js";
import { normalizeName } from "./checks.js";
import { diploma, earned } from "./diploma.js";
import { RunHost, RunInterrupted } from "./host.js";
import * as Practice from "./practice.js";
import { PracticeProgress, practiceAsks } from "./practice_form.js";
import { PromptSpeech } from "./prompt_speech.js";
import * as Results from "./results.js";
import { REPORT } from "./files_panel.js";
import { RunEntry } from "./run_entry.js";
import * as Worksheet from "./worksheet.js";

// How the status line names the run while it goes on: a check by its
// questions and time, every other run by its program's title.
function runTitle(program, check = null) {
  if (!check) return program.title;
  return "Sprawdzian — " + check.questions + " pytań, " +
    (check.timed ? Check.LIMIT_MS / 1000 + " s na odpowiedź" : "bez limitu czasu");
}

// How the end message names the run's end: "Ćwiczenie 10.0 zakończone",
// "Trening zakończony".
function outcomeWords(program, practice, check = false) {
  if (check) {
    return { ended: "Sprawdzian zakończony", stopped: "Sprawdzian przerwany",
             failed: "Sprawdzian zakończył się błędem: " };
  }
  if (practice) {
    return { ended: "Trening zakończony", stopped: "Trening przerwany",
             failed: "Trening zakończył się błędem: " };
  }
  const name = "Ćwiczenie " + program.edition;
  return { ended: name + " zakończone", stopped: name + " przerwane",
           failed: name + " zakończyło się błędem: " };
}

// What the end message adds of a run's recording: "" when all went well.
function recordingWords(saved) {
  if (!saved.saved) {
    return " Wyniku nie zapisano w przeglądarce (" + saved.failure +
      "): jest w Wynikach do zamknięcia strony; pobierz plik CSV, " +
      "aby go zachować, i wyczyść starsze wyniki.";
  }
  if (saved.dropped > 0) {
    return " Usunięto najstarszy wynik: urządzenie przechowuje najwyżej " +
      Results.count(Results.RUN_LIMIT, ["ćwiczenie", "ćwiczenia", "ćwiczeń"]) + ".";
  }
  return "";
}

class RunView {
  // view: the log's ConsoleView; drills: the module's instances
  // (drills.js); files: the FileStore; filesPanel: the FilesPanel (the
  // report's link); results: the ResultStore; practice: Trening's program
  // (the table's practice row); pupil(): the name on the page now;
  // reportName(pupil): the report's download name; framed(): whether the
  // page's first frame has begun. The page hears of the run through
  // onBegin() (the menu off, the other parts closed), onEnd() (the menu
  // on), onRecorded(note) (the run is in the results; note: what its
  // database write had to say, null before the write ends).
  constructor({ doc = globalThis.document, view, drills, files, filesPanel, results, practice,
                pupil, reportName, framed, onBegin, onEnd, onRecorded }) {
    this.doc = doc;
    this.$ = (id) => doc.getElementById(id);
    Object.assign(this, { view, drills, files, filesPanel, results, practice, pupil, reportName,
                          onBegin, onEnd, onRecorded });
    this.section = this.$("run");
    this.statusLine = this.$("status");
    this.stopButton = this.$("stop");
    // The run going on now: { host (its RunHost), program, pupil,
    // startedAt, setName, choice, check, recorded, reportWritten }.
    this.run = null;
    this.lastProgram = null; // the program of the run that ended last, for "Jeszcze raz"
    this.lastPupil = ""; // the name under which it ran
    this.lastPractice = null; // the settings of the last practice set, for "Jeszcze raz"
    this.lastCheck = null; // and of the last check
    this.lastRun = null; // the record of the run that ended last, for its diploma
    this.countdown = null; // the check's countdown bar, made at the first check
    this.recordMs = null; // how long the last run's recording took
    const speech = new PromptSpeech({ box: this.$("speak"), note: this.$("speak-note") });
    this.entry = new RunEntry({
      doc, view,
      stopButton: this.stopButton,
      onLine: (text) => this.run?.host.submit(text),
      onEndInput: (text) => this.run?.host.endInput(text),
      speak: (prompt) => speech.speak(prompt),
      framed,
    });
    files.onChange((name) => {
      if (name === REPORT && this.run) this.run.reportWritten = true;
    });
    this.wire();
  }

  get running() {
    return this.run !== null;
  }

  wire() {
    const { $ } = this;
    // The diploma of the run that earned it, on a page of its own.
    $("diploma-print").addEventListener("click", () => {
      Worksheet.showSheets(this.doc, [diploma(this.doc, this.lastRun)]);
      globalThis.print();
    });
    $("again").addEventListener("click", () => {
      if (this.lastProgram) {
        this.start(this.lastProgram, { practice: this.lastPractice, check: this.lastCheck });
      }
    });
    $("to-menu").addEventListener("click", () => {
      $("menu").scrollIntoView({ block: "start" });
      const button = this.lastProgram && $("run-" + this.lastProgram.name);
      (button || $("pupil")).focus({ preventScroll: true });
    });
    this.stopButton.addEventListener("click", () => {
      if (this.run) this.run.host.interrupt();
    });
    // Ctrl-C copies a selection, as in a console window; without one it is
    // the interrupt key.
    this.doc.addEventListener("keydown", (event) => {
      if (!this.run || !event.ctrlKey || event.key.toLowerCase() !== "c") return;
      const selection = globalThis.getSelection();
      if (selection && !selection.isCollapsed) return;
      event.preventDefault();
      this.run.host.interrupt();
    });
    // Closing the tab (or leaving the page) is the hang-up of a console
    // window: 10.0 still saves its report.
    globalThis.addEventListener("pagehide", () => {
      if (!this.run) return;
      // The run is recorded now, while the page can still write.
      this.record(this.run, true);
      this.run.host.hangUp();
    });
  }

  // The host of one run: the view shows its output, the input appears
  // while it waits. onPrompt(deadlineMs): told before the input shows at
  // each wait (practice's progress line, the check's countdown), with the
  // wait's deadline (0: none); onAnswered: told when such a wait ends;
  // asks: the questions of a set or a check (host.js).
  makeHost(onPrompt = null, onAnswered = null, asks = null) {
    return new RunHost({
      output: this.view,
      files: this.files,
      asks,
      onWait: (waiting, deadline = 0) => {
        if (waiting && onPrompt) onPrompt(deadline);
        if (!waiting && onAnswered) onAnswered();
        return waiting ? this.entry.show() : this.entry.idle();
      },
    });
  }

  // Keeps the record of a run that judged at least one answer, once;
  // gives the promise of what the end message says of it ("" when all
  // went well): the run is in the results at once, and in the database
  // once its write has ended.
  record(run, interrupted = run && run.host.interrupted() !== 0) {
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
    this.lastRun = kept;
    const writing = this.results.add(kept);
    this.onRecorded(null);
    return writing.then((saved) => {
      const said = recordingWords(saved);
      this.onRecorded(said.trim());
      this.recordMs = performance.now() - started;
      return said;
    });
  }

  // The page as a run starts: the menu off, the log cleared, Stop on.
  // focusNow: the entry takes the focus at once (a run the pupil started);
  // otherwise at the first prompt (a run the address started, where an
  // early focus would only lay the page out before the program's first
  // line). about: what the run's record says beside the host's judgements:
  // the teacher's set's name, the practice choice, the check.
  beginRun(program, host, focusNow = true, { setName = "", choice = null, check = null } = {}) {
    const { $ } = this;
    const pupil = normalizeName(this.pupil());
    this.run = {
      host, program, pupil, setName, choice, check,
      startedAt: Date.now(),
      recorded: false, // once, at the run's end or as the page goes away
      reportWritten: false, // by the program
    };
    this.lastPupil = pupil;
    $("run-pupil").textContent = pupil ? " — " + pupil : "";
    this.lastRun = null;
    $("end-diploma").hidden = true;
    this.onBegin();
    this.section.hidden = false;
    this.stopButton.disabled = false;
    this.view.clear();
    this.entry.open(focusNow, program.quits);
    $("end-report").hidden = true;
    $("end-actions").hidden = true;
    this.statusLine.textContent = "Trwa: " + runTitle(program, check) + ". Kończy je " +
      (program.quits === "koniec" ? "słowo koniec" : "liczba -1") +
      ", przycisk Koniec albo Przerwij.";
    this.doc.dispatchEvent(new CustomEvent("iloczynek-started", { detail: { program } }));
  }

  // The page as a run ends: the summary stays in the log, the end message
  // and the report's link come into view, and the focus goes to them, not
  // to a button that a second Enter would press.
  endRun(program, outcome) {
    const { $ } = this;
    const run = this.run;
    const recording = this.record(run);
    this.run = null;
    this.drills.renew();
    this.stopButton.disabled = true;
    this.onEnd();
    const newReport = Boolean(run && run.reportWritten);
    this.filesPanel.show(newReport);
    const ending = (saved) => outcome +
      (newReport ? " Raport jest gotowy do pobrania." : "") + saved +
      " Możesz ćwiczyć jeszcze raz albo wrócić do listy ćwiczeń.";
    this.statusLine.textContent = ending("");
    // What the recording had to say, once its write has ended, unless
    // another run has begun meanwhile.
    recording.then((saved) => {
      if (saved && !this.run && this.lastProgram === program) {
        this.statusLine.textContent = ending(saved);
      }
      this.doc.dispatchEvent(new CustomEvent("iloczynek-recorded", { detail: { program, saved } }));
    });
    $("end-report").hidden = !newReport;
    if (newReport) {
      const download = $("end-download");
      download.href = this.filesPanel.reportUrl;
      download.download = this.reportName(this.lastPupil);
    }
    this.lastProgram = program;
    $("end-actions").hidden = false;
    // The teacher's bar for a set of theirs (a check's too): right first
    // answers of its questions; else the diploma's own.
    const set = this.lastPractice || this.lastCheck;
    $("end-diploma").hidden = !(program === this.practice && earned(
      this.lastRun, set?.bar ? { right: set.bar, of: set.questions } : undefined));
    this.countdown?.hide();
    // The focus goes to the end message before the entry that held it goes,
    // so that it never falls to the page's body.
    const end = $("end");
    end.focus({ preventScroll: true });
    this.entry.close();
    end.scrollIntoView({ block: "nearest" });
    this.doc.dispatchEvent(new CustomEvent("iloczynek-ended", { detail: { program, outcome } }));
  }

  // practice: the set's settings ({ tables, questions, hardFirst, forms })
  // when the program is practice; its pairs come from a picker over the
  // pupil's history, and a progress line above the log counts its
  // questions. check: a Sprawdzian's ({ questions, timed }, and a
  // teacher's set's bar and setName) instead. Either's setName goes with
  // the run's record.
  async start(program, { focusNow = true, practice = null, check = null } = {}) {
    if (this.run) return;
    const { $ } = this;
    let host;
    let choice = null;
    if (check) {
      host = this.checkHost(check);
    } else if (practice) {
      const own = Practice.pupilRuns(this.results.runs(), this.pupil().trim());
      choice = Practice.choiceKey(practice);
      const asks = practiceAsks(new Practice.PairPicker({
        tables: practice.tables, questions: practice.questions, stats: Practice.factStats(own),
        hardFirst: practice.hardFirst, forms: practice.forms, upTo: practice.upTo ?? null,
      }), Practice.bestFirstTries(own, choice));
      const progress = new PracticeProgress({ total: practice.questions });
      host = this.makeHost(() => {
        const now = asks.question();
        progress.show(now.question, now.repeat);
      }, null, asks);
      $("practice-progress")?.remove();
      $("log").before(progress.element);
    } else {
      host = this.makeHost();
      $("practice-progress")?.remove();
    }
    this.lastPractice = practice;
    this.lastCheck = check;
    const said = outcomeWords(program, program === this.practice, Boolean(check));
    this.beginRun(program, host, focusNow,
                  { setName: (practice || check)?.setName || "", choice, check });
    let outcome;
    try {
      const drill = await this.drills.next;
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
    this.endRun(program, outcome);
  }

  // The host of a check ({ questions, timed }): its questions from a
  // CheckPicker, a progress line and the countdown above the log. A wait
  // with a deadline after one that ran out is the pause before the next
  // question, which Dalej ends.
  checkHost(check) {
    const { $ } = this;
    const picker = new Check.CheckPicker({ questions: check.questions });
    const progress = new PracticeProgress({ total: check.questions });
    $("practice-progress")?.remove();
    $("log").before(progress.element);
    if (!this.countdown) {
      this.countdown = new Check.Countdown();
      this.countdown.element.id = "check-countdown";
    }
    const countdown = this.countdown;
    progress.element.after(countdown.element);
    countdown.hide();
    let expired = 0;
    // Each answer is a question of its own: a check asks nothing again.
    const asks = {
      next: () => picker.next(),
      settle(judgements) {
        for (const judged of judgements) judged.repeat = false;
      },
    };
    const host = this.makeHost((deadline) => {
      const gap = deadline > 0 && host.expiries > expired;
      expired = host.expiries;
      this.entry.pauseNext(gap);
      progress.show(picker.given);
      if (deadline > 0 && !gap) {
        countdown.start(picker.given, check.questions, deadline - performance.now());
      } else if (!gap) {
        countdown.hide();
      }
    }, () => countdown.stop(), asks);
    return host;
  }
}

export { RunView };
