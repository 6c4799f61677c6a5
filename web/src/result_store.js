// The run records kept in the browser's database (IndexedDB): a bounded
// number (the oldest dropped first), each a record of its own, written in
// a transaction that also drops what goes over the limit, so that two tabs
// recording at once lose nothing and no list of records can disagree with
// the records. A history kept by an earlier version in localStorage is
// moved into the database once. The pupil's name the page last had stays
// in localStorage, beside a mark for each pupil with runs, which the menu
// reads before the first paint. The records themselves are results.js's,
// and every one read is checked (checks.js): a damaged one is skipped and
// counted.

import * as R from "./results.js";
import * as C from "./checks.js";

const { RUN_LIMIT } = R;
const DB_NAME = "iloczynek";
const RUNS = "runs";
const CHANNEL = "iloczynek-wyniki";
// What earlier versions kept in localStorage: an index of the runs'
// keys, and each run under a key of its own.
const LEGACY_INDEX = "iloczynek-wyniki";
const LEGACY_RUN = "iloczynek-wyniki:";
const PUPIL_KEY = "iloczynek-uczen";
// "iloczynek-ma-wyniki:<name>": the pupil has runs on this device.
const HAS_RUNS = "iloczynek-ma-wyniki:";

// Thrown by a storage that refuses a write for want of room.
function isQuotaError(e) {
  return Boolean(e) && (e.name === "QuotaExceededError" || e.code === 22 ||
                        e.name === "NS_ERROR_DOM_QUOTA_REACHED");
}

function failureText(e) {
  return isQuotaError(e)
    ? "pamięć przeglądarki jest pełna"
    : "pamięć przeglądarki odmówiła zapisu (" + String((e && e.message) || e) + ")";
}

// The keys a storage holds that start with prefix.
function keysWith(storage, prefix) {
  const keys = [];
  for (let i = 0; i < storage.length; ++i) {
    const key = storage.key(i);
    if (key !== null && key.startsWith(prefix)) keys.push(key);
  }
  return keys;
}

// The history an earlier version left in localStorage, found by its keys
// (not by its index, which may be damaged or behind): the records to
// move and the keys to remove once they are moved. A record that is not
// even JSON moves as it is, under its key, to be counted as damaged.
function legacyHistory(storage) {
  const keys = keysWith(storage, LEGACY_INDEX);
  const records = [];
  for (const key of keys) {
    if (!key.startsWith(LEGACY_RUN)) continue;
    const text = storage.getItem(key);
    let record = null;
    try {
      record = JSON.parse(text);
    } catch (e) {
      record = null;
    }
    const id = record && typeof record === "object" && typeof record.id === "string" && record.id
      ? record.id : key;
    records.push(record && typeof record === "object" && !Array.isArray(record)
      ? { ...record, id } : { id, damaged: String(text) });
  }
  return { records, keys };
}

