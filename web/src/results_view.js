// The results view ("Wyniki"): the runs kept on this device or imported
// from the class's files, as a table (newest first), a chart of the right
// percentage with the grade bands behind it, and the table's grid coloured
// by how often each pair was missed, with the hardest pairs listed in
// words. Filters by pupil and program; CSV export and import; clearing
// after a confirmation.

import * as C from "./checks.js";
import * as ClassGrid from "./class_grid.js";
import * as ClassImport from "./class_import.js";
import * as Practice from "./practice.js";
import * as Sentence from "./pupil_sentence.js";
import * as R from "./results.js";
import * as Csv from "./results_csv.js";
import { once } from "./once.js";

// Elements made from data: every value goes in as text or as an
// attribute's value, never as markup. attributes: { name: value };
// children: nodes or strings.
function make(tag, attributes = {}, ...children) {
  return build(document.createElement(tag), attributes, children);
}
const SVG = "http://www.w3.org/2000/svg";
function makeSvg(tag, attributes = {}, ...children) {
  return build(document.createElementNS(SVG, tag), attributes, children);
}
function build(element, attributes, children) {
  for (const [name, value] of Object.entries(attributes)) {
    if (value !== null && value !== undefined) element.setAttribute(name, String(value));
  }
  element.append(...children.map((child) => (typeof child === "object" ? child : String(child))));
  return element;
}
// A coordinate of the chart: a finite number with one decimal.
const at = (value) => (Number.isFinite(value) ? value : 0).toFixed(1);

const RUNS = ["ćwiczenie", "ćwiczenia", "ćwiczeń"];
const FILES = ["plik", "pliki", "plików"];
const PAGE_ROWS = 50;
const PAGE_PUPILS = 200;
// Made when first needed: a Polish collator takes the engine tens of
// milliseconds to make, too long to pay while the page opens.
const polishOrder = once(() => new Intl.Collator("pl"));
// Above this many runs the chart draws the line alone, without a point
// (and its tooltip) per run.
const CHART_POINTS = 200;
const ANSWERS = ["odpowiedź", "odpowiedzi", "odpowiedzi"];
const IN_RUNS = ["ćwiczeniu", "ćwiczeniach", "ćwiczeniach"]; // "w 1 ćwiczeniu"

// The pointer's last place on the screen, followed from the page's start
// (the view is made later, by the click that opens it). A scroll, the
// keyboard's too, brings another cell under a pointer that rests, and the
// browser tells of it as if the pointer had moved there: such a mouseover
// comes where the pointer already was.
const screenPlace = (event) => event.screenX + "," + event.screenY;
class PointerPlace {
  constructor(doc) {
    this.place = "";
    doc.addEventListener("mousemove", (event) => { this.place = screenPlace(event); },
                         { capture: true, passive: true });
  }

  // Whether the pointer is somewhere else than at its last move.
  moved(event) {
    const place = screenPlace(event);
    if (place === this.place) return false;
    this.place = place;
    return true;
  }
}

// How a form names a pair in one order: "7 × 8", "56 : 8", "7 × ? = 56"
// (form: results.js's code); null for an order the form cannot ask (no
// quotient by 0, no missing factor beside a 0).
function orderNamer(form) {
  if (form === 1) return (l, r) => (r === 0 ? null : `${l * r} : ${r}`);
  if (form === 2) return (l, r) => (l === 0 ? null : `${l} × ? = ${l * r}`);
  return (l, r) => `${l} × ${r}`;
}

// A grid cell's fact: "7 × 8 i 8 × 7" (the smaller factor first), or
// "7 × 7"; in the other forms its orders that the form can ask.
function factName(l, r, form = 0) {
  const a = Math.min(l, r);
  const b = Math.max(l, r);
  const name = orderNamer(form);
  const names = [name(a, b), a === b ? null : name(b, a)].filter(Boolean);
  return names.length > 0 ? names.join(" i ") : `${a} × ${b}`;
}

// Each order's figures after a fact's, for a fact of two orders:
// " (7 × 8: 2 z 3, 8 × 7: 1 z 1)", or with times " (7 × 8: 1,5 s, 8 × 7:
// bez czasu)"; only the orders asked.
function ordersText(orders, twoOrders, times = false, form = 0) {
  if (!twoOrders || orders.length === 0) return "";
  const name = orderNamer(form);
  return " (" + orders.map((o) => `${name(o.left, o.right)}: ` + (times
    ? (o.medianMs === null ? "bez czasu" : R.decimal(o.medianMs / 1000, 1) + " s")
    : `${o.missed} z ${o.asked}`)).join(", ") + ")";
}

// The colour of a grid cell by the share of first answers that missed.
function cellClass(missed, asked) {
  if (asked === 0) return "none";
  const share = missed / asked;
  if (share === 0) return "m0";
  if (share <= 0.25) return "m1";
  if (share <= 0.5) return "m2";
  if (share <= 0.75) return "m3";
  return "m4";
}

const GRID_MODES = ["misses", "time", "known"];

