// The drills' module instances the page runs.
//
// Each run gets a fresh instance of the drills' module, as a console starts
// a fresh process. The next one is made ahead, while the page sets up or
// while the pupil reads, so that a program starts at once. Every instance
// comes from the code compiled as the page loaded (drills_code.js), made
// at once when that code is ready; a failure to make one rejects the drill
// instead of leaving it pending. An instance of its own counts message
// files' lines, and the grade bands are read from one no run is using.

import { gradeBands } from "./results.js";

function makeDrill(factory, code) {
  let failed;
  const failure = new Promise((resolve, reject) => { failed = reject; });
  const drill = Promise.race([failure, factory({
    instantiateWasm(imports, receive) {
      const make = (module) => receive(new WebAssembly.Instance(module, imports));
      try {
        if (code.module) make(code.module);
        else code.compiled.then(make).catch(failed);
      } catch (e) {
        failed(e); // the code missing as well as an instance refused
      }
      return {};
    },
  })]);
  drill.catch(() => {}); // a failure shows when a run awaits it
  return drill;
}

class Drills {
  // factory: the module's factory (createIloczynek); code: { module,
  // compiled } from drills_code.js; running(): whether a run is using the
  // next instance (`next`, which a run takes as it starts) now.
  constructor({ factory, code, running }) {
    this.make = () => makeDrill(factory, code);
    this.running = running;
    this.next = this.make(); // the instance for the next run (a promise)
    this.bands = null; // the grade bands of the program's scale, once read
    this.lineCounter = null; // the instance that counts lines (a promise)
  }

  // After a run: the next run's instance, made now rather than as a run
  // starts, where it would compete with the program's first lines.
  renew() {
    this.next = this.make();
  }

  // The grade bands of the results' chart, from the program's own scale
  // (101 calls into the module), read when the chart first needs them or
  // while the page is idle, never on the way to a program's first lines.
  // They come from an instance that no run is using: the next run's while
  // none runs, or one made for them. Gives the promise of the bands.
  gradeBands() {
    if (this.bands) return Promise.resolve(this.bands);
    const drill = this.running() ? this.make() : this.next;
    return drill.then((ready) => {
      // A run may have taken this instance meanwhile: the bands wait.
      if (!this.bands && this.running() && drill === this.next) return this.gradeBands();
      if (!this.bands) {
        this.bands = gradeBands((percent) => ready.ccall("ilo_grade", "string", ["number"], [percent]));
      }
      return this.bands;
    });
  }

  // A message file's lines as the programs count them: the kernel's own
  // count (ilo_count_lines) over files ({ has(name), read(name) }), on the
  // instance kept for it, made when a file is first there to count.
  // Resolves to the count.
  countLines(files, name) {
    this.lineCounter = this.lineCounter || this.make().then((module) => {
      module.iloHost = {
        fileExists: (file) => files.has(file),
        readFile: (file) => files.read(file),
        interrupted: () => 0,
        interruptions: () => 0,
      };
      return module;
    });
    return this.lineCounter.then((module) =>
      module.ccall("ilo_count_lines", "number", ["string"], [name]));
  }
}

export { Drills };
