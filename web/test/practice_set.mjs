// A pupil answering a practice set on a page, and what a 10-question set of
// the 7s with one wrong answer must end with; shared by the tests of the
// set in the page and over a bare module.
import assert from "node:assert/strict";

import { waitScreen } from "./page.mjs";

// The prompt of question n, with its two factors.
export const PROMPT = (n) => new RegExp(`^${n}\\) (\\d+) x (\\d+) =$`, "m");

// Answers the set's questions, the ones in `miss` wrong once; `send` types
// an answer and `atPrompt` (if given) is called at each prompt first. Gives
// the pairs as the prompts showed them.
export async function answerSet(page, questions, send, { miss = new Set(), atPrompt } = {}) {
  const shown = [];
  for (let n = 1; n <= questions; ++n) {
    const [, left, right] = await waitScreen(page, PROMPT(n));
    if (atPrompt) await atPrompt();
    shown.push([Number(left), Number(right)]);
    const product = Number(left) * Number(right);
    await send(String(miss.has(n) ? product + 1 : product));
  }
  return shown;
}

// A set of 10 from the 7s whose fourth answer was wrong: every question
// has a 7, the fifth asks the fourth's pair again, and the summary counts
// 10 questions, 9 right, with no eleventh prompt.
export function assertSevensWithOneMiss(text, shown) {
  assert.match(text, /^--== Iloczynek - trening ==--$/m);
  assert.match(text, /^Ilosc zadanych pytan: 10$/m);
  assert.match(text, /^ {2}Odpowiedzi poprawnych : 9 \(90%\)$/m);
  assert.ok(!PROMPT(11).test(text), text);
  for (const [left, right] of shown) assert.ok(left === 7 || right === 7, `${left} x ${right}`);
  assert.deepEqual(shown[4], shown[3]);
}