// The cells of the tables' less needed columns: on a narrow screen they
// fold into a line of details under the row's other cells, each named
// by its column (page.css).
const FOLD = {
  program: "Program", range: "Zakres", asked: "Pytania", seconds: "s/odp.",
  runs: "Ćwiczenia", hardest: "Najtrudniejsze", last: "Ostatnio",
};
// A cell that folds under its row on a narrow screen, with its label.
const foldCell = (key, ...children) =>
  make("td", { class: "fold", "data-label": FOLD[key] }, ...children);

// What the grid's line above it says until a cell is chosen, by the
// input in use.
const GRID_HINT = {
  touch: "Dotknij kratki, aby zobaczyć jej liczby.",
  other: "Najedź na pole albo przejdź do niego klawiszem Tab i strzałkami, aby zobaczyć liczby.",
};
const touchFirst = () => Boolean(globalThis.matchMedia &&
  globalThis.matchMedia("(hover: none) and (pointer: coarse)").matches);

// "2,4" seconds, or a dash for none.
function secondsText(seconds) {
  return seconds === null ? "—" : R.decimal(seconds, 1);
}

// "12 z 40": of one pupil's facts practised (in these runs), how many
// the pupil knows.
function knownText(own) {
  const sorted = [...own].sort((a, b) => a.time - b.time);
  const { facts, known } = Practice.factStats(sorted).practised();
  return known + " z " + facts;
}

// The runs of each pupil, in one pass over them.
function byPupil(runs) {
  const groups = new Map();
  for (const run of runs) {
    const own = groups.get(run.pupil);
    if (own) own.push(run);
    else groups.set(run.pupil, [run]);
  }
  return groups;
}

// The grid's table: a header row of the right factors, then the rows.
function gridTable(size, rows) {
  const corner = make("th", { scope: "col" },
    make("span", { class: "visually-hidden" }, "lewy czynnik \\ prawy czynnik"), "×");
  const heads = [corner];
  for (let r = 0; r < size; ++r) heads.push(make("th", { scope: "col" }, r));
  return make("table", { class: "grid r" + size, role: "grid", "aria-labelledby": "grid-title" },
    make("thead", {}, make("tr", {}, ...heads)), make("tbody", {}, ...rows));
}

// One cell of the grid; the first takes the grid's Tab stop.
function gridCell(cls, l, r, label, text) {
  return make("td", { class: cls, tabindex: l === 0 && r === 0 ? 0 : -1, "data-pair": l + "x" + r,
                      "aria-label": label, title: label }, text);
}

const TEMPLATE = `
<h1 id="results-print-title" class="print-only"></h1>
<h2 id="results-title" tabindex="-1">Wyniki</h2>
<p id="results-note" role="status" aria-live="polite"></p>
<div class="results-source" role="group" aria-label="Czyje wyniki">
<button type="button" id="source-device" aria-pressed="true">Na tym urządzeniu</button>
<button type="button" id="source-class" aria-pressed="false">Klasa (z plików)</button>
</div>
<div class="results-filters">
<label>Uczeń <select id="filter-pupil"></select></label>
<label>Program <select id="filter-program"></select></label>
<label id="filter-set-label" hidden>Zestaw <select id="filter-set"></select></label>
</div>
<div class="results-actions">
<button type="button" id="results-export">Pobierz CSV: pytania</button>
<button type="button" id="results-export-runs">CSV: ćwiczenia</button>
<button type="button" id="results-export-pupils">CSV: uczniowie</button>
<button type="button" id="results-print">Drukuj</button>
<button type="button" id="results-sheets">Karty pracy uczniów</button>
<button type="button" id="results-choose">Wczytaj pliki CSV klasy</button><input type="file" id="results-import" accept=".csv,text/csv" multiple hidden>
<button type="button" id="results-clear">Wyczyść wyniki…</button>
<a id="results-download" hidden></a>
</div>
<p id="results-summary"></p>
<h3 id="pupils-title">Uczniowie</h3>
<div class="results-table-wrap results-pupils-wrap" tabindex="0" role="region" aria-labelledby="pupils-title">
<table id="results-pupils" aria-labelledby="pupils-title">
<thead><tr><th scope="col">Uczeń</th><th scope="col" class="fold">Ćwiczenia</th><th scope="col" class="fold">Pytania</th><th scope="col">Dobrze</th><th scope="col" class="fold">Najtrudniejsze działania</th><th scope="col" class="fold">Ostatnio</th><th scope="col">Umiem</th></tr></thead>
<tbody></tbody>
</table>
</div>
<p><button type="button" id="pupils-more" hidden></button></p>
<h3 id="chart-title">Procent dobrych odpowiedzi</h3>
<div id="results-chart"></div>
<h3 id="grid-title">Tabliczka: które działania sprawiają kłopot</h3>
<div class="results-grid-range" role="group" aria-label="Zakres tabliczki">
<button type="button" id="grid-11" aria-pressed="true">0–10</button>
<button type="button" id="grid-31" aria-pressed="false">0–30</button>
</div>
<div class="results-grid-mode" role="group" aria-label="Co pokazuje tabliczka">
<button type="button" id="grid-misses" aria-pressed="true">błędy</button>
<button type="button" id="grid-time" aria-pressed="false">czas</button>
<button type="button" id="grid-known" aria-pressed="false">umiem</button>
</div>
<div class="results-grid-form" role="group" aria-label="Rodzaj pytań">
<button type="button" id="grid-form-0" aria-pressed="true">mnożenie</button>
<button type="button" id="grid-form-1" aria-pressed="false">dzielenie</button>
<button type="button" id="grid-form-2" aria-pressed="false">brakujący czynnik</button>
</div>
<p id="grid-detail" aria-live="polite"></p>
<div id="results-grid"></div>
<p class="legend legend-misses" aria-hidden="true">
<span class="swatch m0"></span> bez błędów
<span class="swatch m1"></span> do 25% błędnie
<span class="swatch m2"></span> do 50%
<span class="swatch m3"></span> do 75%
<span class="swatch m4"></span> ponad 75%
<span class="swatch none"></span> nie było pytania
</p>
<p class="legend legend-time" aria-hidden="true" hidden>
Mediana czasu dobrych odpowiedzi:
<span class="swatch t0"></span> poniżej 3 s
<span class="swatch t1"></span> 3–6 s
<span class="swatch t2"></span> ponad 6 s
<span class="swatch none"></span> brak dobrej odpowiedzi
</p>
<p class="legend legend-known" aria-hidden="true" hidden>
<span class="swatch k1"></span> umiem: trzy ostatnie odpowiedzi dobre, każda poniżej 3 s
<span class="swatch k0"></span> jeszcze nie
<span class="swatch none"></span> nie było pytania; 7 × 8 i 8 × 7 to jedno działanie
</p>
<p id="grid-known-summary" hidden></p>
<h3 id="hardest-title">Najtrudniejsze działania</h3>
<ol id="results-hardest"></ol>
<h3 id="runs-title">Ćwiczenia (najnowsze na górze)</h3>
<div class="results-table-wrap" tabindex="0" role="region" aria-labelledby="runs-title">
<table id="results-runs" aria-labelledby="runs-title">
<thead><tr><th scope="col" class="date">Data</th><th scope="col">Uczeń</th><th scope="col" class="fold">Program</th><th scope="col" class="fold">Zakres</th><th scope="col" class="fold">Pytania</th><th scope="col">Dobrze</th><th scope="col">Ocena</th><th scope="col" class="fold"><abbr title="mediana sekund na odpowiedź">s/odp.</abbr></th></tr></thead>
<tbody></tbody>
</table>
</div>
<p><button type="button" id="results-more" hidden></button></p>
<div id="class-grid-box"></div>
<dialog id="results-confirm" aria-labelledby="confirm-title">
<h3 id="confirm-title">Wyczyścić wyniki?</h3>
<p id="confirm-text"></p>
<form method="dialog">
  <button value="cancel" autofocus>Anuluj</button>
  <button value="clear" id="confirm-clear">Usuń wyniki</button>
</form>
</dialog>`;

