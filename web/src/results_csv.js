// The CSV files a teacher exports and imports: one row per question (read
// back into runs for the class view), one row per run and one per pupil.
// The records and their sums are results.js's.

import * as R from "./results.js";
import * as C from "./checks.js";

const { firstRight, dateText, clockText, rangeText, decimal, medianAnswerSeconds, describePair,
        programLabel } = R;

// The programs' names in the files are the page's ("Trening",
// "Ćwiczenie 10.0"; results.js's programLabel), and read back to the
// programs they name; a file written before (with "practice" or
// "ilo_10") reads as well. programs: the page's table of the programs.
function programNames(programs = []) {
  const label = new Map();
  const program = new Map();
  for (const p of programs) {
    label.set(p.name, programLabel(p));
    program.set(programLabel(p), p.name);
    program.set(p.name, p.name);
  }
  return {
    label: (name) => label.get(name) ?? name,
    program: (text) => program.get(text) ?? text,
  };
}

// UTF-8 with a byte order mark (so that a double-click opens it with the
// Polish letters), fields separated by semicolons (the comma is the
// decimal sign there), decimal commas, CR LF line ends; one row per
// question, with its run's columns, so that it can be pivoted.

const CSV_COLUMNS = [
  "Uczeń", "Data", "Godzina", "Program", "Wersja", "Zakres", "Pytania",
  "Dobrze", "Źle", "Procent dobrze", "Ocena", "Przerwane", "Nr pytania",
  "Czynnik 1", "Czynnik 2", "Iloczyn", "Pierwsza odpowiedź dobra", "Próby",
  "Rozwiązane", "Czas [s]", "Identyfikator", "Zestaw", "Forma",
];
// Columns a file written before them may lack.
const OPTIONAL_COLUMNS = new Set(["Zestaw", "Forma"]);

