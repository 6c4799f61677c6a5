// Bundles the page into one HTML file: the template (src/page.html) with the
// page's stylesheet, its scripts, the sample message files and the drills'
// module (its glue code, and its WebAssembly compressed, as base64, in a data block of
// its own) written into it. The result loads nothing else. Beside it go the web manifest and the service worker that a
// page served over http(s) uses to work offline.
//
//   node tools/assemble.mjs --module iloczynek.js --programs programs.json \
//                           --out DIR/iloczynek.html --zopfli /usr/bin/zopfli \
//                           [--depfile FILE]
//
// programs.json is the table of the programs as the build writes it. The
// depfile names every file the page was made from (the modules page.js
// imports among them), in make's syntax, for the build to know when to
// make the page again.

import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { inflateRawSync } from "node:zlib";

const { values: args } = parseArgs({
  options: {
    module: { type: "string" },
    programs: { type: "string" },
    out: { type: "string" },
    depfile: { type: "string" },
    zopfli: { type: "string" },
  },
});
for (const name of ["module", "programs", "out", "zopfli"]) {
  if (!args[name]) {
    console.error(`brak opcji --${name}`);
    process.exit(2);
  }
}

const here = dirname(fileURLToPath(import.meta.url));
const source = join(here, "..", "src");
const examples = join(here, "..", "..", "examples");
const inputs = new Set();
const read = (path) => {
  inputs.add(resolve(path));
  return readFileSync(path, "utf8");
};

// The scripts go into the page minified by esbuild (web/package.json; the
// web preset's configure step checks that `npm ci` has installed it):
// every byte the browser reads, decodes and parses before the program's
// first lines costs start-up time. Names inside the page's one function
// get short; properties and strings stay as they are, and no syntax is
// rewritten for older browsers.
const esbuild = createRequire(import.meta.url)("esbuild");
function minified(name, text, loader = "js") {
  try {
    return esbuild.transformSync(text, { minify: true, loader, sourcefile: name }).code.trimEnd();
  } catch (e) {
    throw new Error(`${name}: esbuild: ${e.message}`);
  }
}

// Text that would end the script element early, or start a comment in it.
function inlineScript(name, text) {
  if (text.includes("<!--")) throw new Error(`${name}: holds "<!--"`);
  return text.replace(/<\/script/gi, "<\\/script");
}

// The stylesheet minified as well.
function inlineStyle(name, text) {
  if (/<\/style/i.test(text)) throw new Error(`${name}: holds "</style"`);
  return minified(name, text, "css");
}

// The page in ASCII alone: the browser then decodes it on its fast path
// and keeps its text in one byte a character, which is quicker to read,
// tokenize and parse. esbuild already escapes the scripts and the
// stylesheet; the text and attributes around them (the Polish words) get
// character references, which mean the same characters.
function asciiOnly(html) {
  const code = /(<(script|style)\b[^>]*>)([\s\S]*?)(<\/\2>)/gi;
  let out = "";
  let at = 0;
  // A run of blanks after a line's end is the template's indentation: one
  // line end means the same to the layout (the template has no <pre>).
  const refer = (text) => text.replace(/\n\s+/g, "\n")
    .replace(/[^\x00-\x7f]/gu, (c) => `&#${c.codePointAt(0)};`);
  for (const match of html.matchAll(code)) {
    if (/[^\x00-\x7f]/.test(match[3])) {
      throw new Error(`page.html: a <${match[2]}> element holds characters beyond ASCII`);
    }
    out += refer(html.slice(at, match.index)) + match[0];
    at = match.index + match[0].length;
  }
  return out + refer(html.slice(at));
}

// Puts each marker's text in place of the one marker in `text`.
function fill(name, text, parts) {
  for (const [marker, value] of Object.entries(parts)) {
    if (text.split(marker).length !== 2) {
      throw new Error(`${name}: expected one ${marker}`);
    }
    text = text.replace(marker, () => value);
  }
  return text;
}

// The icon: the multiplication sign on the page's blue, drawn inline.
const ICON_SVG =
  "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 64 64'>" +
  "<rect width='64' height='64' rx='12' fill='#1a5fb4'/>" +
  "<path d='M18 18 46 46M46 18 18 46' stroke='#fff' stroke-width='9' " +
  "stroke-linecap='round'/></svg>";
const ICON = "data:image/svg+xml," + encodeURIComponent(ICON_SVG);

// The samples as a script's string literal, with their bytes (ASCII).
function sample(name) {
  const text = read(join(examples, name));
  if (/[^\x00-\x7f]/.test(text)) throw new Error(`${name}: not ASCII`);
  return JSON.stringify(text).slice(1, -1);
}

