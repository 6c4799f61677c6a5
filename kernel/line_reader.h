// The line rules shared by line entry and the message files.

#ifndef ILOCZYNEK_KERNEL_LINE_READER_H_
#define ILOCZYNEK_KERNEL_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace ilo {

enum class LineStatus {
  kEnd,       // the stream ended (or a Ctrl-Z marker was met) before a line
  kLine,      // one line was read, up to its LF; more may follow
  kUnended,   // one line was read, and the stream ended (or a wait for more
              // was cut short) before an LF ended it
  kLastLine,  // one line was read and a Ctrl-Z inside it ended the stream
};

enum class CtrlZ { kIsText, kEndsFile };

// Reads one line: the bytes up to the next LF, which is consumed; every CR
// is dropped, so CR LF and LF end a line alike and a lone CR vanishes. Text
// after the last LF forms a last line. With CtrlZ::kEndsFile a Ctrl-Z byte
// ends the stream: at the start of a line there is no line, inside one the
// text before it is the last line. The text goes to *text (cleared first)
// unless text is null, in which case the line is skipped without being held.
// At most `limit` bytes of the text are kept: the rest of a longer line is
// read up to its end and dropped, so a line of any length takes no more
// memory than that. The cut falls on a character boundary (CutBound).
LineStatus ReadLine(ByteSource& in, std::string* text, CtrlZ ctrl_z,
                    std::size_t limit = std::string::npos);

// Where a text longer than `limit` bytes is cut: at `limit`, unless a UTF-8
// character would be split there, which is then dropped whole. Bytes that
// form no UTF-8 sequence across the bound (a code page's letters) are cut
// at the bound.
std::size_t CutBound(std::string_view text, std::size_t limit);

// Skips up to n lines by the same rules, as n calls of ReadLine without a
// text would, scanning the buffered bytes in bulk. Returns how many lines
// were skipped; fewer than n means that the stream ended, or that a Ctrl-Z
// marker ended it (which then stays unread, so a further ReadLine gives
// LineStatus::kEnd).
std::uint64_t SkipLines(ByteSource& in, std::uint64_t n, CtrlZ ctrl_z);

}  // namespace ilo

#endif  // ILOCZYNEK_KERNEL_LINE_READER_H_
