// The drills' WebAssembly, compiled as the parser reaches it, after the
// menu (which the browser paints meanwhile) and just before the page's
// script. Its bytes stand as base64 in the data block just before this
// script (#drills-code), outside every script's text, so that no
// JavaScript parser has to read them. It is compiled here and now, so that
// page.js can make a run's instance at once when the parser reaches the
// page's script: a program started from the page's address then writes its
// first lines before the page is first painted. An engine that refuses to
// compile it at once compiles it in the background instead, and the first
// run waits for it. page.js makes every run's instance from this one
// compiled code.
//
// Runs as a classic script at the end of the page's body and sets
// globalThis.IloczynekCode to { module, compiled }: the WebAssembly.Module
// once compiled (null until then), and the promise of it.

globalThis.IloczynekCode = (function () {
  "use strict";
  const block = document.getElementById("drills-code");
  const text = block.textContent;
  block.remove();
  let bytes;
  if (typeof Uint8Array.fromBase64 === "function") {
    bytes = Uint8Array.fromBase64(text);
  } else {
    const binary = atob(text);
    bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  }
  const code = { module: null, compiled: null };
  try {
    code.module = new WebAssembly.Module(bytes);
    code.compiled = Promise.resolve(code.module);
  } catch (e) {
    code.compiled = WebAssembly.compile(bytes).then((module) => (code.module = module));
  }
  code.compiled.catch(() => {}); // a failure shows when a run awaits it
  return code;
})();