// The menu's programs: the console programs, then Trening, which opens
// the practice set's form (practice runs through its own export).
const table = JSON.parse(read(args.programs));
const programs = table.filter((program) => program.console);
const practice = table.find((program) => program.name === "practice");
if (!practice) throw new Error(`${args.programs}: no practice program`);
const escapeHtml = (text) => String(text).replace(/[&<>"']/g, (c) => ({
  "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;",
})[c]);
// The menu as the first paint shows it, from the program table: 10.0 and
// Trening first, large; then every edition as one of the program's
// versions, in the table's order (10.0 among them again, last). The page's
// script gives the buttons their actions; the script after the list moves
// Trening first for a pupil who has runs.
const button = (id, text, extra = "") =>
  `<button type="button" id="${escapeHtml(id)}"${extra}>${escapeHtml(text)}</button>`;
const latest = programs.at(-1);
const menu = [
  `<li id="menu-${escapeHtml(latest.name)}">${button("run-" + latest.name, latest.title)}</li>`,
  `<li id="menu-practice">${button("run-practice", practice.title,
                                   ' aria-expanded="false" aria-controls="practice"')}</li>`,
].join("\n    ");
const versions = programs.map((program) =>
  `<li>${button((program === latest ? "version-" : "run-") + program.name, program.title)}</li>`)
  .join("\n    ");
