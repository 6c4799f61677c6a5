// A teacher's set in the page's address: the fragment that a link to the
// page carries ("#zestaw?t=7.8&n=20&h=1", or "#zestaw?s=czas" for a
// check), read back into the set it names, with the set's short name for
// the pupil and the results. Only the fragment holds the set, so the link
// works with any copy of the page (a file, a school's server) and the
// browser sends it nowhere. Nothing here touches the page.

import * as Check from "./check.js";
import * as Practice from "./practice.js";

const PREFIX = "#zestaw";
// The tables and set sizes a practice set is made of.
const { TABLES, SET_SIZES } = Practice;
// The forms of a question, as the practice set names them, and as a set's
// name gives them.
const FORMS = { product: "mnożenie", quotient: "dzielenie", factor: "brakujący czynnik" };

// Each of the set's fields in the fragment: its key, how it is written
// and how it is read (read throws a Polish reason for a value it cannot
// take); a field with a default may be left out.
const FIELDS = [
  {
    // A check (check.js's full one), against the clock or not; it has
    // its own questions, so no field but the bar goes with it.
    name: "check", key: "s", absent: null,
    write: (check) => (check.timed ? "czas" : "bez"),
    read(text) {
      if (text !== "czas" && text !== "bez") {
        throw new Error("sprawdzian „" + text + "” — do wyboru czas albo bez");
      }
      return { questions: Check.SIZES[0], timed: text === "czas" };
    },
  },
  {
    name: "tables", key: "t",
    write: (tables) => [...tables].sort((a, b) => a - b).join("."),
    read(text) {
      const tables = text.split(".").map((part) => (/^(10|[1-9])$/.test(part) ? Number(part) : NaN));
      if (tables.some((table) => !TABLES.includes(table))) {
        throw new Error("tabliczki „" + text + "” — do wyboru 1 do 10");
      }
      if (new Set(tables).size !== tables.length) throw new Error("tabliczka podana dwa razy");
      return tables.sort((a, b) => a - b);
    },
  },
  {
    name: "questions", key: "n",
    write: String,
    read(text) {
      const questions = /^[1-9][0-9]?$/.test(text) ? Number(text) : NaN;
      if (!SET_SIZES.includes(questions)) {
        throw new Error("liczba pytań „" + text + "” — do wyboru 10, 20 albo 30");
      }
      return questions;
    },
  },
  {
    name: "forms", key: "f", absent: ["product"],
    write: (forms) => Object.keys(FORMS).filter((form) => forms.includes(form)).join("."),
    read(text) {
      const forms = text.split(".");
      if (forms.some((form) => !(form in FORMS))) {
        throw new Error("rodzaj pytań „" + text + "”");
      }
      if (new Set(forms).size !== forms.length) throw new Error("rodzaj pytań podany dwa razy");
      return Object.keys(FORMS).filter((form) => forms.includes(form));
    },
  },
  {
    name: "upTo", key: "u", absent: null,
    write: String,
    read(text) {
      if (text !== "50") throw new Error("zakres „do " + text + "” — do wyboru do 50");
      return 50;
    },
  },
  {
    // The diploma's bar: right first answers of the set's questions.
    name: "bar", key: "d", absent: null,
    write: String,
    read(text) {
      if (!/^[1-9][0-9]?$/.test(text)) throw new Error("próg dyplomu „" + text + "”");
      return Number(text);
    },
  },
  {
    name: "hardFirst", key: "h", absent: true,
    write: (hardFirst) => (hardFirst ? "1" : "0"),
    read(text) {
      if (text !== "0" && text !== "1") throw new Error("„najpierw trudne” to 0 albo 1, nie „" + text + "”");
      return text === "1";
    },
  },
];

// The fields of a check's set (its check and the bar) or of any other
// (every field but the check).
const WITH_CHECK = ["check", "bar"];
const fieldsOf = (check) =>
  FIELDS.filter((f) => (check ? WITH_CHECK.includes(f.name) : f.name !== "check"));

// The fragment of a set ({ tables, questions, hardFirst, forms, upTo,
// bar: the right first answers a diploma needs, or null for the page's
// own bar }, or a check's: { check: { questions, timed }, bar }), "#"
// included; a field at its default (the product alone, no range, no bar)
// is left out.
function encodeSet(set) {
  return PREFIX + "?" + fieldsOf(Boolean(set.check)).filter((field) => {
    const value = set[field.name];
    return value !== undefined && value !== null &&
           !(field.name === "forms" && value.join() === "product");
  }).map((field) => field.key + "=" + field.write(set[field.name])).join("&");
}

