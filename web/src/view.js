// The page's view of a run: the program's output as text in a log that
// wraps at any width, and one polite live region that hears each finished
// line once. The programs write plain text with CR LF line ends and no
// control sequences, so a line of the log is a line of text.
//
// Bytes stay bytes up to here; for display each line is decoded as UTF-8
// when it is valid UTF-8, otherwise as Windows-1250 (what Notepad's "ANSI"
// writes on Polish Windows). The programs' own texts are ASCII, which both
// read alike; the question only arises for lines from the message files.

import { once } from "./once.js";

const utf8 = new TextDecoder("utf-8", { fatal: true });
const cp1250 = once(() => new TextDecoder("windows-1250"));

// The length of a UTF-8 sequence that its first byte announces; 0 for a
// byte that cannot start one.
function sequenceLength(byte) {
  if (byte < 0x80) return 1;
  if (byte >= 0xc2 && byte <= 0xdf) return 2;
  if (byte >= 0xe0 && byte <= 0xef) return 3;
  if (byte >= 0xf0 && byte <= 0xf4) return 4;
  return 0;
}

// A line's bytes as text. While a line is still being typed (`finished`
// false) a UTF-8 character may be cut in two: its first bytes wait for
// the rest. "utf-8" or "windows-1250" says which reading was taken.
function decodeLine(bytes, finished = true) {
  try {
    return { text: utf8.decode(bytes), encoding: "utf-8" };
  } catch (e) {
    // Not valid as a whole; maybe only its last character is unfinished.
  }
  if (!finished) {
    for (let back = 1; back <= 3 && back <= bytes.length; ++back) {
      const lead = bytes[bytes.length - back];
      if (lead >= 0x80 && lead < 0xc0) continue;
      if (sequenceLength(lead) > back) {
        try {
          const head = bytes.subarray(0, bytes.length - back);
          return { text: utf8.decode(head), encoding: "utf-8" };
        } catch (e) {
          break;
        }
      }
      break;
    }
  }
  return { text: cp1250().decode(bytes), encoding: "windows-1250" };
}

// The encoding that a byte-order mark at a message file's start tells, as
// the programs read it (their own count gives the file's lines through
// the module): "utf-8-bom", "utf-16le" or "utf-16be", or "" for none.
const MARKS = [[[0xef, 0xbb, 0xbf], "utf-8-bom"], [[0xff, 0xfe], "utf-16le"],
               [[0xfe, 0xff], "utf-16be"]];
function fileMark(bytes) {
  const found = MARKS.find(([mark]) =>
    bytes.length >= mark.length && mark.every((b, i) => bytes[i] === b));
  return found ? found[1] : "";
}

// Which reading a whole file gets: "utf-8-bom", "utf-16le" or "utf-16be"
// where a mark tells, else "ascii", "utf-8" or "windows-1250".
function fileEncoding(bytes) {
  const mark = fileMark(bytes);
  if (mark) return mark;
  if (bytes.every((byte) => byte < 0x80)) return "ascii";
  return decodeLine(bytes).encoding;
}

class ConsoleView {
  // log: the element that holds the text; live: the polite live region;
  // scrollback: how many finished lines the log keeps.
  constructor({ log, live, scrollback = 2000, announcements = 20 }) {
    this.log = log;
    this.live = live;
    this.scrollback = scrollback;
    this.announcements = announcements;
    this.document = log.ownerDocument;
    // The lines that open a run (before its first entry) already read
    // out in this visit: the banner and the licence line are heard once.
    this.heardOpening = new Set();
    this.clear();
  }

  clear() {
    this.log.textContent = "";
    this.live.textContent = "";
    this.tail = null; // an element that stays the log's last child
    this.lineBytes = [];
    this.lineNode = this.document.createTextNode("");
    this.log.append(this.lineNode);
    this.quiet = false; // the line is an entry's: its echo is not announced
    this.opening = true; // no entry yet in this run
  }

  // Keeps `element` at the end of the log: the lines written from now on
  // go before it, so that it is never moved (and keeps the focus). The one
  // kept before goes; null keeps none.
  keepLast(element) {
    if (this.tail) this.tail.remove();
    this.tail = element;
    if (element) this.log.append(element);
  }

  // Bytes the program wrote.
  write(bytes) {
    let changed = false;
    for (const byte of bytes) {
      if (byte === 0x0a) {
        this.finishLine();
        changed = false;
      } else if (byte !== 0x0d) {
        this.lineBytes.push(byte);
        changed = true;
      }
    }
    if (changed) this.render(false);
  }

  // The entry as the console echoes it: the text and, unless Ctrl-D sent
  // it without one, the line end.
  echo(text, lineEnd = true) {
    this.quiet = true;
    this.lineBytes.push(...new TextEncoder().encode(text));
    if (lineEnd) this.finishLine();
    else this.render(false);
  }

  // The text of the line being written (a prompt while it waits).
  currentLine() {
    return decodeLine(Uint8Array.from(this.lineBytes)).text;
  }

  // The line being written is a prompt: it is read out with its input,
  // not on its own.
  markEntry() {
    this.quiet = true;
    this.opening = false;
  }

  // Reads a line out through the live region.
  announce(text) {
    const item = this.document.createElement("p");
    item.textContent = text;
    this.live.append(item);
    while (this.live.childNodes.length > this.announcements) {
      this.live.firstChild.remove();
    }
  }

  render(finished) {
    this.lineNode.data =
      decodeLine(Uint8Array.from(this.lineBytes), finished).text;
  }

  finishLine() {
    this.render(true);
    const text = this.lineNode.data;
    this.lineNode.data = text + "\n";
    const said = text.trim();
    if (!this.quiet && said !== "" &&
        !(this.opening && this.heardOpening.has(said))) {
      this.announce(said);
      if (this.opening) this.heardOpening.add(said);
    }
    this.quiet = false;
    this.lineBytes = [];
    this.lineNode = this.document.createTextNode("");
    this.log.insertBefore(this.lineNode, this.tail);
    // The log keeps the last `scrollback` lines.
    const kept = this.scrollback + 1 + (this.tail ? 1 : 0);
    while (this.log.childNodes.length > kept) {
      this.log.firstChild.remove();
    }
  }
}

export { ConsoleView, decodeLine, fileEncoding, fileMark };
