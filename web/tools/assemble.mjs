// Bundles the page into one HTML file: the template (src/page.html) with the
// terminal's stylesheet and script (xterm.js), the page's own stylesheet and
// scripts, and the drills' module (its wasm already inlined) written into
// it. The result loads nothing else.
//
//   node tools/assemble.mjs --xterm DIR --module iloczynek.js --out FILE

import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

const { values: args } = parseArgs({
  options: {
    xterm: { type: "string" },
    module: { type: "string" },
    out: { type: "string" },
  },
});
for (const name of ["xterm", "module", "out"]) {
  if (!args[name]) {
    console.error(`brak opcji --${name}`);
    process.exit(2);
  }
}

const source = join(dirname(fileURLToPath(import.meta.url)), "..", "src");
const read = (path) => readFileSync(path, "utf8");

// The terminal ships as an ES module that exports Terminal; in the page's
// one module script its code runs in a function of its own, which gives
// Terminal back, so that its top-level names stay its own.
function terminalScript(text) {
  const exports = text.match(/export\s*\{[^}]*\}\s*;?/g) || [];
  const single = /^export\s*\{\s*([\w$]+)\s+as\s+Terminal\s*\}\s*;?$/;
  if (exports.length !== 1 || !single.test(exports[0])) {
    throw new Error("xterm.mjs: expected one 'export{X as Terminal}'");
  }
  const local = exports[0].match(single)[1];
  const body = text.replace(exports[0], `return ${local};`)
    .replace(/^\/\/# sourceMappingURL=.*$/m, "");
  return `const Terminal = (() => {\n${body}\n})();`;
}

// Text that would end the script element early, or start a comment in it.
function inlineScript(name, text) {
  if (text.includes("<!--")) throw new Error(`${name}: holds "<!--"`);
  return text.replace(/<\/script/gi, "<\\/script");
}

function inlineStyle(name, text) {
  if (/<\/style/i.test(text)) throw new Error(`${name}: holds "</style"`);
  return text.replace(/^\/\*# sourceMappingURL=.*$/m, "");
}

const scripts = [
  ["xterm.mjs", terminalScript(read(join(args.xterm, "lib", "xterm.mjs")))],
  ["module", read(args.module)],
  ["host.js", read(join(source, "host.js"))],
  ["results.js", read(join(source, "results.js"))],
  ["results_view.js", read(join(source, "results_view.js"))],
  // The page's own names in a block of their own.
  ["page.js", `{\n${read(join(source, "page.js"))}\n}`],
].map(([name, text]) => inlineScript(name, text)).join("\n;\n");

const parts = {
  "/*@XTERM_CSS@*/": inlineStyle("xterm.css",
                                 read(join(args.xterm, "css", "xterm.css"))),
  "/*@PAGE_CSS@*/": inlineStyle("page.css", read(join(source, "page.css"))),
  "/*@SCRIPTS@*/": scripts,
};
let page = read(join(source, "page.html"));
for (const [marker, text] of Object.entries(parts)) {
  if (page.split(marker).length !== 2) {
    throw new Error(`page.html: expected one ${marker}`);
  }
  page = page.replace(marker, () => text);
}
writeFileSync(args.out, page);