// The link to the page with the set: the page's address (a file's or a
// server's) without its own fragment, then the set's.
function setLink(pageAddress, set) {
  return String(pageAddress).split("#")[0] + encodeSet(set);
}

// What a fragment says: { kind: "none" } when it names no set (the page
// opens as usual), { kind: "set", set, name } for one it can give, or
// { kind: "bad", message } for a set it cannot read, with the Polish
// sentence that says so.
function decodeFragment(hash) {
  const text = String(hash || "");
  if (text !== PREFIX && !text.startsWith(PREFIX + "?")) return { kind: "none" };
  const bad = (reason) => ({
    kind: "bad",
    message: "Nie można otworzyć zestawu od nauczyciela z tego linku (" + reason +
      "). Strona otwiera się jak zwykle; poproś nauczyciela o nowy link.",
  });
  const values = new Map();
  const query = text.slice(PREFIX.length + 1);
  if (query === "") return bad("link nie podaje zestawu");
  for (const part of query.split("&")) {
    const at = part.indexOf("=");
    if (at <= 0) return bad("uszkodzony fragment „" + clip(part) + "”");
    const key = part.slice(0, at);
    let value;
    try {
      value = decodeURIComponent(part.slice(at + 1));
    } catch (e) {
      return bad("uszkodzony fragment „" + clip(part) + "”");
    }
    const field = FIELDS.find((f) => f.key === key);
    if (!field) return bad("nieznane pole „" + clip(key) + "” — może link jest z nowszej wersji strony");
    if (values.has(field.name)) return bad("pole „" + key + "” podane dwa razy");
    try {
      values.set(field.name, field.read(value));
    } catch (e) {
      return bad(e.message);
    }
  }
  const check = values.has("check");
  const fields = fieldsOf(check);
  const other = FIELDS.find((f) => values.has(f.name) && !fields.includes(f));
  if (other) return bad("pole „" + other.key + "” nie pasuje do sprawdzianu, który ma własne pytania");
  const set = {};
  for (const field of fields) {
    if (values.has(field.name)) set[field.name] = values.get(field.name);
    else if ("absent" in field) set[field.name] = field.absent;
    else return bad("brak pola „" + field.key + "”");
  }
  const questions = check ? set.check.questions : set.questions;
  if (set.bar > questions) return bad("próg dyplomu " + set.bar + " z " + questions + " pytań");
  return { kind: "set", set, name: setName(set) };
}

// A part of the address, cut short for a message.
function clip(text) {
  const chars = [...String(text)];
  return chars.length > 20 ? chars.slice(0, 20).join("") + "…" : chars.join("");
}

// "7 i 8", "2, 3 i 5".
function listed(numbers) {
  if (numbers.length === 1) return String(numbers[0]);
  return numbers.slice(0, -1).join(", ") + " i " + numbers[numbers.length - 1];
}

// The set's short name, as the pupil sees it and the results keep it:
// "tabliczki 7 i 8, 20 pytań"; " do 50" for products up to 50; the forms
// where they are not the product alone ("mnożenie i dzielenie"); ", po
// równo" when the questions are not weighed by the pupil's history. A
// check's as the page names it while it runs: "sprawdzian, 25 pytań, 6 s
// na odpowiedź" or "…, bez limitu czasu".
function setName({ tables, questions, hardFirst, forms = ["product"], upTo = null, check = null }) {
  if (check) {
    return "sprawdzian, " + check.questions + " pytań, " +
      (check.timed ? Check.LIMIT_MS / 1000 + " s na odpowiedź" : "bez limitu czasu");
  }
  const which = tables.length === TABLES.length ? "wszystkie tabliczki"
    : (tables.length === 1 ? "tabliczka " : "tabliczki ") + listed(tables);
  const asked = forms.join() === "product" ? ""
    : ", " + listed(Object.keys(FORMS).filter((form) => forms.includes(form)).map((form) => FORMS[form]));
  return which + (upTo ? " do " + upTo : "") + ", " + questions + " pytań" + asked +
    (hardFirst ? "" : ", po równo");
}

export { encodeSet, setLink, decodeFragment, setName, SET_SIZES, TABLES };
