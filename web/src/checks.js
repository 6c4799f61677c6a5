// What the page believes of a number, a name or a record that comes from a
// file or from the browser's storage: every count is a decimal integer
// within the range of what it counts, a run's totals are those of its
// question rows, a pupil's name is compared in one canonical form, and a
// file's name for a download carries no invisible or control characters.
// Nothing here touches the page; the callers skip (and count) what fails.

import { BASIC_RANGE, FORM_NAMES, WIDE_RANGE } from "./results.js";

// The ranges of what a record counts.
const LIMITS = {
  tries: [1, 100], // answers to one question
  count: [0, 100000], // questions, right and wrong answers of a run
  percent: [0, 100],
  ms: [0, 3600000], // the time of one question: at most an hour
  question: [1, 100000], // a question's number in its run
};
const RANGES = [BASIC_RANGE, WIDE_RANGE];
const FORMS = FORM_NAMES.length;
const FIRST_YEAR = 2000;

// A decimal integer, digits only (no sign, blank, exponent or other
// base), within [min, max]; null otherwise.
function strictInt(text, [min, max]) {
  if (typeof text !== "string" || !/^[0-9]{1,9}$/.test(text)) return null;
  const value = Number(text);
  return value >= min && value <= max ? value : null;
}

// The same check for a number already read (from the storage).
function inRange(value, [min, max]) {
  return Number.isInteger(value) && value >= min && value <= max;
}

// Seconds with a decimal comma ("1,5") as the CSV writes them, as whole
// milliseconds within LIMITS.ms; null otherwise.
function strictSeconds(text) {
  const match = /^([0-9]{1,7})(?:,([0-9]{1,3}))?$/.exec(typeof text === "string" ? text : "");
  if (!match) return null;
  const ms = Number(match[1]) * 1000 + Number((match[2] || "").padEnd(3, "0"));
  return inRange(ms, LIMITS.ms) ? ms : null;
}

// The times a record may have: from the first day of FIRST_YEAR to the
// last of next year, on the device's clock.
function timeRange(now = Date.now()) {
  const next = new Date(now).getFullYear() + 1;
  return [new Date(FIRST_YEAR, 0, 1).getTime(), new Date(next + 1, 0, 1).getTime() - 1];
}

function validTime(time, now = Date.now()) {
  const [from, to] = timeRange(now);
  return Number.isInteger(time) && time >= from && time <= to;
}

// "2026-12-14" and "09:05:07" as the local time they name (ms since
// 1970), or null for anything that is not a real day and time in range
// (no 0000-00-00, no month 13, no two-digit year).
function strictDateTime(date, clock, now = Date.now()) {
  const d = /^([0-9]{4})-([0-9]{2})-([0-9]{2})$/.exec(typeof date === "string" ? date : "");
  const c = /^([0-9]{2}):([0-9]{2}):([0-9]{2})$/.exec(typeof clock === "string" ? clock : "");
  if (!d || !c) return null;
  const [year, month, day, hour, minute, second] = [d[1], d[2], d[3], c[1], c[2], c[3]].map(Number);
  const at = new Date(year, month - 1, day, hour, minute, second);
  if (at.getFullYear() !== year || at.getMonth() !== month - 1 || at.getDate() !== day ||
      at.getHours() !== hour || at.getMinutes() !== minute || at.getSeconds() !== second) {
    return null;
  }
  const time = at.getTime();
  return validTime(time, now) ? time : null;
}

// A question row [left, right, tries, solved, ms] that fits a run of
// factors 0..range-1; a practice question of another form than the
// product has its form's code after them (results.js's FORM_NAMES).
function validQuestion(question, range) {
  return Array.isArray(question) &&
    (question.length === 5 || (question.length === 6 && inRange(question[5], [1, FORMS - 1]))) &&
    inRange(question[0], [0, range - 1]) && inRange(question[1], [0, range - 1]) &&
    inRange(question[2], LIMITS.tries) && (question[3] === 0 || question[3] === 1) &&
    inRange(question[4], LIMITS.ms);
}

// A run's totals as its questions give them, counted as the programs
// count: every try is an answer, the last try of a question is right iff
// it is solved, and the percentage is rounded down.
function totalsOf(questions) {
  let asked = 0;
  let right = 0;
  for (const question of questions) {
    asked += question[2];
    right += question[3];
  }
  return { asked, right, wrong: asked - right,
           percent: asked > 0 ? Math.floor((100 * right) / asked) : 0 };
}

// Whether a run's stated totals can be those of its questions: every
// try an answer, each solved question's last try right, and in a set
// that asks a fact again later (Trening) an earlier try may have been
// right too; the percentage rounded down.
function totalsAgree(run, totals = totalsOf(run.questions)) {
  let repeats = 0;
  for (const question of run.questions) repeats += question[2] - 1;
  const { asked, right, wrong, percent } = run;
  return asked === totals.asked && Number.isInteger(right) && right >= totals.right &&
         right <= totals.right + repeats && wrong === asked - right &&
         percent === (asked > 0 ? Math.floor((100 * right) / asked) : 0);
}

