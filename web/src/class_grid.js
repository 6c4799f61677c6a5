// The class by fact: for every pupil the state of each fact of the table
// to 10 ("umiem", "ćwiczy", "błędy", "nie było"), the class's hardest facts
// with how many pupils miss each, and the grid of pupils by facts that the
// class view draws. The states come from the practice set's history of the
// facts (practice.js); nothing here decides what a pupil knows.

import { make } from "./dom.js";
import * as Practice from "./practice.js";

const MAX = Practice.MAX_FACTOR;
const STATES = ["known", "practising", "errors", "none"];
const STATE_TEXT = { known: "umiem", practising: "ćwiczy", errors: "błędy", none: "nie było" };
// The grid's marks, which read in black and white too.
const STATE_MARK = { known: "✓", practising: "~", errors: "✗", none: "–" };
const HARDEST = 20;

// Every fact of the table to 10 once (7 × 8 and 8 × 7 are one), in table
// order: { left, right, key } with left <= right.
const FACTS = [];
for (let left = 0; left <= MAX; ++left) {
  for (let right = left; right <= MAX; ++right) FACTS.push({ left, right, key: left + "x" + right });
}

// A fact's state for a pupil, by the practice set's levels
// (Practice.factStats of the pupil's runs): known ("umiem": right and
// fast on two different days, not missed since), else missed since its
// last step up ("błędy"), else on its way ("ćwiczy"); "none" when never
// asked.
function factState(stats, left, right) {
  const index = Practice.factIndex(left, right);
  if (stats.answers[index] === 0) return "none";
  if (stats.known(index)) return "known";
  return stats.missedSince[index] ? "errors" : "practising";
}

// Each pupil's states, in one pass over the runs: [{ pupil, stats,
// state(key) }], in the order of the names.
function pupilStates(runs, collator = new Intl.Collator("pl")) {
  return Practice.eachPupil(runs, collator).map(({ pupil, runs: own, stats }) => {
    const states = new Map(FACTS.map((f) => [f.key, factState(stats, f.left, f.right)]));
    return { pupil, runs: own, stats, state: (key) => states.get(key) };
  });
}

// The class's hardest facts, hardest first: by the pupils who missed the
// fact at its last answer, then those still practising it, then its
// misses in all; only facts some pupil has not yet got. [{ left, right,
// key, errors, practising, misses }].
function hardestFacts(pupils, count = HARDEST) {
  const facts = FACTS.map((fact) => {
    let errors = 0;
    let practising = 0;
    let misses = 0;
    for (const p of pupils) {
      const state = p.state(fact.key);
      if (state === "errors") errors += 1;
      else if (state === "practising") practising += 1;
      misses += p.stats.fact(fact.left, fact.right).misses;
    }
    return { ...fact, errors, practising, misses };
  }).filter((f) => f.errors > 0 || f.practising > 0);
  facts.sort((a, b) => b.errors - a.errors || b.practising - a.practising ||
                       b.misses - a.misses || a.left - b.left || a.right - b.right);
  return facts.slice(0, count);
}

// The facts of one table (t × 0 to t × 10), each once.
function tableFacts(table) {
  return FACTS.filter((f) => f.left === table || f.right === table);
}

// The rows in an order: by name ("pupil"), or by one fact's state
// (misses first, then practising, never asked, known; then by name).
function sortRows(pupils, by, collator = new Intl.Collator("pl")) {
  const rows = [...pupils];
  if (by === "pupil") return rows.sort((a, b) => collator.compare(a.pupil, b.pupil));
  const rank = { errors: 0, practising: 1, none: 2, known: 3 };
  return rows.sort((a, b) => rank[a.state(by)] - rank[b.state(by)] ||
                             collator.compare(a.pupil, b.pupil));
}

// "7 × 8"
const factText = (fact) => fact.left + " × " + fact.right;

// "7 × 8: błędy u 3 uczniów, ćwiczy 2" ("u 1 ucznia", genitive after
// "u"); "2 × 2: ćwiczy 1" for a fact nobody misses.
function describeHardest(fact) {
  const parts = [];
  if (fact.errors) parts.push("błędy u " + fact.errors + (fact.errors === 1 ? " ucznia" : " uczniów"));
  if (fact.practising) parts.push("ćwiczy " + fact.practising);
  return factText(fact) + ": " + parts.join(", ");
}

// --- The grid in the page ----------------------------------------------------

