// Reads a class's CSV file (a File or Blob) into runs a piece at a time:
// a slice of the file is read, decoded and split into rows, and the page
// gets its turn before the next, so that a file of tens of megabytes
// never holds up the page and never stands in memory whole as text. The
// encoding is found as a message file's is: a byte order mark (UTF-8,
// UTF-16 LE or BE), else UTF-8 if the whole file is valid UTF-8, else
// Windows-1250 (what a spreadsheet saves as "ANSI" on Polish Windows).

import * as View from "./view.js";
import * as Csv from "./results_csv.js";
import * as C from "./checks.js";

const SLICE = 256 * 1024;

// The encodings as the import's message names them.
const ENCODING_NAMES = {
  "utf-8": "UTF-8",
  "utf-8-bom": "UTF-8 z BOM",
  "utf-16le": "UTF-16 LE",
  "utf-16be": "UTF-16 BE",
  "windows-1250": "Windows-1250 (ANSI)",
};

const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

// Reads the file with one decoder; gives null when it turns out not to
// be valid in a fatal one (UTF-8 without a mark: read again as
// Windows-1250).
async function readAs(file, label, fatal, skip, programs, now) {
  const decoder = new TextDecoder(label, { fatal, ignoreBOM: false });
  const runs = new Csv.CsvRuns(programs, now);
  const splitter = new Csv.CsvSplitter((row) => runs.row(row));
  for (let from = skip; from < file.size; from += SLICE) {
    const bytes = new Uint8Array(await file.slice(from, from + SLICE).arrayBuffer());
    let text;
    try {
      text = decoder.decode(bytes, { stream: from + SLICE < file.size });
    } catch (e) {
      if (fatal) return null;
      throw e;
    }
    splitter.push(text);
    await nextTurn();
  }
  splitter.end();
  return runs.finish();
}

// { runs, skipped, contradicted, encoding } (encoding: a key of
// ENCODING_NAMES). Throws an Error with a Polish message for a file too
// large, one that is not ours, or one whose rows cannot be split.
// programs: the page's table, by which the programs' names read back.
async function readClassFile(file, programs, now = Date.now()) {
  const refusal = C.sizeRefusal(file.size, Csv.FILE_LIMIT);
  if (refusal) throw new Error(refusal);
  const head = new Uint8Array(await file.slice(0, 4).arrayBuffer());
  const mark = View.fileMark(head);
  const read = async (encoding, label, fatal, skip) => {
    const result = await readAs(file, label, fatal, skip, programs, now);
    return result && { ...result, encoding };
  };
  if (mark === "utf-16le" || mark === "utf-16be") return read(mark, mark, false, 2);
  if (mark === "utf-8-bom") return read(mark, "utf-8", false, 3);
  return (await read("utf-8", "utf-8", true, 0)) ||
         read("windows-1250", "windows-1250", false, 0);
}

export { readClassFile, ENCODING_NAMES };
