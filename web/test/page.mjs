// Opens the built page in Debian's Chromium, headless, with a fresh profile,
// and reads the run's log from the DOM.

import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const require = createRequire(import.meta.url);
const { chromium } = require("playwright-core");
const esbuild = require("esbuild");

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
export const PAGE = process.env.ILO_WEB_PAGE || join(root, "build", "web", "iloczynek.html");
export const CHROMIUM = process.env.ILO_CHROMIUM || "/usr/bin/chromium";

// The page's own modules as one script that puts each in a global of the
// name given ({ IloczynekPractice: "practice.js" }), for a test to load into
// a page of its own or to evaluate beside the built page's script, which
// keeps its modules to itself.
export function sourceModules(globals) {
  const contents = Object.entries(globals).map(([name, file], i) =>
    `import * as m${i} from "./${file}";\nglobalThis.${name} = m${i};`).join("\n");
  return esbuild.buildSync({
    stdin: { contents, resolveDir: join(root, "web", "src") },
    bundle: true, format: "iife", write: false,
  }).outputFiles[0].text;
}

// Chromium as root in a container: no sandbox, no GPU, and nothing that
// reaches the network by itself.
const FLAGS = ["--no-sandbox", "--disable-gpu", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--no-first-run",
               "--disable-default-apps"];

// A phone held upright and tapped: the options openBrowser takes for one.
export const PHONE = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true,
                       deviceScaleFactor: 2 };

export async function openBrowser(options = {}) {
  for (const [what, path] of [["the page", PAGE], ["chromium", CHROMIUM]]) {
    if (!existsSync(path)) throw new Error(`${what} is missing: ${path}`);
  }
  const profile = mkdtempSync(join(tmpdir(), "ilo-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: FLAGS,
    acceptDownloads: true,
    viewport: { width: 1280, height: 1000 },
    ...options,
  });
  const close = async () => {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { context, close };
}

// Opens the page in a new tab; every request and every console error or
// page error is kept for the test to look at.
export async function openPage(context, hash = "") {
  const page = await context.newPage();
  const seen = { requests: [], errors: [] };
  page.on("request", (request) => seen.requests.push(request.url()));
  page.on("console", (message) => {
    if (message.type() === "error") seen.errors.push(message.text());
  });
  page.on("pageerror", (error) => seen.errors.push(String(error)));
  const url = pathToFileURL(PAGE).href + hash;
  await page.goto(url);
  return { page, seen, url };
}

// The log's text as a screen reader reads it, without the input that stands
// at a prompt, trailing blanks cut (a prompt "1) 4 x 7 = " reads "1) 4 x 7 =").
export async function screen(page) {
  return page.evaluate(() =>
    [...document.getElementById("log").childNodes]
      .filter((node) => node.nodeType === Node.TEXT_NODE)
      .map((node) => node.data).join("")
      .split("\n").map((line) => line.replace(/ +$/, "")).join("\n")
      .replace(/\n+$/, ""));
}

// Waits until the screen matches; gives the match.
export async function waitScreen(page, pattern, timeout = 20_000) {
  const deadline = Date.now() + timeout;
  let text = "";
  while (Date.now() < deadline) {
    text = await screen(page);
    const match = text.match(pattern);
    if (match) return match;
    await page.waitForTimeout(50);
  }
  throw new Error(`the screen never matched ${pattern}; it shows:\n${text}`);
}

export async function waitStatus(page, pattern, timeout = 20_000) {
  await page.waitForFunction(
    ([source, flags]) => new RegExp(source, flags).test(
      document.getElementById("status").textContent),
    [pattern.source, pattern.flags], { timeout, polling: 50 });
  return page.textContent("#status");
}

// Waits until the program waits for an entry and its input has the focus:
// the field stays (read-only) while the program types, and takes a line
// again at the prompt.
export async function waitInput(page, timeout = 20_000) {
  await page.waitForFunction(() => document.activeElement?.id === "answer" &&
                                   !document.activeElement.readOnly,
                             null, { timeout, polling: 20 });
}

// Types a line into the prompt's input as a pupil would, with Enter.
export async function typeLine(page, line) {
  await waitInput(page);
  await page.keyboard.type(line);
  await page.keyboard.press("Enter");
}

// The closing pause: its button has the focus.
export async function waitPause(page, timeout = 20_000) {
  await page.waitForFunction(() => document.activeElement?.classList.contains("next"),
                             null, { timeout, polling: 20 });
}

// axe-core's findings on the page as it stands (rules of WCAG 2.x A and AA
// and the best practices).
const AXE = require.resolve("axe-core/axe.min.js");
export async function axeViolations(page) {
  if (!(await page.evaluate(() => Boolean(globalThis.axe)))) {
    await page.evaluate(readFileSync(AXE, "utf8"));
  }
  return page.evaluate(async () => {
    const result = await globalThis.axe.run(document, {
      runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa",
                                       "wcag22aa", "best-practice"] },
    });
    return result.violations.map((v) => ({
      id: v.id, help: v.help, nodes: v.nodes.map((n) => n.target.join(" ")),
    }));
  });
}

// Presses Tab until the focused element matches `selector` (at once when it
// already does); fails after 60 presses.
export async function tabTo(page, selector) {
  for (let i = 0; i < 60; ++i) {
    if (await page.evaluate((s) => document.activeElement?.matches(s), selector)) return;
    await page.keyboard.press("Tab");
  }
  throw new Error(`Tab never reached ${selector}`);
}

// Opens Wyniki unless it is open, and waits for its runs' table.
export async function openResults(page) {
  if (await page.isHidden("#results")) await page.click("#show-results");
  await page.waitForSelector("#results-runs");
}

// The runs the page's store holds once it has read the database.
export async function storedRuns(page) {
  return page.evaluate(async () => {
    await globalThis.iloczynek.results.load();
    return globalThis.iloczynek.results.runs();
  });
}
