// How the page starts: the menu and its styles come first and are painted
// before the rest of the file has arrived; the drills' WebAssembly stands
// after them in a data block of its own, outside every script's text,
// compressed, and is unpacked and compiled there once for all the runs; a program started from the
// page's address has written its first lines by the page's first frame,
// without the page's script laying the page out or reading the grade bands
// on the way; and a module that cannot be made ends the run with a message
// instead of leaving it waiting, as does code that cannot be unpacked.

import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { after, before, describe, it } from "node:test";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { pathToFileURL } from "node:url";
import { deflateRawSync, inflateRawSync } from "node:zlib";

import { PAGE, openBrowser, typeLine, waitInput, waitScreen, waitStatus } from "./page.mjs";

const BANNER = /--== Iloczynek - wersja 10\.0 ==--/;
// The data block of the drills' code: base64 text.
const DRILLS_CODE = /<script type="application\/octet-stream" id="drills-code">([A-Za-z0-9+/=]+)<\/script>/;

// Installed before the page's own scripts: counts the compilations and the
// instances of WebAssembly, and keeps the log's text at the first frame.
function watchStart() {
  const seen = { compiled: 0, instances: 0, firstFrame: null };
  globalThis.__start = seen;
  const count = (key) => ({
    construct(target, args, newTarget) {
      seen[key] += 1;
      return Reflect.construct(target, args, newTarget);
    },
  });
  WebAssembly.Module = new Proxy(WebAssembly.Module, count("compiled"));
  WebAssembly.Instance = new Proxy(WebAssembly.Instance, count("instances"));
  const compile = WebAssembly.compile;
  WebAssembly.compile = function (...args) {
    seen.compiled += 1;
    return compile.apply(this, args);
  };
  requestAnimationFrame(() => {
    seen.firstFrame = document.getElementById("log")?.textContent ?? "";
  });
}

// Installed before the page's own scripts: notes what the page asks of
// the layout and of the module before its first frame (the calls that lay
// the page out or move the focus, and the module's grade calls), and the
// grade calls after it. gradeExport: the name the module exports its
// grade function under.
function watchFirstFrame(gradeExport) {
  const seen = { framed: false, early: [], grades: 0, earlyGrades: 0 };
  globalThis.__first = seen;
  requestAnimationFrame(() => { seen.framed = true; });
  const note = (proto, name) => {
    const original = proto[name];
    proto[name] = function (...args) {
      if (!seen.framed) seen.early.push(name);
      return original.apply(this, args);
    };
  };
  note(Element.prototype, "getBoundingClientRect");
  note(Element.prototype, "scrollIntoView");
  note(HTMLElement.prototype, "focus");
  note(globalThis, "scrollBy");
  WebAssembly.Instance = new Proxy(WebAssembly.Instance, {
    construct(target, args, newTarget) {
      const instance = Reflect.construct(target, args, newTarget);
      const exports = { ...instance.exports };
      const grade = exports[gradeExport];
      exports[gradeExport] = (...a) => {
        seen.grades += 1;
        if (!seen.framed) seen.earlyGrades += 1;
        return grade(...a);
      };
      return new Proxy(instance, {
        get: (object, key) => (key === "exports" ? exports : Reflect.get(object, key)),
      });
    },
  });
}

// The name of the module's export behind ilo_grade: the glue code beside
// the page (built with it, and not minified) maps the function's C name to
// it (emscripten shortens the exports' names).
function gradeExport() {
  const glue = readFileSync(join(dirname(PAGE), "iloczynek.js"), "utf8");
  const mapped = /Module\["_ilo_grade"\]=Module\["asm"\]\["(\w+)"\]/.exec(glue);
  return mapped ? mapped[1] : "ilo_grade";
}

// Every instance the page asks for is refused.
function refuseInstances() {
  WebAssembly.Instance = function () {
    throw new WebAssembly.LinkError("odmowa");
  };
}

