// A pupil answering a practice set on a page, and what a 10-question set of
// the 7s with one wrong answer must end with; shared by the tests of the
// set in the page and over a bare module.
import assert from "node:assert/strict";

import { waitScreen } from "./page.mjs";

// The prompt of question n, with its two factors.
export const PROMPT = (n) => new RegExp(`^${n}\\) (\\d+) x (\\d+) =$`, "m");

// The prompt of practice question n in any form: what stands between "n) "
// and the last " =".
const ANY_PROMPT = (n) => new RegExp(`^${n}\\) (.+) =$`, "m");

// A practice prompt's question: its pair, its form and the answer it wants.
export function readQuestion(text) {
  let m = /^(\d+) x (\d+)$/.exec(text);
  if (m) return { pair: [Number(m[1]), Number(m[2])], form: "product", answer: m[1] * m[2] };
  m = /^(\d+) : (\d+)$/.exec(text);
  if (m) {
    const quotient = Number(m[1]) / Number(m[2]);
    return { pair: [quotient, Number(m[2])], form: "quotient", answer: quotient };
  }
  m = /^(\d+) x \? = (\d+), \?$/.exec(text);
  if (m) {
    const factor = Number(m[2]) / Number(m[1]);
    return { pair: [Number(m[1]), factor], form: "factor", answer: factor };
  }
  throw new Error("no practice question: " + JSON.stringify(text));
}

const PROGRESS = "#practice-progress .practice-progress-text";

// Answers the set's questions to its end: the first asks numbered in
// `miss` wrong once, the repeats right; `send` types an answer and
// `atPrompt` (if given) is called at each prompt first. The progress line
// tells a repeat from a first ask. Gives the first asks' pairs as the
// prompts showed them (shown), their forms, the repeats ({ after: the
// first asks before it, pair }) and the progress line at each prompt.
export async function answerSet(page, questions, send, { miss = new Set(), atPrompt } = {}) {
  const shown = [];
  const forms = [];
  const repeats = [];
  const progress = [];
  for (let n = 1; n <= questions + miss.size; ++n) {
    const [, text] = await waitScreen(page, ANY_PROMPT(n));
    if (atPrompt) await atPrompt();
    const line = await page.textContent(PROGRESS);
    progress.push(line);
    const { pair, form, answer } = readQuestion(text);
    const repeat = / — powtórka$/.test(line);
    if (repeat) repeats.push({ after: shown.length, pair });
    else {
      shown.push(pair);
      forms.push(form);
    }
    await send(String(!repeat && miss.has(shown.length) ? answer + 1 : answer));
  }
  return { shown, forms, repeats, progress };
}

// A set of 10 from the 7s whose fourth first ask was wrong: every question
// has a 7, the fourth's pair comes back once after one or two others,
// marked as a repeat, the progress counts first asks only, and the summary
// gives 9 of 10 at the first try and no grade, with no twelfth prompt.
export function assertSevensWithOneMiss(text, { shown, repeats, progress }) {
  assert.match(text, /^--== Iloczynek - trening ==--$/m);
  assert.match(text, /^Za pierwszym razem: 9 z 10$/m);
  assert.match(text, /^Od teraz umiem: /m);
  assert.match(text, /^Do powtorki jutro: \d+$/m);
  assert.match(text, /^Najlepszy wynik w tym wyborze: \d+ z 10$/m);
  assert.doesNotMatch(text, /ocena|Ilosc zadanych/);
  assert.ok(/^11\) /m.test(text) && !/^12\) /m.test(text), text);
  assert.equal(shown.length, 10);
  for (const [left, right] of [...shown, ...repeats.map((r) => r.pair)]) {
    assert.ok(left === 7 || right === 7, `${left} x ${right}`);
  }
  assert.equal(repeats.length, 1);
  assert.deepEqual(repeats[0].pair, shown[3]);
  assert.ok(repeats[0].after === 5 || repeats[0].after === 6, String(repeats[0].after));
  const expected = Array.from({ length: 10 }, (_, i) => `Pytanie ${i + 1} z 10`);
  expected.splice(repeats[0].after, 0, `Pytanie ${repeats[0].after} z 10 — powtórka`);
  assert.deepEqual(progress, expected);
}