class ResultsView {
  // section: the element the view fills; store: a ResultStore;
  // programs: [{ name, edition, title }]; bands(): the grade bands, or
  // null while they are not known.
  // sheets(runs): prints a worksheet per pupil of these runs; pointer: a
  // PointerPlace that has followed the pointer since the page's start.
  constructor({ section, store, programs, bands, sheets = null,
                pointer = new PointerPlace(section.ownerDocument) }) {
    this.section = section;
    this.pointer = pointer;
    this.store = store;
    this.programs = programs;
    this.bands = bands;
    this.source = "device";
    this.classRuns = [];
    this.gridRange = R.BASIC_RANGE;
    this.gridMode = "misses"; // "misses", "time" or "known"
    this.gridForm = 0; // the form of the questions it counts (results.js's codes)
    this.shown = PAGE_ROWS; // rows of the runs' table shown
    this.downloadUrl = null;
    section.innerHTML = TEMPLATE;
    const $ = (id) => section.querySelector("#" + id);
    this.$ = $;
    $("filter-pupil").addEventListener("change", () => this.render());
    $("filter-program").addEventListener("change", () => this.render());
    $("filter-set").addEventListener("change", () => this.render());
    $("source-device").addEventListener("click", () => this.setSource("device"));
    $("source-class").addEventListener("click", () => this.setSource("class"));
    $("grid-11").addEventListener("click", () => this.setGrid(R.BASIC_RANGE));
    $("grid-31").addEventListener("click", () => this.setGrid(R.WIDE_RANGE));
    for (const mode of GRID_MODES) {
      $("grid-" + mode).addEventListener("click", () => this.setGridMode(mode));
    }
    for (const code of [0, 1, 2]) {
      $("grid-form-" + code).addEventListener("click", () => this.setGridForm(code));
    }
    $("results-export").addEventListener("click", () => this.exportCsv());
    $("results-export-runs").addEventListener("click", () => this.exportCsv("runs"));
    $("results-export-pupils").addEventListener("click", () => this.exportCsv("pupils"));
    $("results-print").addEventListener("click", () => globalThis.print());
    $("results-sheets").addEventListener("click", () => sheets(this.filtered(this.allRuns())));
    $("results-sheets").hidden = !sheets;
    $("results-more").addEventListener("click", () => this.showMore());
    $("pupils-more").addEventListener("click", () => {
      const first = this.morePupils();
      // The keyboard goes on at the first row that came in.
      const row = this.$("results-pupils").tBodies[0].rows[first];
      if (row) {
        row.tabIndex = -1;
        row.focus();
      }
    });
    $("results-choose").addEventListener("click", () => $("results-import").click());
    $("results-import").addEventListener("change", () => this.importCsv());
    $("results-clear").addEventListener("click", () => this.askClear());
    $("results-confirm").addEventListener("close", () => {
      if ($("results-confirm").returnValue === "clear") this.clear();
    });
    this.wireGrid();
    this.classGrid = new ClassGrid.ClassGridView({ box: $("class-grid-box"),
                                                  sentence: Sentence.pupilSentence });
    // The chart follows its box's width (a phone turned, a window resized).
    this.chartWidth = 0;
    if (globalThis.ResizeObserver) {
      new globalThis.ResizeObserver(() => {
        const width = Math.round(Math.min(768, this.$("results-chart").clientWidth));
        if (width > 0 && Math.abs(width - this.chartWidth) > 4 && !this.section.hidden) {
          this.renderChart();
        }
      }).observe(this.$("results-chart"));
    }
  }

