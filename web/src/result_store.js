// The run records kept in the browser's storage: a bounded number (the
// oldest dropped first), each under a key of its own, and the pupil's name
// the page last had. The records themselves are results.js's.
//
// Loaded as a plain script in the page after results.js (it sets
// globalThis.IloczynekResultStore) and as a CommonJS module by the tests
// under node.

(function () {
  "use strict";
  const node = typeof module === "object" && module.exports;
  const R = node ? require("./results.js") : globalThis.IloczynekResults;

  const { RUN_LIMIT } = R;
  const INDEX_KEY = "iloczynek-wyniki";
  const RUN_KEY = "iloczynek-wyniki:";
  const PUPIL_KEY = "iloczynek-uczen";

  // Each run under a key of its own, so that recording one writes a few
  // hundred bytes whatever the history holds; an index lists the keys from
  // the oldest to the newest.

  // Thrown by the store when the browser's storage refuses a write.
  function isQuotaError(e) {
    return Boolean(e) && (e.name === "QuotaExceededError" || e.code === 22 ||
                          e.name === "NS_ERROR_DOM_QUOTA_REACHED");
  }

  class ResultStore {
    // storage: localStorage, or null (the results live as long as the page).
    constructor(storage, limit = RUN_LIMIT) {
      this.storage = storage || null;
      this.limit = limit;
      this.unsaved = []; // runs the storage refused, kept for this page
      this.cache = null; // the stored runs as last read, oldest first
    }

    // Forgets what was read, for when another page has changed the runs.
    invalidate() {
      this.cache = null;
    }

    index() {
      if (!this.storage) return [];
      try {
        const text = this.storage.getItem(INDEX_KEY);
        const ids = text ? JSON.parse(text) : [];
        return Array.isArray(ids) ? ids.map(String) : [];
      } catch (e) {
        return [];
      }
    }

    // Every run kept, oldest first. Read from the storage once; later calls
    // give the same runs (a copy of the list), kept up to date by add() and
    // clear().
    runs() {
      if (!this.cache) this.cache = this.read();
      return this.cache.concat(this.unsaved);
    }

    read() {
      const runs = [];
      for (const id of this.index()) {
        let run = null;
        try {
          run = JSON.parse(this.storage.getItem(RUN_KEY + id));
        } catch (e) {
          run = null;
        }
        if (run && Array.isArray(run.questions)) runs.push(run);
      }
      return runs;
    }

    // Keeps the run. Returns { dropped, saved, failure }: dropped is the
    // number of the oldest runs let go to stay within the limit; saved is
    // false when the storage refused the run (it is then kept for as long
    // as the page is open), and failure says why in Polish.
    add(run) {
      const result = { dropped: 0, saved: false, failure: "" };
      if (!this.storage) {
        this.unsaved.push(run);
        result.failure = "pamięć przeglądarki jest niedostępna";
        return result;
      }
      const ids = this.index();
      const stale = [];
      while (ids.length >= this.limit) stale.push(ids.shift());
      try {
        this.storage.setItem(RUN_KEY + run.id, JSON.stringify(run));
        ids.push(run.id);
        this.storage.setItem(INDEX_KEY, JSON.stringify(ids));
      } catch (e) {
        try {
          this.storage.removeItem(RUN_KEY + run.id);
        } catch (ignored) {
          // The index does not name it, so it is never read.
        }
        this.unsaved.push(run);
        result.failure = isQuotaError(e)
          ? "pamięć przeglądarki jest pełna"
          : "pamięć przeglądarki odmówiła zapisu (" + String((e && e.message) || e) + ")";
        return result;
      }
      for (const id of stale) {
        try {
          this.storage.removeItem(RUN_KEY + id);
        } catch (ignored) {
          // Left behind; the index no longer names it.
        }
      }
      if (this.cache) {
        const gone = new Set(stale);
        this.cache = this.cache.filter((kept) => !gone.has(String(kept.id)));
        this.cache.push(run);
      }
      result.dropped = stale.length;
      result.saved = true;
      return result;
    }

    // Forgets every run. Returns "" or the reason.
    clear() {
      this.unsaved = [];
      this.cache = null;
      if (!this.storage) return "";
      try {
        for (const id of this.index()) this.storage.removeItem(RUN_KEY + id);
        this.storage.removeItem(INDEX_KEY);
      } catch (e) {
        return String((e && e.message) || e);
      }
      return "";
    }

    pupil() {
      try {
        return (this.storage && this.storage.getItem(PUPIL_KEY)) || "";
      } catch (e) {
        return "";
      }
    }

    setPupil(name) {
      try {
        if (!this.storage) return;
        if (name) this.storage.setItem(PUPIL_KEY, name);
        else this.storage.removeItem(PUPIL_KEY);
      } catch (e) {
        // The name then lasts as long as the page.
      }
    }
  }

  const api = { ResultStore, isQuotaError };
  if (node) module.exports = api;
  else globalThis.IloczynekResultStore = api;
})();
