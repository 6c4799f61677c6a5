// The drills' WebAssembly, compiled as the parser reaches it, after the
// menu (which the browser paints meanwhile) and just before the page's
// script. Its bytes stand in the data block just before this script
// (#drills-code), outside every script's text, so that no JavaScript
// parser has to read them: compressed (raw DEFLATE), as base64. fflate's
// inflateSync unpacks them here, at once, in a few milliseconds, on every
// browser the page runs on (the browsers' own DecompressionStream is
// asynchronous, and older Safari lacks it). The code is compiled here and
// now, so that page.js can make a run's instance at once when the parser
// reaches the page's script: a program started from the page's address
// then writes its first lines before the page is first painted. An engine
// that refuses to compile it at once compiles it in the background
// instead, and the first run waits for it. page.js makes every run's
// instance from this one compiled code.
//
// Bundled with the inflater into a classic script at the end of the page's
// body (web/tools/assemble.mjs); sets globalThis.IloczynekCode to
// { module, compiled }: the WebAssembly.Module once compiled (null until
// then), and the promise of it. Code that cannot be unpacked or compiled
// leaves a rejected promise, which the first run reports.

import { inflateSync } from "fflate";

// The base64 text's bytes.
function fromBase64(text) {
  if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The code of the block's text: compiled now where the engine allows.
function drillsCode(text) {
  const code = { module: null, compiled: null };
  let bytes = null;
  try {
    bytes = inflateSync(fromBase64(text));
    code.module = new WebAssembly.Module(bytes);
    code.compiled = Promise.resolve(code.module);
  } catch (e) {
    code.compiled = bytes ? WebAssembly.compile(bytes).then((module) => (code.module = module))
      : Promise.reject(e);
  }
  code.compiled.catch(() => {}); // a failure shows when a run awaits it
  return code;
}

const block = document.getElementById("drills-code");
const text = block.textContent;
block.remove();
globalThis.IloczynekCode = drillsCode(text);
