// What a console needs to know about a text before showing it.

#ifndef ILOCZYNEK_PLATFORM_CONSOLE_TEXT_H_
#define ILOCZYNEK_PLATFORM_CONSOLE_TEXT_H_

#include <cstddef>
#include <string_view>

namespace ilo {

// True iff `text` is well-formed UTF-8 as a whole (no overlong forms, no
// surrogates, nothing above U+10FFFF, no sequence cut short).
bool IsUtf8(std::string_view text);

// True iff `text` needs a UTF-8 console to show as written: it holds a byte
// above 127 and is well-formed UTF-8. A plain ASCII text shows alike in
// every code page; a text that is not UTF-8 was written for the console's
// own code page.
bool NeedsUtf8Console(std::string_view text);

// The number of bytes at the end of `bytes` (0 to 3) that begin a UTF-8
// character without finishing it and could still be finished by the bytes
// that follow. A console that decodes each write on its own shows such a
// part of a character as a replacement mark.
std::size_t UnfinishedUtf8Tail(std::string_view bytes);

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_CONSOLE_TEXT_H_