describe("the page's start", () => {
  let browser;
  before(async () => { browser = await openBrowser(); });
  after(() => browser?.close());

  async function open(initScript, arg) {
    const page = await browser.context.newPage();
    await page.addInitScript(initScript, arg);
    await page.goto(pathToFileURL(PAGE).href + "#ilo_10");
    return page;
  }

  it("has the menu and its styles first, the WebAssembly after them in a data block out of " +
     "every script's text, then the page's script", () => {
    const html = readFileSync(PAGE, "utf8");
    const block = DRILLS_CODE.exec(html);
    assert.ok(block, "no data block holds the module's code");
    const at = (text) => html.indexOf(text);
    assert.ok(at("</style>") < at('<nav id="menu"') && at('id="run-practice"') < at("</main>") &&
              at("</main>") < block.index && block.index < at('<script id="page-script">'),
              "the page's parts are not in the order: styles, menu, the module's code, scripts");
    const scripts = [...html.matchAll(/<script(?: id="[\w-]+")?>([\s\S]*?)<\/script>/g)]
      .map((match) => match[1]);
    assert.ok(scripts.length >= 2, "the page's scripts were not found");
    for (const text of scripts) {
      assert.doesNotMatch(text, /base64,[A-Za-z0-9+/]{64}/, "a script's text holds base64 data");
    }
  });

  it("holds the module's WebAssembly compressed: raw DEFLATE that unpacks to the very bytes " +
     "the build made", () => {
    const packed = Buffer.from(DRILLS_CODE.exec(readFileSync(PAGE, "utf8"))[1], "base64");
    // The build's module as emscripten wrote it, the WebAssembly inside.
    const glue = readFileSync(join(dirname(PAGE), "iloczynek.js"), "utf8");
    const wasm = Buffer.from(
      /"data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)"/.exec(glue)[1], "base64");
    assert.ok(WebAssembly.validate(wasm), "the build's module is not valid WebAssembly");
    const unpacked = inflateRawSync(packed);
    assert.ok(unpacked.equals(wasm), `unpacked: ${unpacked.length} bytes, the build's module: ` +
              `${wasm.length} bytes, not the same`);
    assert.ok(packed.length < 0.5 * wasm.length,
              `${packed.length} bytes packed of ${wasm.length}: not compressed`);
  });

  it("is written in ASCII alone, its Polish words as character references", async () => {
    const bytes = readFileSync(PAGE);
    const beyond = bytes.findIndex((byte) => byte > 0x7f);
    assert.equal(beyond, -1, `a byte beyond ASCII at ${beyond}`);
    const page = await browser.context.newPage();
    await page.goto(pathToFileURL(PAGE).href);
    assert.equal(await page.title(), "Iloczynek – tabliczka mnożenia");
    assert.equal(await page.textContent("#menu-title"), "Wybierz ćwiczenie");
    assert.equal(await page.textContent("#run-practice"), "Trening — wybrane tabliczki, najpierw trudne");
    await page.close();
  });

  it("has the banner on its first frame and compiles the module once for every run", async () => {
    const page = await open(watchStart);
    await page.waitForFunction(() => globalThis.__start.firstFrame !== null, null,
                               { polling: 20 });
    assert.match(await page.evaluate(() => globalThis.__start.firstFrame), BANNER);
    // Stopped at the level question and started again: the next run's
    // instance comes from the same compiled code.
    await page.click("#stop");
    await waitStatus(page, /przerwane/);
    await page.click("#again");
    await waitStatus(page, /^Trwa/);
    await waitScreen(page, BANNER);
    const seen = await page.evaluate(() => globalThis.__start);
    assert.equal(seen.compiled, 1);
    assert.ok(seen.instances >= 2, `instances: ${seen.instances}`);
    await page.close();
  });

  it("lays nothing out and reads no grades before its first frame; the field then has the focus",
     async () => {
    const page = await open(watchFirstFrame, gradeExport());
    await waitInput(page);
    await waitScreen(page, BANNER);
    const seen = await page.evaluate(() => globalThis.__first);
    assert.ok(seen.framed);
    assert.deepEqual(seen.early, []);
    assert.equal(seen.earlyGrades, 0);
    await page.close();
  });

  it("gives the results' chart its grade bands during the first run, and the run goes on",
     async () => {
    const page = await open(watchFirstFrame, gradeExport());
    await waitInput(page);
    await page.evaluate(() => globalThis.iloczynek.results.add({
      id: "w0", pupil: "Ala", time: Date.UTC(2026, 0, 1), program: "ilo_10", version: "10.0",
      range: 11, asked: 1, right: 1, wrong: 0, percent: 100, grade: "Bardzo dobry (5.0)",
      interrupted: false, questions: [[7, 8, 1, 1, 3000]],
    }));
    await page.click("#show-results");
    await page.waitForSelector("#results-chart .band-label");
    assert.deepEqual(
      await page.$$eval("#results-chart .band-label", (labels) => labels.map((l) => l.textContent)),
      ["Jedynka (1.0)", "Mierny (2.0)", "Dostateczny (3.0)", "Dobry (4.0)", "Bardzo dobry (5.0)"]);
    assert.equal(await page.evaluate(() => globalThis.__first.grades), 101);
    // The run, at its level question all along, takes its answer.
    await page.click("#answer");
    await typeLine(page, "1");
    await waitScreen(page, /1\) \d+ x \d+ =$/);
    await page.close();
  });

  // The page served by a server that holds back everything after the
  // menu for a while, as a slow network does: the menu is painted before
  // the rest arrives; a link that starts a program waits for the rest,
  // and its first frame shows the banner.
  it("paints the menu before the module and the scripts arrive; a link that starts a " +
     "program paints once its first lines are there", async () => {
    const html = readFileSync(PAGE);
    const cut = html.indexOf('<script type="application/octet-stream" id="drills-code"');
    const HOLD = 600;
    const server = createServer((request, response) => {
      response.writeHead(200, { "Content-Type": "text/html" });
      response.write(html.subarray(0, cut));
      setTimeout(() => response.end(html.subarray(cut)), HOLD);
    });
    await new Promise((done) => server.listen(0, "127.0.0.1", done));
    try {
      const address = `http://127.0.0.1:${server.address().port}/iloczynek.html`;
      const paint = async (hash) => {
        const page = await browser.context.newPage();
        await page.addInitScript(watchStart);
        await page.goto(address + hash, { waitUntil: "commit" });
        await page.waitForFunction(() => globalThis.iloczynek, null, { timeout: 20_000 });
        await page.waitForFunction(() => globalThis.__start.firstFrame !== null &&
          performance.getEntriesByName("first-contentful-paint").length > 0, null, { polling: 20 });
        const seen = await page.evaluate(() => ({
          paint: performance.getEntriesByName("first-contentful-paint")[0]?.startTime,
          scripts: performance.getEntriesByType("navigation")[0].responseEnd,
          frame: globalThis.__start.firstFrame,
        }));
        await page.close();
        return seen;
      };
      const menu = await paint("");
      assert.ok(menu.paint < menu.scripts, `painted at ${menu.paint} ms, the rest came at ` +
                `${menu.scripts} ms`);
      const program = await paint("#ilo_10");
      assert.ok(program.paint >= program.scripts, `painted at ${program.paint} ms, the rest ` +
                `came at ${program.scripts} ms`);
      assert.match(program.frame, BANNER);
    } finally {
      server.close();
    }
  });

  it("ends the run with a message when the module's instance is refused", async () => {
    const page = await open(refuseInstances);
    const status = await waitStatus(page, /zakończyło się błędem/, 10_000);
    assert.match(status, /odmowa/);
    await page.close();
  });

  // The page with other text in its data block: the drill's code cannot be
  // unpacked, or unpacks to bytes that are not WebAssembly.
  for (const [what, packed] of [
    ["a stream that is not DEFLATE", Buffer.from([0xff, 0xff, 0xff, 0xff, 0xff, 0xff])],
    ["a stream that unpacks to bytes that are not WebAssembly",
     deflateRawSync(Buffer.from("to nie jest kod"))],
  ]) {
    it(`ends the run with a message when the data block holds ${what}`, async () => {
      const dir = mkdtempSync(join(tmpdir(), "ilo-startup-"));
      try {
        const html = readFileSync(PAGE, "utf8");
        assert.match(html, DRILLS_CODE);
        const file = join(dir, "iloczynek.html");
        writeFileSync(file, html.replace(DRILLS_CODE, (block, text) =>
          block.replace(text, packed.toString("base64"))));
        const page = await browser.context.newPage();
        await page.goto(pathToFileURL(file).href + "#ilo_10");
        await waitStatus(page, /zakończyło się błędem/, 10_000);
        assert.doesNotMatch(await page.textContent("#log"), BANNER);
        await page.close();
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    });
  }
});
