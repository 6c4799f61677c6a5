// The files panel: the message files (kpoz.txt, kneg.txt) loaded,
// removed or taken from the samples, each with its size, lines and
// encoding, and the last report with its link.

import { sizeRefusal } from "./checks.js";
import { count } from "./results.js";
import { fileEncoding } from "./view.js";

const MESSAGE_FILES = ["kpoz.txt", "kneg.txt"];
const REPORT = "raport.txt";
// The largest message file read: the browser's storage holds about 5 MB
// for the page, a file of praises a few kilobytes.
const MESSAGE_FILE_LIMIT = 4 * 1024 * 1024;

// "1 wiersz", "2 wiersze", "5 wierszy".
const FORMS = {
  line: ["wiersz", "wiersze", "wierszy"],
  byte: ["bajt", "bajty", "bajtów"],
};
const counted = (n, what) => count(n, FORMS[what]);
const ENCODINGS = {
  "ascii": "znaki ASCII, bez polskich liter",
  "utf-8": "polskie litery w UTF-8",
  "windows-1250": "polskie litery w Windows-1250 (ANSI)",
  "utf-8-bom": "UTF-8 ze znacznikiem BOM (pomijanym)",
  "utf-16le": "Unicode (UTF-16 LE), wypisywany w UTF-8",
  "utf-16be": "Unicode (UTF-16 BE), wypisywany w UTF-8",
};

class FilesPanel {
  // files: the FileStore; countLines(name): the promise of a message
  // file's lines as the programs count them; samples: { name: text } of
  // the sample message files; reportName(): the name the report downloads
  // under; note: what the panel says first (the storage's state).
  constructor({ doc = globalThis.document, files, countLines, samples, reportName, note }) {
    this.doc = doc;
    this.files = files;
    this.countLines = countLines;
    this.reportUrl = null; // the object URL behind the report's links
    const $ = (id) => doc.getElementById(id);
    this.$ = $;
    this.noteLine = $("files-note");
    this.noteLine.textContent = note;
    $("download-" + REPORT).addEventListener("click", (event) => {
      event.currentTarget.download = reportName();
    });
    for (const name of MESSAGE_FILES) {
      const input = $("load-" + name);
      $("choose-" + name).addEventListener("click", () => input.click());
      input.addEventListener("change", () => {
        const file = input.files[0];
        input.value = "";
        if (file) this.load(name, file);
      });
      $("remove-" + name).addEventListener("click", () => {
        const failure = files.remove(name);
        this.note(failure ? "Nie można usunąć pliku " + name + ": " + failure + "."
          : "Plik " + name + " usunięty.");
        this.show(false);
      });
    }
    $("samples").addEventListener("click", () => {
      const failures = [];
      for (const name of MESSAGE_FILES) {
        const failure = files.write(name, new TextEncoder().encode(samples[name]));
        if (failure) failures.push(name + ": " + failure);
      }
      this.note(failures.length > 0
        ? "Nie można zapisać przykładów (" + failures.join("; ") + ")."
        : "Wczytano przykładowe pliki kpoz.txt i kneg.txt.");
      this.show(false);
      $("state-kpoz.txt").closest("table").querySelector("button").focus();
    });
    files.onOtherTab(() => this.show(false));
    this.show(false);
  }

  note(text) {
    this.noteLine.textContent = text;
  }

  // Says `text` where the panel still says `was` (nothing said since).
  noteInstead(was, text) {
    if (this.noteLine.textContent === was) this.note(text);
  }

  // A chosen file as `name`: one larger than the storage could hold is not
  // read at all.
  async load(name, file) {
    const refusal = sizeRefusal(file.size, MESSAGE_FILE_LIMIT);
    if (refusal) {
      this.note("Nie można wczytać pliku " + file.name + ": " + refusal + ".");
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      this.note("Nie można odczytać pliku " + file.name + ".");
      return;
    }
    const failure = this.files.write(name, bytes);
    this.note(failure ? "Nie można zapisać pliku " + name + ": " + failure + "."
      : "Plik " + file.name + " zapisany jako " + name + ".");
    this.show(false);
  }

  // A message file's line in the panel, once its lines are counted: of the
  // file as it is then (a later call says it again if it changed meanwhile).
  showMessageFile(name) {
    const line = this.$("state-" + name);
    const says = (lines) => {
      const bytes = this.files.read(name);
      if (typeof bytes === "string") return;
      line.textContent = "wczytany: " + counted(bytes.length, "byte") +
        (lines === null ? "" : ", " + counted(lines, "line")) + "; " +
        ENCODINGS[fileEncoding(bytes)];
    };
    this.countLines(name).then(says, () => says(null));
  }

  // The panel as the files are now; freshReport: the report was written by
  // the run that just ended.
  show(freshReport) {
    const $ = this.$;
    let anyMessages = false;
    for (const name of MESSAGE_FILES) {
      const present = typeof this.files.read(name) !== "string";
      anyMessages = anyMessages || present;
      if (present) this.showMessageFile(name);
      else $("state-" + name).textContent = "brak";
      $("remove-" + name).disabled = !present;
    }
    $("samples-offer").hidden = anyMessages;
    const report = this.files.read(REPORT);
    const link = $("download-" + REPORT);
    if (this.reportUrl) URL.revokeObjectURL(this.reportUrl);
    this.reportUrl = null;
    if (typeof report === "string") {
      $("state-" + REPORT).textContent = "brak";
      link.hidden = true;
      link.removeAttribute("href");
    } else {
      $("state-" + REPORT).textContent = "ostatni raport: " + counted(report.length, "byte");
      this.reportUrl = URL.createObjectURL(new Blob([report], { type: "text/plain" }));
      link.href = this.reportUrl;
      link.hidden = false;
    }
    link.classList.toggle("fresh", Boolean(freshReport));
  }
}

export { FilesPanel, REPORT };