  note(text) {
    this.$("results-note").textContent = text;
  }

  allRuns() {
    return this.source === "class" ? this.classRuns : this.store.runs();
  }

  setSource(source) {
    this.source = source;
    this.$("source-device").setAttribute("aria-pressed", String(source === "device"));
    this.$("source-class").setAttribute("aria-pressed", String(source === "class"));
    this.render();
  }

  setGrid(range) {
    this.gridRange = range;
    this.$("grid-11").setAttribute("aria-pressed", String(range === R.BASIC_RANGE));
    this.$("grid-31").setAttribute("aria-pressed", String(range === R.WIDE_RANGE));
    this.render();
  }

  // The grid's view: misses, the time of right answers, or the facts
  // known; the last two are of the table to 10, which the practice
  // history knows.
  setGridMode(mode) {
    this.gridMode = mode;
    for (const m of GRID_MODES) {
      this.$("grid-" + m).setAttribute("aria-pressed", String(m === mode));
      this.section.querySelector(".legend-" + m).hidden = m !== mode;
    }
    if (mode !== "misses") this.setGrid(R.BASIC_RANGE);
    else this.render();
  }

  // The form of the questions the grid and the hardest list count: the
  // products, or Trening's quotients or missing factors (of the table to
  // 10).
  setGridForm(code) {
    this.gridForm = code;
    for (const c of [0, 1, 2]) {
      this.$("grid-form-" + c).setAttribute("aria-pressed", String(c === code));
    }
    if (code !== 0) this.setGrid(R.BASIC_RANGE);
    else this.render();
  }

  // Fills a filter's choices, keeping the one made if it is still there.
  fillSelect(select, choices) {
    const chosen = select.value;
    select.replaceChildren(...choices.map(([value, text]) => make("option", { value }, text)));
    select.value = choices.some(([value]) => value === chosen) ? chosen : "*";
  }

  filtered(runs) {
    const pupil = this.$("filter-pupil").value;
    const program = this.$("filter-program").value;
    const set = this.$("filter-set").value;
    return runs.filter((run) => (pupil === "*" || run.pupil === pupil) &&
                                (program === "*" || run.program === program) &&
                                (set === "*" || (run.set || "") === set));
  }

  programLabel(name) {
    const program = this.programs.find((p) => p.name === name);
    return program ? program.edition : name;
  }

  // What the printed view says at its top: which view, which filter,
  // which days. "Wyniki — klasa (z plików); uczeń: wszyscy; program:
  // wszystkie; od 2027-01-02 do 2027-01-04".
  printTitle(runs) {
    const chosen = (id) => {
      const select = this.$(id);
      return select.selectedIndex >= 0 ? select.options[select.selectedIndex].textContent : "";
    };
    const parts = ["Wyniki — " + (this.source === "class" ? "klasa (z plików)" : "to urządzenie"),
                   "uczeń: " + chosen("filter-pupil"), "program: " + chosen("filter-program")];
    if (!this.$("filter-set-label").hidden) parts.push("zestaw: " + chosen("filter-set"));
    if (runs.length > 0) {
      const first = R.dateText(runs[0].time);
      const last = R.dateText(runs[runs.length - 1].time);
      parts.push(first === last ? "dnia " + first : "od " + first + " do " + last);
    }
    return parts.join("; ");
  }