// A text field. A field that a spreadsheet would take for a formula (it
// starts with =, +, -, @, a tab or a CR) gets an apostrophe in front, so
// that a name typed on the page is never run as one.
function textField(value) {
  let text = String(value);
  if (/^[=+\-@\t\r]/.test(text)) text = "'" + text;
  if (/[";\r\n]/.test(text)) text = '"' + text.replace(/"/g, '""') + '"';
  return text;
}

function toCsv(runs, programs) {
  const names = programNames(programs);
  const lines = [CSV_COLUMNS.map(textField).join(";")];
  for (const run of runs) {
    const common = [
      textField(run.pupil), dateText(run.time), clockText(run.time),
      textField(names.label(run.program)), textField(run.version), rangeText(run.range),
      run.asked, run.right, run.wrong, run.percent, textField(run.grade),
      run.interrupted ? "tak" : "nie",
    ];
    run.questions.forEach((question, i) => {
      const [left, right, tries, solved, ms] = question;
      lines.push(common.concat([
        i + 1, left, right, left * right, firstRight(question) ? "tak" : "nie",
        tries, solved ? "tak" : "nie", decimal(ms / 1000, 1), textField(run.id),
        textField(run.set || ""),
        run.program === "practice" ? textField(R.FORM_NAMES[question[5] || 0] || "") : "",
      ]).join(";"));
    });
  }
  return "\ufeff" + lines.join("\r\n") + "\r\n";
}

// One row per run, for a teacher who sums a column: the run's own counts
// once each, and the median time of its answers, as the screen's
// "s/odp." gives it (empty for a run without a first-try answer).
const RUN_CSV_COLUMNS = [
  "Uczeń", "Data", "Godzina", "Program", "Wersja", "Zakres", "Pytania", "Dobrze", "Źle",
  "Procent dobrze", "Ocena", "Przerwane", "Mediana czasu odpowiedzi [s]", "Identyfikator",
  "Zestaw",
];

function toRunsCsv(runs, programs) {
  const names = programNames(programs);
  const lines = [RUN_CSV_COLUMNS.map(textField).join(";")];
  for (const run of runs) {
    const median = medianAnswerSeconds(run);
    lines.push([
      textField(run.pupil), dateText(run.time), clockText(run.time),
      textField(names.label(run.program)), textField(run.version), rangeText(run.range),
      run.asked, run.right, run.wrong, run.percent, textField(run.grade),
      run.interrupted ? "tak" : "nie", median === null ? "" : decimal(median, 1),
      textField(run.id), textField(run.set || ""),
    ].join(";"));
  }
  return "\ufeff" + lines.join("\r\n") + "\r\n";
}

// One row per pupil: the table on the screen, with "Umiem" as it gives
// it ("12 z 40": facts known of those practised) and the pupil's
// sentence for a descriptive assessment, when the summary carries them.
const PUPIL_CSV_COLUMNS = [
  "Uczeń", "Ćwiczenia", "Pytania", "Dobrze", "Źle", "Procent dobrze",
  "Najtrudniejsze działania", "Ostatnie ćwiczenie", "Umiem", "Ocena opisowa",
];

function toPupilsCsv(summary) {
  const lines = [PUPIL_CSV_COLUMNS.map(textField).join(";")];
  for (const sums of summary) {
    lines.push([
      textField(sums.pupil), sums.runs, sums.asked, sums.right, sums.wrong, sums.percent,
      textField(sums.hardest.map(describePair).join(", ")),
      dateText(sums.last) + " " + clockText(sums.last).slice(0, 5),
      textField(sums.known ?? ""), textField(sums.sentence ?? ""),
    ].join(";"));
  }
  return "\ufeff" + lines.join("\r\n") + "\r\n";
}

// The bounds of a file that is read: its size, and the length of one
// field (a name, a grade: a few dozen characters in a file of ours).
const FILE_LIMIT = 50 * 1024 * 1024;
const FIELD_LIMIT = 1000;

// Splits CSV text (";" separated, quotes doubled inside quoted fields)
// into rows of fields, a piece of text at a time: push() takes the next
// piece, end() the end of the text; each row goes to onRow(fields, line)
// with the line it starts on. A field longer than FIELD_LIMIT and a
// quote never closed throw an Error with a Polish message that names
// the line.
class CsvSplitter {
  constructor(onRow) {
    this.onRow = onRow;
    this.row = [];
    this.field = "";
    this.quoted = false;
    this.quoteLine = 0; // where the open quote began
    this.line = 1; // the line being read
    this.rowLine = 1; // where the row began
    this.fieldStart = true; // nothing of the field read yet
    this.pending = ""; // a "\r" or '"' at the end of a piece, decided by the next
    this.started = false;
  }

  grow(text) {
    this.field += text;
    if (this.field.length > FIELD_LIMIT) {
      throw new Error(this.quoted
        ? "pole od wiersza " + this.quoteLine + " jest dłuższe niż " + FIELD_LIMIT +
          " znaków (może brakuje zamykającego cudzysłowu)"
        : "wiersz " + this.line + ": pole dłuższe niż " + FIELD_LIMIT + " znaków");
    }
  }

  endField() {
    this.row.push(this.field);
    this.field = "";
    this.fieldStart = true;
  }

  endRow() {
    this.endField();
    const row = this.row;
    this.row = [];
    this.onRow(row, this.rowLine);
    this.rowLine = this.line;
  }

  push(piece) {
    let text = this.pending + piece;
    this.pending = "";
    if (!this.started && text.length > 0) {
      this.started = true;
      if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
    }
    const special = /[;\r\n"]/g;
    let i = 0;
    while (i < text.length) {
      if (this.quoted) {
        const close = text.indexOf('"', i);
        const upTo = close < 0 ? text.length : close;
        const inside = text.slice(i, upTo);
        for (let n = inside.indexOf("\n"); n >= 0; n = inside.indexOf("\n", n + 1)) ++this.line;
        this.grow(inside);
        if (close < 0) return;
        if (close + 1 === text.length) {
          this.pending = '"';
          return;
        }
        if (text[close + 1] === '"') {
          this.grow('"');
          i = close + 2;
        } else {
          this.quoted = false;
          i = close + 1;
        }
        continue;
      }
      if (this.fieldStart && text[i] === '"') {
        this.quoted = true;
        this.quoteLine = this.line;
        this.fieldStart = false;
        ++i;
        continue;
      }
      special.lastIndex = i;
      let match = special.exec(text);
      // A quote inside an unquoted field is a character of it.
      while (match && match[0] === '"') match = special.exec(text);
      const at = match ? match.index : text.length;
      if (at > i) {
        this.grow(text.slice(i, at));
        this.fieldStart = false;
      }
      if (!match) return;
      const ch = match[0];
      if (ch === ";") {
        this.endField();
        i = at + 1;
      } else if (ch === "\r" && at + 1 === text.length) {
        this.pending = "\r";
        return;
      } else {
        ++this.line;
        this.endRow();
        i = at + (ch === "\r" && text[at + 1] === "\n" ? 2 : 1);
      }
    }
  }

  end() {
    if (this.pending === "\r") {
      this.pending = "";
      ++this.line;
      this.endRow();
    } else if (this.pending === '"') {
      this.pending = "";
      this.quoted = false;
    }
    if (this.quoted) {
      throw new Error("cudzysłów otwarty w wierszu " + this.quoteLine + " nie jest zamknięty");
    }
    if (this.field !== "" || this.row.length > 0) this.endRow();
  }
}

// The rows of a whole text at once.
function parseCsvRows(text) {
  const rows = [];
  const splitter = new CsvSplitter((row) => rows.push(row));
  splitter.push(text);
  splitter.end();
  return rows;
}

const unformula = (text) => (/^'[=+\-@\t\r]/.test(text) ? text.slice(1) : text);

// The runs of an exported file, from its rows as they come: row(fields)
// for each, then finish(). Throws an Error with a Polish message when
// the file is not one of ours. A row whose fields are not what the
// columns hold (a count out of its range, a date that is no day, a
// missing field) is skipped and counted; a run is the rows of one
// identifier under one name, and its totals are those of its rows.
class CsvRuns {
  constructor(programs, now = Date.now()) {
    this.names = programNames(programs);
    this.now = now;
    this.column = null;
    this.runs = new Map();
    this.skipped = 0;
  }

  row(fields) {
    if (!fields.some((f) => f !== "")) return;
    if (!this.column) {
      this.column = {};
      for (const name of CSV_COLUMNS) {
        this.column[name] = fields.indexOf(name);
        if (this.column[name] < 0 && !OPTIONAL_COLUMNS.has(name)) {
          throw new Error("to nie jest plik wyników Iloczynka (brak kolumny „" + name + "”)");
        }
      }
      this.width = fields.length;
      return;
    }
    if (!this.take(fields)) this.skipped += 1;
  }

  // Reads one question's row into its run; false when the row fails.
  take(fields) {
    if (fields.length < this.width) return false;
    const get = (name) => (this.column[name] < 0 ? "" : fields[this.column[name]]);
    const { LIMITS } = C;
    const id = unformula(get("Identyfikator"));
    const pupil = C.normalizeName(unformula(get("Uczeń")));
    const time = C.strictDateTime(get("Data"), get("Godzina"), this.now);
    const range = { "0–10": R.BASIC_RANGE, "0–30": R.WIDE_RANGE }[get("Zakres")];
    const yesNo = (name) => ({ tak: 1, nie: 0 })[get(name)];
    const stated = {
      asked: C.strictInt(get("Pytania"), LIMITS.count),
      right: C.strictInt(get("Dobrze"), LIMITS.count),
      wrong: C.strictInt(get("Źle"), LIMITS.count),
      percent: C.strictInt(get("Procent dobrze"), LIMITS.percent),
    };
    const number = C.strictInt(get("Nr pytania"), LIMITS.question);
    const question = [
      range ? C.strictInt(get("Czynnik 1"), [0, range - 1]) : null,
      range ? C.strictInt(get("Czynnik 2"), [0, range - 1]) : null,
      C.strictInt(get("Próby"), LIMITS.tries),
      yesNo("Rozwiązane"),
      C.strictSeconds(get("Czas [s]")),
    ];
    const interrupted = yesNo("Przerwane");
    if (id === "" || id.length > 100 || time === null || !range || number === null ||
        interrupted === undefined || Object.values(stated).includes(null) ||
        question.some((value) => value === null || value === undefined)) {
      return false;
    }
    // A practice question's form other than the product; none read as it.
    const form = R.FORM_NAMES.indexOf(get("Forma"));
    if (form > 0) question.push(form);
    const key = id + "\n" + pupil;
    let run = this.runs.get(key);
    if (!run) {
      run = {
        id, pupil, time, program: this.names.program(unformula(get("Program"))),
        version: unformula(get("Wersja")), range, ...stated, grade: unformula(get("Ocena")),
        interrupted: interrupted === 1, questions: new Map(),
      };
      const set = unformula(get("Zestaw"));
      if (set) run.set = set;
      this.runs.set(key, run);
    } else if (run.range !== range || run.questions.has(number)) {
      return false;
    }
    run.questions.set(number, question);
    return true;
  }

  // { runs, skipped, contradicted }: contradicted counts the runs whose
  // stated totals were not those of their rows (they are given by the
  // rows, with the grade left for the view to give).
  finish() {
    if (!this.column) throw new Error("plik jest pusty");
    let contradicted = 0;
    const runs = [...this.runs.values()].map((run) => {
      run.questions = [...run.questions].sort((a, b) => a[0] - b[0]).map(([, q]) => q);
      const totals = C.totalsOf(run.questions);
      if (!C.totalsAgree(run, totals)) {
        contradicted += 1;
        Object.assign(run, totals, { grade: "" });
      }
      return run;
    });
    return { runs, skipped: this.skipped, contradicted };
  }
}

// Reads a whole exported text back into runs: { runs, skipped,
// contradicted } (CsvRuns). Throws an Error with a Polish message when
// the file is not one of ours. programs: the page's table, by which the
// programs' names read back.
function readCsv(text, programs, now = Date.now()) {
  const reader = new CsvRuns(programs, now);
  const splitter = new CsvSplitter((row) => reader.row(row));
  splitter.push(text);
  splitter.end();
  return reader.finish();
}

function fromCsv(text, programs, now) {
  return readCsv(text, programs, now).runs;
}

export {
  toCsv, fromCsv, readCsv, parseCsvRows, toRunsCsv, toPupilsCsv, programNames, CsvSplitter,
  CsvRuns, FILE_LIMIT, FIELD_LIMIT,
};
