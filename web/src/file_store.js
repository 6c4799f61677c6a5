// The files of a drill's current directory (kpoz.txt, kneg.txt,
// raport.txt), kept in the browser's storage. A RunHost (host.js) reads and
// writes them for the module; the page lists them and loads and removes
// them for the pupil.

// The files of the drill's current directory, kept in the browser's
// storage (localStorage) under "iloczynek:<name>", each byte as one
// character. Without a usable storage they live as long as the page.
class FileStore {
  constructor(storage) {
    this.storage = storage || null;
    this.memory = new Map();
    this.listeners = [];
  }

  static key(name) {
    return "iloczynek:" + name;
  }

  static toText(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return text;
  }

  static toBytes(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  has(name) {
    try {
      return this.get(name) !== null;
    } catch (e) {
      return true; // present, but unreadable: read() says why
    }
  }

  get(name) {
    if (!this.storage) {
      return this.memory.has(name) ? this.memory.get(name) : null;
    }
    const text = this.storage.getItem(FileStore.key(name));
    return text === null ? null : FileStore.toBytes(text);
  }

  // The file's bytes, or the reason it cannot be read.
  read(name) {
    try {
      const bytes = this.get(name);
      return bytes === null ? "nie ma takiego pliku" : bytes;
    } catch (e) {
      return FileStore.reason(e);
    }
  }

  // "" when written, or the reason the file was left as it was.
  write(name, bytes) {
    try {
      if (this.storage) {
        this.storage.setItem(FileStore.key(name), FileStore.toText(bytes));
      } else {
        this.memory.set(name, Uint8Array.from(bytes));
      }
    } catch (e) {
      return FileStore.reason(e);
    }
    this.changed(name);
    return "";
  }

  // "" when removed (or absent), or the reason it is still there.
  remove(name) {
    try {
      if (this.storage) this.storage.removeItem(FileStore.key(name));
      else this.memory.delete(name);
    } catch (e) {
      return FileStore.reason(e);
    }
    this.changed(name);
    return "";
  }

  onChange(listener) {
    this.listeners.push(listener);
  }

  changed(name) {
    for (const listener of this.listeners) listener(name);
  }

  // listener() hears that another tab of the page has changed a file (or
  // cleared the storage): the browser tells each tab of the others'
  // writes, which may reach a tab only after it has opened.
  onOtherTab(listener, target = globalThis) {
    if (!this.storage || !target.addEventListener) return;
    const prefix = FileStore.key("");
    target.addEventListener("storage", (event) => {
      if (event.storageArea !== this.storage) return;
      if (event.key === null || event.key.startsWith(prefix)) listener();
    });
  }

  // Why the storage refused, in the pupil's language.
  static reason(e) {
    if (e && e.name === "QuotaExceededError") {
      return "brak miejsca w pamięci przeglądarki";
    }
    if (e && e.name === "SecurityError") {
      return "przeglądarka nie pozwala tej stronie zapisywać danych";
    }
    return "błąd pamięci przeglądarki (" + String((e && e.message) || e) + ")";
  }
}

export { FileStore };