  render() {
    this.shown = PAGE_ROWS;
    const all = this.allRuns();
    const pupils = [...new Set(all.map((run) => run.pupil))].sort(polishOrder().compare);
    this.fillSelect(this.$("filter-pupil"), [["*", "wszyscy"]].concat(
      pupils.map((p) => [p, p || "(bez imienia)"])));
    const names = new Set(all.map((run) => run.program));
    this.fillSelect(this.$("filter-program"), [["*", "wszystkie"]].concat(
      this.programs.filter((p) => names.has(p.name)).map((p) => [p.name, p.title])));
    const sets = [...new Set(all.map((run) => run.set || ""))].sort(polishOrder().compare);
    this.$("filter-set-label").hidden = sets.length < 2 && !sets[0];
    this.fillSelect(this.$("filter-set"), [["*", "wszystkie"]].concat(
      sets.map((set) => [set, set || "bez zestawu"])));
    const runs = this.filtered(all);
    this.$("results-print-title").textContent = this.printTitle(runs);
    this.$("results-choose").hidden = this.source !== "class";
    this.$("results-clear").textContent =
      this.source === "class" ? "Zamknij pliki klasy…" : "Wyczyść wyniki…";
    for (const id of ["results-export", "results-export-runs", "results-export-pupils", "results-print",
                      "results-sheets"]) {
      this.$(id).disabled = runs.length === 0;
    }
    this.$("results-clear").disabled = all.length === 0;
    const answers = runs.reduce((n, run) => n + run.asked, 0);
    this.$("results-summary").textContent = runs.length === 0
      ? (this.source === "class"
        ? "Wczytaj pliki CSV wyeksportowane na urządzeniach uczniów."
        : "Nie ma jeszcze wyników. Każde ćwiczenie z co najmniej jedną odpowiedzią zapisuje się tutaj.")
      : R.count(runs.length, RUNS) + ", " + R.count(answers, ANSWERS) + "." +
        (this.source === "class" ? ""
          : " Urządzenie przechowuje najwyżej " + R.count(R.RUN_LIMIT, RUNS) +
            "; najstarsze usuwa jako pierwsze.");
    if (this.source === "device" && this.store.damaged > 0) {
      this.$("results-summary").textContent += " Pominięto uszkodzone zapisy: " +
        this.store.damaged + ".";
    }
    this.renderTable(runs);
    this.renderPupils(runs);
    this.renderChart(runs);
    // One line over several pupils' runs says nothing of any of them: the
    // print leaves the chart out unless it is one pupil's.
    const pupilsShown = new Set(runs.map((run) => run.pupil)).size;
    for (const id of ["chart-title", "results-chart"]) {
      this.$(id).classList.toggle("no-print", pupilsShown > 1);
    }
    const extended = runs.some((run) => run.range === R.WIDE_RANGE);
    this.$("grid-31").disabled = this.gridMode !== "misses" || this.gridForm !== 0 ||
      (!extended && this.gridRange !== R.WIDE_RANGE);
    this.renderGrid(runs);
    this.classGrid.render(runs);
  }

  showMore() {
    this.shown += PAGE_ROWS;
    const first = this.$("results-runs").tBodies[0].rows.length;
    this.renderTable(this.filtered(this.allRuns()));
    // The keyboard goes on at the first row that came in.
    const row = this.$("results-runs").tBodies[0].rows[first];
    if (row) {
      row.tabIndex = -1;
      row.focus();
    }
  }

  // The newest runs first, a page at a time: a table of a thousand rows
  // takes the browser a quarter of a second to lay out.
  renderTable(runs) {
    const rows = [];
    const end = Math.max(0, runs.length - this.shown);
    for (let i = runs.length - 1; i >= end; --i) {
      const run = runs[i];
      rows.push(make("tr", {},
        make("td", { class: "date" }, R.dateText(run.time) + " " + R.clockText(run.time).slice(0, 5)),
        make("td", {}, run.pupil || "—"),
        foldCell("program", this.programLabel(run.program) + (run.interrupted ? " (przerwane)" : "")),
        foldCell("range", R.rangeText(run.range)),
        foldCell("asked", run.asked),
        make("td", {}, run.percent + "%"),
        make("td", {}, this.gradeOf(run)),
        foldCell("seconds", secondsText(R.medianAnswerSeconds(run)))));
    }
    this.$("results-runs").tBodies[0].replaceChildren(...rows);
    const more = this.$("results-more");
    more.hidden = end === 0;
    more.textContent = "Pokaż starsze (" + Math.min(PAGE_ROWS, end) + " z " + end + ")";
  }

  // Each pupil's sums, one row a pupil: what a teacher prints for a
  // class. One pass over the runs: each pupil's own runs are grouped
  // first. A class of hundreds of names (a school's files at once) shows
  // them a page at a time, as the runs' table does: a table of 20,000
  // rows takes the browser more than a second to lay out.
  renderPupils(runs) {
    this.pupilGroups = byPupil(runs);
    this.pupilSums = R.pupilSummary(runs, polishOrder());
    this.$("results-pupils").tBodies[0].replaceChildren();
    this.morePupils();
  }

  morePupils() {
    const body = this.$("results-pupils").tBodies[0];
    const from = body.rows.length;
    const groups = this.pupilGroups;
    body.append(...this.pupilSums.slice(from, from + PAGE_PUPILS).map((sums) => {
      const name = make("td", {}, sums.pupil || "—");
      if (C.mixedScripts(sums.pupil)) {
        name.append(" ", make("span", { class: "lookalike" },
          "(uwaga: litery cyrylicy lub greki wśród łacińskich)"));
      }
      return make("tr", {}, name,
        foldCell("runs", sums.runs),
        foldCell("asked", sums.asked),
        make("td", {}, sums.percent + "%"),
        foldCell("hardest", sums.hardest.map(R.describePair).join("; ") || "—"),
        foldCell("last", R.dateText(sums.last)),
        make("td", {}, knownText(groups.get(sums.pupil) || [])));
    }));
    const rest = this.pupilSums.length - body.rows.length;
    const more = this.$("pupils-more");
    more.hidden = rest === 0;
    more.textContent = "Pokaż dalszych uczniów (" + Math.min(PAGE_PUPILS, rest) + " z " + rest + ")";
    return from;
  }