// The records read from the database as the page uses them, oldest
// first, and how many were damaged.
function checkedRuns(records, now = Date.now()) {
  const runs = [];
  let damaged = 0;
  for (const record of records) {
    const run = C.checkedRecord(record, now);
    if (run) runs.push(run);
    else damaged += 1;
  }
  runs.sort((a, b) => a.time - b.time || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
  return { runs, damaged };
}

// A request's or a transaction's end as a promise.
const done = (request) => new Promise((resolve, reject) => {
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => reject(request.error);
});
const finished = (transaction) => new Promise((resolve, reject) => {
  transaction.oncomplete = () => resolve();
  transaction.onabort = () => reject(transaction.error || new Error("transakcja przerwana"));
  transaction.onerror = () => {};
});

class ResultStore {
  // storage: localStorage, or null; database: the browser's indexedDB
  // (none: the results live as long as the page).
  constructor(storage, { limit = RUN_LIMIT, database = globalThis.indexedDB } = {}) {
    this.storage = storage || null;
    this.database = database || null;
    this.limit = limit;
    this.cache = []; // the stored runs as last read, and this page's since, oldest first
    this.pending = new Map(); // this page's runs on their way into the database
    this.unsaved = []; // runs the database refused, kept for this page
    this.damaged = 0; // records skipped as damaged at the last read
    this.listeners = [];
    this.opening = null;
    this.loading = null;
    this.generation = 0; // counts this page's writes and clears
    this.loaded = false; // the database has been read once (or found missing)
    this.channel = null;
    if (globalThis.BroadcastChannel) {
      try {
        this.channel = new BroadcastChannel(CHANNEL);
        this.channel.onmessage = () => this.invalidate();
        // Under node, a channel would keep the process alive.
        if (this.channel.unref) this.channel.unref();
      } catch (e) {
        this.channel = null;
      }
    }
  }

  // Calls listener() when the runs read have changed (another tab's
  // recording, the first read).
  onChange(listener) {
    this.listeners.push(listener);
  }

  // The database, opened (and the old history moved into it) once.
  // Rejects when the browser gives none.
  open() {
    if (!this.opening) {
      this.opening = new Promise((resolve, reject) => {
        if (!this.database) throw new Error("pamięć przeglądarki jest niedostępna");
        const request = this.database.open(DB_NAME, 1);
        request.onupgradeneeded = () => {
          request.result.createObjectStore(RUNS, { keyPath: "id" }).createIndex("time", "time");
        };
        request.onblocked = () => {};
        done(request).then(resolve, reject);
      }).then((db) => this.migrate(db).then(() => db));
      this.opening.catch(() => {});
    }
    return this.opening;
  }

  // Moves the history an earlier version kept in localStorage into the
  // database, in one transaction, and only then removes it there. A
  // refusal leaves it where it was, to be tried at the next open.
  async migrate(db) {
    if (!this.storage) return;
    let legacy;
    try {
      legacy = legacyHistory(this.storage);
    } catch (e) {
      return;
    }
    if (legacy.keys.length === 0) return;
    try {
      const transaction = db.transaction(RUNS, "readwrite");
      const store = transaction.objectStore(RUNS);
      for (const record of legacy.records) store.put(record);
      await finished(transaction);
    } catch (e) {
      return;
    }
    for (const record of legacy.records) if (typeof record.pupil === "string") this.mark(record.pupil);
    for (const key of legacy.keys) {
      try {
        this.storage.removeItem(key);
      } catch (e) {
        // Moved already; what stays is read again and put once more.
      }
    }
  }

  // Reads every run from the database; resolves once the cache holds
  // them. Without a database the cache stays this page's runs.
  load() {
    if (!this.loading) {
      this.loading = this.read().then(() => {
        this.loading = null;
        this.loaded = true;
        for (const listener of this.listeners) listener();
      });
    }
    return this.loading;
  }

  async read() {
    for (;;) {
      const generation = this.generation;
      let records;
      try {
        const db = await this.open();
        records = await done(db.transaction(RUNS, "readonly").objectStore(RUNS).getAll());
      } catch (e) {
        return;
      }
      // This page wrote or cleared while the runs were read: what was
      // read may be behind, and is read again.
      if (generation !== this.generation) continue;
      const { runs, damaged } = checkedRuns(records);
      const stored = new Set(runs.map((run) => run.id));
      this.cache = runs.concat([...this.pending.values()].filter((run) => !stored.has(run.id)));
      this.damaged = damaged;
      return;
    }
  }

  // Reads the runs again (another tab has changed them).
  invalidate() {
    return this.load();
  }

  // Every run kept, oldest first, as last read (load()), with this
  // page's own since then and those the database refused.
  runs() {
    return this.cache.concat(this.unsaved);
  }

  // Keeps the run: at once in the page's list, and in the database in
  // one transaction that also drops the oldest runs beyond the limit.
  // Resolves to { dropped, saved, failure }: dropped is the number of the
  // oldest runs let go; saved is false when the database refused the run
  // (it is then kept for as long as the page is open), and failure says
  // why in Polish.
  add(run) {
    this.pending.set(run.id, run);
    this.cache.push(run);
    this.mark(run.pupil);
    // Until the database has the run, a copy waits in localStorage under
    // a key of its own (as an earlier version kept its runs): a page
    // closed or reloaded before the write ends loses its transaction, and
    // the next open moves the copy in.
    const journal = this.journal(run);
    const written = this.open().then((db) => {
      const transaction = db.transaction(RUNS, "readwrite");
      const ended = finished(transaction);
      const dropped = [];
      const store = transaction.objectStore(RUNS);
      store.put(run);
      const counted = store.count();
      counted.onsuccess = () => {
        if (counted.result <= this.limit) return;
        let extra = counted.result - this.limit;
        const cursor = store.index("time").openCursor();
        cursor.onsuccess = () => {
          const at = cursor.result;
          if (!at || extra === 0) return;
          if (at.primaryKey !== run.id) {
            dropped.push(String(at.primaryKey));
            at.delete();
            extra -= 1;
          }
          at.continue();
        };
      };
      return ended.then(() => dropped);
    });
    return written.then((dropped) => {
      journal.done();
      this.pending.delete(run.id);
      this.generation += 1;
      const gone = new Set(dropped);
      this.cache = this.cache.filter((kept) => !gone.has(kept.id));
      this.tell();
      return { dropped: dropped.length, saved: true, failure: "" };
    }, (e) => {
      journal.done();
      this.pending.delete(run.id);
      this.cache = this.cache.filter((kept) => kept !== run);
      this.unsaved.push(run);
      return { dropped: 0, saved: false,
               failure: this.database ? failureText(e) : "pamięć przeglądarki jest niedostępna" };
    });
  }

  // Forgets every run, the old history's leftovers too. Resolves to ""
  // or the reason.
  clear() {
    this.generation += 1;
    this.unsaved = [];
    this.cache = [];
    this.pending.clear();
    this.damaged = 0;
    let failure = "";
    if (this.storage) {
      try {
        for (const key of keysWith(this.storage, LEGACY_INDEX)) this.storage.removeItem(key);
        for (const key of keysWith(this.storage, HAS_RUNS)) this.storage.removeItem(key);
      } catch (e) {
        failure = String((e && e.message) || e);
      }
    }
    if (!this.database) return Promise.resolve(failure);
    return this.open().then((db) => {
      const transaction = db.transaction(RUNS, "readwrite");
      transaction.objectStore(RUNS).clear();
      return finished(transaction);
    }).then(() => {
      this.tell();
      return failure;
    }, (e) => String((e && e.message) || e));
  }

  // Writes the run's copy to localStorage; gives { done() } that removes
  // it. A storage that refuses it leaves the database's write alone.
  journal(run) {
    const key = LEGACY_RUN + run.id;
    try {
      if (!this.storage) return { done() {} };
      this.storage.setItem(key, JSON.stringify(run));
    } catch (e) {
      return { done() {} };
    }
    return {
      done: () => {
        try {
          this.storage.removeItem(key);
        } catch (e) {
          // Moved into the database at the next open, where it is already.
        }
      },
    };
  }

  // Tells the page's other tabs that the runs have changed.
  tell() {
    try {
      if (this.channel) this.channel.postMessage("changed");
    } catch (e) {
      // A closed channel: the other tabs read the runs when next opened.
    }
  }

  // Marks that a pupil has runs here, for the menu's first paint.
  mark(pupil) {
    if (!this.storage || !pupil) return;
    try {
      this.storage.setItem(HAS_RUNS + pupil, "1");
    } catch (e) {
      // Only the menu's order depends on it.
    }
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

export { ResultStore, isQuotaError, legacyHistory, checkedRuns, DB_NAME };