class ClassGridView {
  // box: the element the grid fills (in the results view); sentence(p):
  // the words shown beside a pupil of pupilStates.
  constructor({ box, sentence }) {
    const doc = box.ownerDocument;
    this.sentence = sentence;
    this.doc = doc;
    this.box = box;
    this.columns = "hardest"; // or a table's number
    this.sortBy = "pupil"; // or a fact's key
    this.pupils = [];
    this.collator = new Intl.Collator("pl");
    const select = this.make("select", { id: "class-grid-columns" },
      this.make("option", { value: "hardest" }, HARDEST + " najtrudniejszych działań klasy"),
      ...Practice.TABLES.map((t) => this.make("option", { value: String(t) }, "tabliczka " + t)));
    select.addEventListener("change", () => {
      this.columns = select.value === "hardest" ? "hardest" : Number(select.value);
      this.sortBy = "pupil";
      this.draw();
    });
    this.select = select;
    this.table = this.make("div", { class: "class-grid-wrap", tabindex: "0",
                                    role: "region", "aria-labelledby": "class-grid-title" });
    this.hardest = this.make("ol", { id: "class-hardest" });
    this.legend = this.make("p", { class: "legend class-legend" },
      ...STATES.flatMap((s) => [this.make("span", { class: "swatch state-" + s }, STATE_MARK[s]),
                                " " + STATE_TEXT[s] + " "]));
    box.append(
      this.make("h3", { id: "class-grid-title" }, "Uczniowie i działania"),
      this.make("p", { class: "class-grid-choice" },
        this.make("label", { for: "class-grid-columns" }, "Kolumny: "), select),
      this.legend, this.table,
      this.make("h3", { id: "class-hardest-title" }, "Najtrudniejsze działania klasy"),
      this.hardest);
    // Each pupil's sentence for a descriptive assessment, copied in one
    // press.
    this.sentences = this.make("ul", { id: "pupil-sentences" });
    this.copied = this.make("p", { id: "pupil-sentence-copied", role: "status" });
    box.append(this.make("h3", { id: "pupil-sentences-title" }, "Ocena opisowa"),
               this.sentences, this.copied);
  }

  make(tag, attributes = {}, ...children) {
    return make(this.doc, tag, attributes, ...children);
  }

  // The runs shown in the results view.
  render(runs) {
    this.pupils = pupilStates(runs, this.collator);
    // One pupil's row says no more than the table's grid above.
    this.box.classList.toggle("no-print", this.pupils.length < 2);
    this.hard = hardestFacts(this.pupils);
    this.draw();
    this.sentences.replaceChildren(...this.pupils.map((p) => {
      const text = this.sentence(p);
      const copy = this.make("button", { type: "button", class: "sentence-copy",
                                         "aria-label": "Kopiuj zdanie: " + (p.pupil || "bez imienia") },
                             "Kopiuj");
      copy.addEventListener("click", async () => {
        try {
          await globalThis.navigator.clipboard.writeText(text);
          this.copied.textContent = "Skopiowano zdanie: " + (p.pupil || "bez imienia") + ".";
        } catch (e) {
          this.copied.textContent = "Nie udało się; skopiuj zdanie ręcznie (Ctrl+C).";
        }
      });
      return this.make("li", {}, this.make("span", { class: "sentence" }, text), " ", copy);
    }));
    this.copied.textContent = "";
  }

  draw() {
    const facts = this.columns === "hardest" ? this.hard : tableFacts(this.columns);
    const rows = sortRows(this.pupils, this.sortBy, this.collator);
    // The caption says what the headers' buttons do.
    const sortButton = (by, text) => {
      const button = this.make("button", { type: "button", class: "class-sort", "data-sort": by },
                               text);
      button.addEventListener("click", () => {
        this.sortBy = by;
        this.draw();
        this.table.querySelector(`button[data-sort="${by}"]`).focus();
      });
      return button;
    };
    const sorted = (by) => (this.sortBy === by ? "ascending" : "none");
    const head = this.make("tr", {},
      this.make("th", { scope: "col", "aria-sort": sorted("pupil") },
        sortButton("pupil", "Uczeń")),
      ...facts.map((f) => this.make("th", { scope: "col", "aria-sort": sorted(f.key) },
        sortButton(f.key, factText(f)))));
    const body = rows.map((p) => this.make("tr", {},
      this.make("th", { scope: "row" }, p.pupil || "(bez imienia)"),
      ...facts.map((f) => {
        const state = p.state(f.key);
        return this.make("td", { class: "state-" + state, title: STATE_TEXT[state] },
          this.make("span", { "aria-hidden": "true" }, STATE_MARK[state]),
          this.make("span", { class: "visually-hidden" }, STATE_TEXT[state]));
      })));
    const table = facts.length === 0
      ? this.make("p", {}, "Nie ma jeszcze działań, które sprawiają klasie kłopot.")
      : this.make("table", { id: "class-grid", class: "class-grid" },
        this.make("caption", { class: "visually-hidden" },
          "Stan działań u uczniów; przycisk w nagłówku układa według imion albo działania."),
        this.make("thead", {}, head), this.make("tbody", {}, ...body));
    this.table.replaceChildren(table);
    const missed = this.hard.filter((f) => f.errors > 0).slice(0, 10);
    this.hardest.replaceChildren(...(missed.length ? missed.map(describeHardest) : ["Nikt nie ma błędów."])
      .map((text) => this.make("li", {}, text)));
  }
}

export { FACTS, STATES, STATE_TEXT, factState, pupilStates, hardestFacts, tableFacts, sortRows,
         describeHardest, ClassGridView };