  // A run's grade: as the program gave it, or, for a run given by its
  // rows where its file said otherwise, from the scale's bands.
  gradeOf(run) {
    if (run.grade) return run.grade;
    const band = (this.bands() || []).find((b) => run.percent >= b.from && run.percent <= b.to);
    return band ? band.grade : "—";
  }

  // Drawn at the width it is shown at, so that its text keeps its size
  // (13 px) on a phone as on a desktop.
  renderChart(runs = this.filtered(this.allRuns())) {
    const box = this.$("results-chart");
    const width = Math.round(Math.min(768, box.clientWidth || 640));
    this.chartWidth = width;
    const narrow = width < 480;
    const height = 220;
    const left = 44;
    // The grade names stand right of the plot, off the line: on a narrow
    // screen by their marks alone ("5.0"; the chart's description and the
    // runs' table give the names).
    const right = narrow ? 36 : 150;
    const top = 10;
    const bottom = 24;
    const plotW = width - left - right;
    const plotH = height - top - bottom;
    const y = (percent) => top + plotH * (1 - percent / 100);
    const parts = [];
    const bands = this.bands() || [];
    bands.forEach((band, i) => {
      const y0 = y(band.to + (band.to === 100 ? 0 : 1));
      const y1 = y(band.from);
      parts.push(makeSvg("rect", { class: "band b" + (i % 5), x: left, y: at(y0), width: plotW,
                                   height: at(y1 - y0) }));
      const mark = narrow && /\(([^()]+)\)\s*$/.exec(band.grade);
      parts.push(makeSvg("text", { class: "band-label", x: left + plotW + 4, y: at((y0 + y1) / 2 + 4) },
                         mark ? mark[1] : band.grade));
    });
    for (const percent of [0, 50, 100]) {
      parts.push(makeSvg("text", { class: "axis", x: left - 6, y: at(y(percent) + 4),
                                   "text-anchor": "end" }, percent + "%"));
    }
    const n = runs.length;
    const x = (i) => left + (n === 1 ? plotW / 2 : (plotW * i) / (n - 1));
    if (n > 0) {
      const points = runs.map((run, i) => at(x(i)) + "," + at(y(run.percent)));
      parts.push(makeSvg("polyline", { class: "line", points: points.join(" ") }));
      runs.forEach((run, i) => {
        if (n > CHART_POINTS && i < n - 1) return;
        const grade = this.gradeOf(run);
        parts.push(makeSvg("circle", { class: "point", r: 4, cx: at(x(i)), cy: at(y(run.percent)),
                                       "data-percent": run.percent },
          makeSvg("title", {}, R.dateText(run.time) + " " + R.clockText(run.time).slice(0, 5) +
            ", " + (run.pupil ? run.pupil + ", " : "") + this.programLabel(run.program) + ": " +
            run.percent + "%" + (grade !== "—" ? ", " + grade : ""))));
      });
    }
    const last = runs[n - 1];
    const description = n === 0
      ? "Brak ćwiczeń do pokazania."
      : "Wykres procentu dobrych odpowiedzi w " + R.count(n, IN_RUNS) + ", od najstarszego do najnowszego; ostatnio " +
        last.percent + "%" + (this.gradeOf(last) !== "—" ? " (" + this.gradeOf(last) + ")" : "") +
        ". Liczby są w tabeli ćwiczeń poniżej.";
    this.$("results-chart").replaceChildren(
      makeSvg("svg", { viewBox: `0 0 ${width} ${height}`, role: "img",
                       "aria-labelledby": "chart-title chart-desc" },
        makeSvg("desc", { id: "chart-desc" }, description), ...parts));
  }

  renderGrid(all) {
    const range = this.gridRange;
    const form = this.gridForm;
    const runs = R.runsOfForm(all, form);
    if (this.gridMode !== "misses") {
      this.renderFactGrid(runs);
      return;
    }
    this.$("grid-known-summary").hidden = true;
    const grid = R.pairGrid(runs, range);
    const rows = [];
    for (let l = 0; l < range; ++l) {
      const cells = [make("th", { scope: "row" }, l)];
      for (let r = 0; r < range; ++r) {
        // One fact for 7 × 8 and 8 × 7: the cells below the diagonal
        // repeat the fact above it; the label gives each order's counts.
        const fact = grid.fact(l, r);
        const { missed, asked } = fact;
        const label = factName(l, r, form) + ": " + (asked === 0 ? "nie było pytania"
          : missed + " z " + asked + " błędnie" + ordersText(fact.orders, l !== r, false, form));
        const text = range === R.BASIC_RANGE && missed > 0 && l <= r ? missed : "";
        cells.push(gridCell(cellClass(missed, asked) + (l > r ? " mirror" : ""), l, r, label, text));
      }
      rows.push(make("tr", {}, ...cells));
    }
    this.$("results-grid").replaceChildren(gridTable(range, rows));
    const hardest = R.hardestPairs(grid);
    this.$("results-hardest").replaceChildren(...(hardest.length === 0
      ? [make("li", {}, "Nie ma jeszcze błędnych odpowiedzi w tym zakresie.")]
      : hardest.map((pair) => make("li", {}, R.describePair(pair, orderNamer(form))))));
  }

