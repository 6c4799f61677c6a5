// Message files of every kind the programs read, with the lines the
// programs count in each and the encoding the page's file panel names:
// view.test.mjs checks the names, lines.test.mjs the counts, which the page
// takes from the kernel through the module.

const bytes = (...parts) => Uint8Array.from(parts.flatMap((p) =>
  typeof p === "string" ? [...Buffer.from(p, "latin1")] : p));

export const MESSAGE_FILES = [
  { name: "empty", file: bytes(""), lines: 0, encoding: "ascii" },
  { name: "lines with LF and CR LF, the last without a line end",
    file: bytes("a\nb\r\nc"), lines: 3, encoding: "ascii" },
  { name: "empty lines count", file: bytes("\n\n\n"), lines: 3, encoding: "ascii" },
  { name: "a CR alone ends no line", file: bytes("a\rb\n"), lines: 1, encoding: "ascii" },
  { name: "Ctrl-Z at a line start ends the file",
    file: bytes("a\nb\n", [0x1a], "c\nd\n"), lines: 2, encoding: "ascii" },
  { name: "text before a Ctrl-Z is a last line",
    file: bytes("a\nb", [0x1a], "\nc\n"), lines: 2, encoding: "ascii" },
  { name: "UTF-8", file: Buffer.from("Świetnie\nŹle\n", "utf8"), lines: 2, encoding: "utf-8" },
  { name: "Windows-1250", file: bytes("Brawo ", [0xb3], "adnie\n"), lines: 1,
    encoding: "windows-1250" },
  { name: "UTF-8 with its mark", file: bytes([0xef, 0xbb, 0xbf], "a\nb\n"), lines: 2,
    encoding: "utf-8-bom" },
  // U+011A holds the byte 1A, and U+010A the byte 0A, in UTF-16: neither
  // ends a file or a line; U+001A at a line's start does.
  { name: "UTF-16 LE", file: Buffer.concat([Buffer.from([0xff, 0xfe]),
    Buffer.from("\u011a\u010a\r\n\u015ale\r\n\u001ac\r\n", "utf16le")]), lines: 2,
    encoding: "utf-16le" },
  { name: "UTF-16 BE", file: Buffer.concat([Buffer.from([0xfe, 0xff]),
    Buffer.from("a\r\nb", "utf16le").swap16()]), lines: 2, encoding: "utf-16be" },
];
