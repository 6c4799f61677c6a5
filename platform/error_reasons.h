// Polish texts for the common reasons a file or stream call fails, to stand
// after "nie mozna ...: " in a program's messages, whose other words are
// Polish too. Plain ASCII, as everything the programs write. A reason that
// is not among them keeps the system's own text.

#ifndef ILOCZYNEK_PLATFORM_ERROR_REASONS_H_
#define ILOCZYNEK_PLATFORM_ERROR_REASONS_H_

#ifdef _WIN32
#include <string>
#endif

namespace ilo {

// The Polish text for the errno value `err`, or nullptr where it has none.
const char* ErrnoReason(int err);

#ifdef _WIN32
// Two codes that mingw-w64's headers leave out, as Windows defines them.
constexpr unsigned long kErrorDirectoryNotSupported = 336;
constexpr unsigned long kErrorDiskQuotaExceeded = 1295;

// The Polish text for the Windows error code `code` (GetLastError()), or
// nullptr where it has none. A cause has the same text as its errno
// counterpart.
const char* WindowsErrorReason(unsigned long code);

// The reason for the failure `code`, as the programs and the launcher give
// it: the Polish text where there is one, else the system's own text
// without its line end or full stop, or "blad <code>" where the system has
// none (error_text_windows.cc).
std::string WindowsErrorText(unsigned long code);
#endif

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_ERROR_REASONS_H_