  // The table to 10 by fact, from the runs oldest first: the median time
  // of each fact's right answers ("czas", each order's in the label), or
  // whether the pupil knows it ("umiem"); one fact for 7 × 8 and 8 × 7:
  // the cells below the diagonal repeat the fact above it.
  renderFactGrid(runs) {
    const P = Practice;
    const stats = P.factStats([...runs].sort((a, b) => a.time - b.time));
    const known = this.gridMode === "known";
    const form = this.gridForm;
    const grid = known ? null : R.pairGrid(runs, P.MAX_FACTOR + 1);
    const rows = [];
    for (let l = 0; l <= P.MAX_FACTOR; ++l) {
      const cells = [make("th", { scope: "row" }, l)];
      for (let r = 0; r <= P.MAX_FACTOR; ++r) {
        const fact = stats.fact(l, r, null, P.FORMS[form]);
        const name = factName(l, r, form);
        let label;
        let cls;
        let text = "";
        if (known) {
          cls = fact.answers === 0 ? "none" : fact.known ? "k1" : "k0";
          label = name + ": " + (fact.answers === 0 ? "nie było pytania"
            : fact.known ? "umiem" : "jeszcze nie");
          if (l > r) cls += " mirror";
          else if (fact.known) text = "✓";
        } else {
          const seconds = fact.medianMs === null ? null : fact.medianMs / 1000;
          cls = seconds === null ? "none" : seconds < 3 ? "t0" : seconds <= 6 ? "t1" : "t2";
          label = name + ": " + (seconds === null
            ? (fact.answers === 0 ? "nie było pytania" : "brak dobrej odpowiedzi w jednej próbie")
            : "mediana " + R.decimal(seconds, 1) + " s" +
              ordersText(grid.fact(l, r).orders, l !== r, true, form));
          if (l > r) cls += " mirror";
          else if (seconds !== null) text = R.decimal(seconds, 1);
        }
        cells.push(gridCell(cls, l, r, label, text));
      }
      rows.push(make("tr", {}, ...cells));
    }
    this.$("results-grid").replaceChildren(gridTable(P.MAX_FACTOR + 1, rows));
    const practised = stats.practised(P.FORMS[form]);
    const summary = this.$("grid-known-summary");
    summary.hidden = !known;
    summary.textContent = "Umiem " + practised.known + " z " + practised.facts +
      " ćwiczonych działań.";
  }

  // One Tab stop for the grid; the arrows move within it, and the counts
  // of the cell under the pointer or the focus show in the line above
  // it. That line keeps its height for any of its texts (page.css), and
  // during a tap it changes only after the tap's click: a grid that moved
  // between the finger's press and the click would take the click in
  // another cell.
  wireGrid() {
    const box = this.$("results-grid");
    const detail = this.$("grid-detail");
    let hint = touchFirst() ? "touch" : "other";
    let cellShown = false;
    detail.textContent = GRID_HINT[hint];
    let tap = null; // during a tap: { cell } the cell to show after its click
    const show = (cell) => {
      if (!cell || !cell.dataset.pair) return;
      if (tap) {
        tap.cell = cell;
        return;
      }
      detail.textContent = cell.getAttribute("aria-label");
      cellShown = true;
    };
    box.addEventListener("pointerdown", (event) => {
      tap = event.pointerType === "mouse" ? null : { cell: null };
      const input = event.pointerType === "mouse" ? "other" : "touch";
      if (input !== hint && !cellShown) {
        hint = input;
        if (!tap) detail.textContent = GRID_HINT[hint];
      }
    }, { passive: true });
    box.addEventListener("pointercancel", () => { tap = null; });
    // The keyboard in use: the words for it (and the mouse).
    this.section.addEventListener("keydown", () => {
      if (hint === "other" || cellShown) return;
      hint = "other";
      detail.textContent = GRID_HINT[hint];
    });
    box.addEventListener("click", () => {
      if (!tap) return;
      const { cell } = tap;
      tap = null;
      if (cell) show(cell);
      else if (!cellShown) detail.textContent = GRID_HINT[hint];
    });
    // The focused cell keeps the detail until the pointer really moves.
    box.addEventListener("mouseover", (event) => {
      if (!this.pointer.moved(event)) return;
      show(event.target.closest("td"));
    });
    box.addEventListener("focusin", (event) => show(event.target.closest("td")));
    box.addEventListener("keydown", (event) => {
      tap = null;
      const cell = event.target.closest("td");
      if (!cell) return;
      const [l, r] = cell.dataset.pair.split("x").map(Number);
      const moves = { ArrowLeft: [0, -1], ArrowRight: [0, 1], ArrowUp: [-1, 0], ArrowDown: [1, 0] };
      let next = null;
      if (moves[event.key]) {
        const [dl, dr] = moves[event.key];
        next = [l + dl, r + dr];
      } else if (event.key === "Home") {
        next = [l, 0];
      } else if (event.key === "End") {
        next = [l, this.gridRange - 1];
      }
      if (!next) return;
      event.preventDefault();
      const target = box.querySelector(`td[data-pair="${next[0]}x${next[1]}"]`);
      if (!target) return;
      cell.tabIndex = -1;
      target.tabIndex = 0;
      target.focus();
    });
  }

