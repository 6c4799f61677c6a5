// The CSV files a teacher exports and imports: one row per question (read
// back into runs for the class view), one row per run and one per pupil.
// The records and their sums are results.js's.
//
// Loaded as a plain script in the page after results.js (it sets
// globalThis.IloczynekResultsCsv) and as a CommonJS module by the tests
// under node.

(function () {
  "use strict";
  const node = typeof module === "object" && module.exports;
  const R = node ? require("./results.js") : globalThis.IloczynekResults;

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

  // Splits CSV text (";" separated, quotes doubled inside quoted fields)
  // into rows of fields.
  function parseCsvRows(text) {
    const rows = [];
    let row = [];
    let field = "";
    let quoted = false;
    let i = text.charCodeAt(0) === 0xfeff ? 1 : 0;
    for (; i < text.length; ++i) {
      const ch = text[i];
      if (quoted) {
        if (ch === '"') {
          if (text[i + 1] === '"') {
            field += '"';
            ++i;
          } else {
            quoted = false;
          }
        } else {
          field += ch;
        }
      } else if (ch === '"' && field === "") {
        quoted = true;
      } else if (ch === ";") {
        row.push(field);
        field = "";
      } else if (ch === "\n" || ch === "\r") {
        if (ch === "\r" && text[i + 1] === "\n") ++i;
        row.push(field);
        rows.push(row);
        row = [];
        field = "";
      } else {
        field += ch;
      }
    }
    if (field !== "" || row.length > 0) {
      row.push(field);
      rows.push(row);
    }
    return rows;
  }

  const unformula = (text) => (/^'[=+\-@\t\r]/.test(text) ? text.slice(1) : text);

  // Reads an exported file back into runs. Throws an Error with a Polish
  // message when the file is not one of ours.
  // programs: the page's table, by which the programs' names read back.
  function fromCsv(text, programs) {
    const names = programNames(programs);
    const rows = parseCsvRows(text).filter((row) => row.some((f) => f !== ""));
    if (rows.length === 0) throw new Error("plik jest pusty");
    const header = rows[0];
    const column = {};
    CSV_COLUMNS.forEach((name) => {
      column[name] = header.indexOf(name);
      if (column[name] < 0 && !OPTIONAL_COLUMNS.has(name)) {
        throw new Error("to nie jest plik wyników Iloczynka (brak kolumny „" + name + "”)");
      }
    });
    const runs = new Map();
    rows.slice(1).forEach((row, n) => {
      const get = (name) => row[column[name]] ?? "";
      const int = (name) => {
        const value = Number(get(name));
        if (!Number.isInteger(value)) {
          throw new Error("wiersz " + (n + 2) + ": „" + name + "” nie jest liczbą");
        }
        return value;
      };
      const id = unformula(get("Identyfikator"));
      let run = runs.get(id);
      if (!run) {
        const [year, month, day] = get("Data").split("-").map(Number);
        const [hour, minute, second] = get("Godzina").split(":").map(Number);
        const range = Number(get("Zakres").split("–")[1]) + 1;
        run = {
          id,
          pupil: unformula(get("Uczeń")),
          time: new Date(year, month - 1, day, hour, minute, second).getTime(),
          program: names.program(unformula(get("Program"))),
          version: unformula(get("Wersja")),
          range: Number.isInteger(range) ? range : 11,
          asked: int("Pytania"),
          right: int("Dobrze"),
          wrong: int("Źle"),
          percent: int("Procent dobrze"),
          grade: unformula(get("Ocena")),
          interrupted: get("Przerwane") === "tak",
          questions: [],
        };
        const set = unformula(get("Zestaw"));
        if (set) run.set = set;
        runs.set(id, run);
      }
      const question = [
        int("Czynnik 1"), int("Czynnik 2"), int("Próby"),
        get("Rozwiązane") === "tak" ? 1 : 0,
        Math.round(Number(get("Czas [s]").replace(",", ".")) * 1000) || 0,
      ];
      // A practice question's form other than the product; none read as it.
      const form = R.FORM_NAMES.indexOf(get("Forma"));
      if (form > 0) question.push(form);
      run.questions.push(question);
    });
    return [...runs.values()];
  }

  const api = { toCsv, fromCsv, parseCsvRows, toRunsCsv, toPupilsCsv, programNames };
  if (node) module.exports = api;
  else globalThis.IloczynekResultsCsv = api;
})();