// The drills' module as emscripten writes it with -sSINGLE_FILE: its glue
// code with the WebAssembly inside, as one data: URL. The page takes the
// WebAssembly out into a data block that drills_code.js unpacks and
// compiles early, and page.js hands the compiled code to the glue (its
// instantiateWasm hook), which then never reads the emptied URL.
function splitModule(name, text) {
  const urls = [...text.matchAll(/"data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)"/g)];
  if (urls.length !== 1) {
    throw new Error(`${name}: expected one inlined WebAssembly, found ${urls.length}`);
  }
  const wasm = Buffer.from(urls[0][1], "base64");
  if (!wasm.subarray(0, 4).equals(Buffer.from([0, 0x61, 0x73, 0x6d]))) {
    throw new Error(`${name}: the inlined data is not WebAssembly`);
  }
  return { glue: text.replace(urls[0][0], () => '""'), wasm };
}
// The WebAssembly in the data block: raw DEFLATE (RFC 1951) made by zopfli
// (--zopfli, Debian's zopfli), which packs it about 6 % tighter than zlib's
// best and still gives a stream any inflater reads; then base64. The
// stream is read back with node's zlib, an inflater apart from the page's,
// before it goes into the page.
function packedCode(name, wasm) {
  const dir = mkdtempSync(join(tmpdir(), "ilo-drills-"));
  try {
    const file = join(dir, "drills.wasm");
    writeFileSync(file, wasm);
    const packed = execFileSync(args.zopfli, ["--deflate", "-c", file],
                                { maxBuffer: 16 * wasm.length });
    if (!inflateRawSync(packed).equals(wasm)) {
      throw new Error(`${name}: zopfli's stream does not give the WebAssembly back`);
    }
    return packed.toString("base64");
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
const drills = splitModule(args.module, read(args.module));

const own = (name) => read(join(source, name));
// The page's script: page.js and the modules it imports (the QR encoder,
// lean-qr's smallest build, from web/package.json among them), bundled by
// esbuild into one function, after the drills' glue code, which defines
// createIloczynek. page.js gets the samples and the program table first.
function bundled(name, contents, options = {}) {
  try {
    const result = esbuild.buildSync({
      stdin: { contents, resolveDir: source, sourcefile: name },
      bundle: true, write: false, charset: "ascii", legalComments: "inline", metafile: true,
      ...options,
    });
    for (const input of Object.keys(result.metafile.inputs)) {
      if (input !== "<stdin>") inputs.add(resolve(input));
    }
    return result.outputFiles[0].text;
  } catch (e) {
    throw new Error(`${name}: esbuild: ${e.message}`);
  }
}
const qrPackage = JSON.parse(read(join(here, "..", "node_modules", "lean-qr", "package.json")));
const pageModules = bundled("page.js", fill("page.js", own("page.js"), {
  "/*@SAMPLE_KPOZ@*/": sample("kpoz.txt"),
  "/*@SAMPLE_KNEG@*/": sample("kneg.txt"),
  "/*@PROGRAMS@*/[]": JSON.stringify(table),
}), {
  format: "esm",
  banner: { js: `/*! lean-qr ${qrPackage.version}, ${qrPackage.license} licence, (c) 2021-2025 David Evans */` },
});
// One classic script, run as the parser reaches it at the end of the body:
// a module script would wait for a task of its own after parsing, and the
// browser lays the page out once more in between. Its names stay its own
// inside a strict function, as they would in a module.
const pageScripts = inlineScript("page's script",
  minified("page's script", `(function () {\n"use strict";\n${drills.glue}\n;\n${pageModules}\n})();`));

// drills_code.js with the inflater it imports (fflate's inflateSync alone,
// web/package.json), a classic script of its own, with its licence's
// notice.
const fflateDir = join(here, "..", "node_modules", "fflate");
const fflatePackage = JSON.parse(read(join(fflateDir, "package.json")));
const fflateOwner = /^Copyright \(c\) (.+)$/m.exec(read(join(fflateDir, "LICENSE")));
if (!fflateOwner) throw new Error("fflate: no copyright line in its LICENSE");
const drillsCode = inlineScript("drills_code.js", bundled("drills_code.js", own("drills_code.js"), {
  format: "iife", minify: true,
  banner: { js: `/*! fflate ${fflatePackage.version}, ${fflatePackage.license} licence, ` +
                `(c) ${fflateOwner[1]} */` },
}).trimEnd());

const page = fill("page.html", read(join(source, "page.html")), {
  "/*@ICON@*/": ICON,
  "<!--@MENU@-->": menu,
  "<!--@VERSIONS@-->": versions,
  "/*@PAGE_CSS@*/": inlineStyle("page.css", read(join(source, "page.css"))),
  "/*@DRILLS_CODE@*/": packedCode(args.module, drills.wasm),
  "/*@DRILLS_COMPILE@*/": drillsCode,
  "/*@SCRIPTS@*/": pageScripts,
});
// The page's policy allows its own inline scripts by their hashes (and no
// other script, nor an inline handler): the sha256 of each script
// element's text as the page holds it. The data block of the drills' code
// is not a script the browser runs.
function scriptHashes(html) {
  const hashes = [];
  for (const match of html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/gi)) {
    if (/\btype=/i.test(match[1])) continue;
    hashes.push(`'sha256-${createHash("sha256").update(match[2], "utf8").digest("base64")}'`);
  }
  if (hashes.length === 0) throw new Error("page.html: no inline script");
  return hashes.join(" ");
}
// The template's comments are for whoever reads the source: the page goes
// without them (the scripts and styles hold none, inlineScript checks).
const ascii = asciiOnly(page.replace(/<!--[\s\S]*?-->/g, ""));
const written = fill("page.html", ascii, { "/*@SCRIPT_HASHES@*/": scriptHashes(ascii) });
if (/\son[a-z]+\s*=/i.test(written.replace(/<script\b[\s\S]*?<\/script>/gi, ""))) {
  throw new Error("page.html: an inline event handler, which the policy refuses");
}
writeFileSync(args.out, written);
const policy = written.match(/<meta http-equiv="Content-Security-Policy" content="([^"]+)">/);
if (!policy) throw new Error("page.html: no Content-Security-Policy");

const version = createHash("sha256").update(written).digest("hex").slice(0, 16);
const out = dirname(args.out);
// The same policy as a header, for a server's configuration (nginx's
// include, the top-level README).
writeFileSync(join(out, "iloczynek-csp.conf"),
              `add_header Content-Security-Policy "${policy[1]}" always;\n`);
writeFileSync(join(out, "iloczynek-sw.js"), bundled("service-worker.js",
  fill("service-worker.js", own("service-worker.js"), { "/*@VERSION@*/": version }),
  { format: "iife" }));
writeFileSync(join(out, "iloczynek.webmanifest"), JSON.stringify({
  name: "Iloczynek – tabliczka mnożenia",
  short_name: "Iloczynek",
  lang: "pl",
  // offline.js links the manifest only from a page of this name.
  start_url: "./iloczynek.html",
  scope: "./",
  display: "standalone",
  background_color: "#fafafa",
  theme_color: "#1a5fb4",
  icons: [{ src: ICON, sizes: "any", type: "image/svg+xml", purpose: "any" }],
}, null, 2) + "\n");
if (args.depfile) {
  const escape = (path) => path.replace(/([ #$])/g, "\\$1");
  writeFileSync(args.depfile, `${escape(resolve(args.out))}: ${[...inputs].sort().map(escape).join(" \\\n  ")}\n`);
}