  // kind: "questions" (a row per question), "runs" (a row per run) or
  // "pupils" (a row per pupil).
  exportCsv(kind = "questions") {
    const runs = this.filtered(this.allRuns());
    if (runs.length === 0) return;
    const text = kind === "runs" ? Csv.toRunsCsv(runs, this.programs)
      : kind === "pupils" ? Csv.toPupilsCsv(this.pupilRows(runs)) : Csv.toCsv(runs, this.programs);
    const blob = new Blob([text], { type: "text/csv;charset=utf-8" });
    if (this.downloadUrl) URL.revokeObjectURL(this.downloadUrl);
    this.downloadUrl = URL.createObjectURL(blob);
    const pupil = this.$("filter-pupil").value;
    const who = pupil === "*" ? (this.source === "class" ? "klasa" : "wszyscy") : (pupil || "bez-imienia");
    const link = this.$("results-download");
    link.href = this.downloadUrl;
    const what = kind === "runs" ? "cwiczenia" : kind === "pupils" ? "uczniowie" : "wyniki";
    link.download = C.downloadName("iloczynek-" + what, who, R.dateText(Date.now()), ".csv");
    link.click();
    this.note("Pobrano plik " + link.download + ": " + R.count(runs.length, RUNS) + ".");
  }

  // The pupils' sums as the pupils' CSV gives them: the table's, with
  // "Umiem" and the pupil's sentence.
  pupilRows(runs) {
    const groups = byPupil(runs);
    const sentences = new Map(ClassGrid.pupilStates(runs, polishOrder())
      .map((p) => [p.pupil, Sentence.pupilSentence(p)]));
    return R.pupilSummary(runs, polishOrder()).map((sums) =>
      ({ ...sums, known: knownText(groups.get(sums.pupil) || []), sentence: sentences.get(sums.pupil) }));
  }

  // Each file is read a piece at a time (class_import.js), the page
  // staying responsive; the message says what was read, in which
  // encoding, and what was left out or given by its rows.
  async importCsv() {
    const input = this.$("results-import");
    const files = [...input.files];
    input.value = "";
    if (files.length === 0) return;
    const lists = [this.classRuns];
    const problems = [];
    const read = [];
    let skipped = 0;
    let contradicted = 0;
    this.note("Wczytywanie: " + R.count(files.length, FILES) + "…");
    for (const file of files) {
      try {
        const result = await ClassImport.readClassFile(file, this.programs);
        lists.push(result.runs);
        skipped += result.skipped;
        contradicted += result.contradicted;
        read.push(file.name + " " + ClassImport.ENCODING_NAMES[result.encoding]);
      } catch (e) {
        problems.push(file.name + ": " + e.message);
      }
    }
    this.classRuns = R.mergeRuns(lists);
    const pupils = new Set(this.classRuns.map((run) => run.pupil)).size;
    const shared = R.sharedIds(this.classRuns);
    this.note("Wczytano " + R.count(read.length, FILES) + "; w widoku klasy: " +
              R.count(this.classRuns.length, RUNS) + ", uczniów: " + pupils + "." +
              (read.length ? " Kodowanie: " + read.join(", ") + "." : "") +
              (skipped ? " Pominięto błędne wiersze: " + skipped + "." : "") +
              (contradicted ? " Ćwiczenia, których sumy nie zgadzały się z pytaniami (pokazane według pytań): " +
                              contradicted + "." : "") +
              (shared ? " Ten sam identyfikator pod różnymi imionami (osobne ćwiczenia): " + shared + "." : "") +
              (problems.length ? " Pominięto: " + problems.join("; ") + "." : ""));
    this.render();
  }

  askClear() {
    const count = this.allRuns().length;
    this.$("confirm-text").textContent = this.source === "class"
      ? "Zamknąć wczytane pliki klasy (" + R.count(count, RUNS) + ")? Pliki na dysku zostaną, jak są."
      : "Usunąć wszystkie wyniki zapisane na tym urządzeniu (" + R.count(count, RUNS) +
        ")? Tego nie da się cofnąć; najpierw możesz je pobrać jako plik CSV.";
    this.$("confirm-clear").textContent = this.source === "class" ? "Zamknij pliki" : "Usuń wyniki";
    this.$("results-confirm").returnValue = "";
    this.$("results-confirm").showModal();
  }

  clear() {
    if (this.source === "class") {
      this.classRuns = [];
      this.note("Zamknięto pliki klasy.");
      this.render();
    } else {
      // The view empties at once; the note comes once the database has
      // cleared.
      const clearing = this.store.clear();
      this.render();
      clearing.then((failure) => {
        this.note(failure ? "Nie udało się usunąć wyników: " + failure : "Wyniki usunięto.");
      });
    }
    this.$("source-device").focus();
  }
}

export { PointerPlace, ResultsView };