// A stored record as the page may use it, or null when it is damaged:
// every field of the kind and range it should be, and its totals those
// of its questions (a record whose totals disagree is given by its
// questions, its grade left for the view to give).
function checkedRecord(record, now = Date.now()) {
  if (!record || typeof record !== "object" || Array.isArray(record)) return null;
  const { id, pupil, time, program, version, range, grade, interrupted, questions } = record;
  if (typeof id !== "string" || id === "" || id.length > 100) return null;
  if (typeof pupil !== "string" || typeof program !== "string" || typeof version !== "string" ||
      typeof grade !== "string" || pupil.length > 200 || program.length > 50 ||
      version.length > 50 || grade.length > 100) {
    return null;
  }
  if (!validTime(time, now) || !RANGES.includes(range)) return null;
  if (!Array.isArray(questions) || questions.length === 0 ||
      questions.length > LIMITS.count[1] || !questions.every((q) => validQuestion(q, range))) {
    return null;
  }
  const run = {
    id, pupil: normalizeName(pupil), time, program, version, range,
    asked: record.asked, right: record.right, wrong: record.wrong, percent: record.percent,
    grade, interrupted: interrupted === true, questions: questions.map((q) => q.slice()),
  };
  // A practice set's name and its settings' key, where the run has them.
  for (const key of ["set", "choice"]) {
    if (typeof record[key] === "string" && record[key].length <= 200) run[key] = record[key];
  }
  // A Sprawdzian's own: its length, whether it was timed, its score (at
  // most one right a question it asked).
  const check = record.check;
  if (check && typeof check === "object" && Number.isInteger(check.questions) &&
      check.questions >= 1 && check.questions <= LIMITS.count[1] &&
      typeof check.timed === "boolean" && Number.isInteger(check.right) && check.right >= 0 &&
      check.right <= Math.min(check.questions, run.questions.length)) {
    run.check = { questions: check.questions, timed: check.timed, right: check.right };
  }
  const totals = totalsOf(run.questions);
  if (!totalsAgree(run, totals)) Object.assign(run, totals, { grade: "" });
  return run;
}

// --- Files ---------------------------------------------------------------

// "12,5 MB"
const megabytes = (bytes) => (bytes / (1024 * 1024)).toFixed(1).replace(".", ",") + " MB";

// "" when a file of `size` bytes may be read, else why not, in Polish:
// a file over the limit is refused before any of it is read.
function sizeRefusal(size, limit) {
  return size > limit
    ? "plik ma " + megabytes(size) + ", a wczytać można najwyżej " + megabytes(limit) : "";
}

// --- Names ---------------------------------------------------------------

// Characters that show nothing or reorder the text: zero-width spaces
// and joiners, the byte order mark, soft hyphens, bidirectional
// controls, and the other control characters.
const INVISIBLE = /[\u0000-\u001f\u007f-\u009f\u00ad\u061c\u180e\u200b-\u200f\u202a-\u202e\u2060-\u206f\ufeff\ufff9-\ufffb]/g;
// Blanks of every width (the no-break space among them).
const BLANKS = /[\s\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+/g;

// A pupil's name in the form it is compared in: NFC, without invisible
// characters, without blanks around it, one space between its words.
function normalizeName(name) {
  return String(name).normalize("NFC").replace(BLANKS, " ").replace(INVISIBLE, "")
    .replace(BLANKS, " ").trim();
}

// Whether a name mixes Latin letters with Cyrillic or Greek ones, which
// look alike ("Аla" with a Cyrillic А reads as "Ala").
function mixedScripts(name) {
  return /\p{Script=Latin}/u.test(name) && /[\p{Script=Cyrillic}\p{Script=Greek}]/u.test(name);
}

// --- Download names ------------------------------------------------------

const MAX_FILE_NAME = 80;

// Text for a file's name: invisible characters out, and the characters
// a file system or a shell minds (and blanks and dots) as one "-".
function fileNamePart(text) {
  return String(text).normalize("NFC").replace(INVISIBLE, "")
    .replace(/[\p{Cf}\p{Co}\p{Cs}]/gu, "")
    .replace(/[\\/:*?"<>|.\s\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+/g, "-")
    .replace(/-{2,}/g, "-").replace(/^-+|-+$/g, "");
}

// A download's name: head, who (a pupil's name, may be empty) and tail
// joined by "-", then the extension; who is cut (never half a
// character) so that the whole name has at most MAX_FILE_NAME
// characters.
function downloadName(head, who, tail, extension) {
  const fixed = [head, tail].map(fileNamePart).filter(Boolean);
  const room = MAX_FILE_NAME - extension.length - fixed.join("-").length - (fixed.length ? 1 : 0);
  const name = [...fileNamePart(who)].slice(0, Math.max(0, room)).join("").replace(/-+$/, "");
  const parts = name ? [fixed[0], name, ...fixed.slice(1)] : fixed;
  return [...parts.join("-")].slice(0, MAX_FILE_NAME - extension.length).join("") + extension;
}

export {
  LIMITS, RANGES, strictInt, inRange, strictSeconds, strictDateTime, timeRange, validTime,
  validQuestion, totalsOf, totalsAgree, checkedRecord, normalizeName, mixedScripts,
  fileNamePart, downloadName, MAX_FILE_NAME, megabytes, sizeRefusal,
};
