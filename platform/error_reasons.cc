/*
 * Turns errno values and, on Windows, system error codes into fixed Polish texts. Both lookups
 * scan a constant table of their own through one shared template, and the tables draw on the same
 * strings, so a cause reads alike whichever kind of code reported it. A code outside the table
 * gives nullptr, which leaves the wording to the caller. Nothing here changes at run time, so
 * calls need no order.
 */
#include "platform/error_reasons.h"

#include <array>
#include <cerrno>
#include <cstddef>

#ifdef _WIN32
#include "platform/windows_api.h"
#endif

namespace ilo {
namespace {

// The lookups return these pointers as they are: literals last as long as the program, so a caller
// keeps them freely and must not free them.
constexpr const char* kNoPermission = "brak uprawnien";
constexpr const char* kNoSpace = "brak miejsca na dysku";
constexpr const char* kQuotaExceeded =
    "brak miejsca na dysku (przekroczony limit uzytkownika)";
constexpr const char* kReadOnly = "system plikow tylko do odczytu";
constexpr const char* kIsDirectory = "to jest katalog";
constexpr const char* kNoSuchFile = "nie ma takiego pliku ani katalogu";
constexpr const char* kTooManyOpen = "za duzo otwartych plikow";
constexpr const char* kTooLarge = "plik jest za duzy";
constexpr const char* kIoError = "blad wejscia/wyjscia";

// Code is the parameter type of the table's lookup, int for errno and unsigned long for Windows,
// so codes are compared without a conversion.
template <typename Code>
struct Reason {
  Code code;
  const char* text;
};

// Code is deduced from both arguments, so a table and a code of different types do not compile.
// The first match wins.
template <typename Code, std::size_t n>
const char* Find(const std::array<Reason<Code>, n>& table, Code code) {
  for (const Reason<Code>& reason : table) {
    if (reason.code == code) return reason.text;
  }
  return nullptr;
}

using ErrnoEntry = Reason<int>;
// The array's length comes from its entries, so a row can be added, or EDQUOT left out where the
// system does not define it, without a count to correct.
constexpr std::array kErrnoReasons = {
    ErrnoEntry{EACCES, kNoPermission},  ErrnoEntry{EPERM, kNoPermission},
    ErrnoEntry{ENOSPC, kNoSpace},
#ifdef EDQUOT
    ErrnoEntry{EDQUOT, kQuotaExceeded},
#endif
    ErrnoEntry{EROFS, kReadOnly},       ErrnoEntry{EISDIR, kIsDirectory},
    ErrnoEntry{ENOENT, kNoSuchFile},    ErrnoEntry{EMFILE, kTooManyOpen},
    ErrnoEntry{ENFILE, kTooManyOpen},   ErrnoEntry{EFBIG, kTooLarge},
    ErrnoEntry{EIO, kIoError},
};

#ifdef _WIN32
using WindowsEntry = Reason<unsigned long>;
// Several codes may share a text: ERROR_CRC and ERROR_READ_FAULT both give kIoError.
constexpr std::array kWindowsReasons = {
    WindowsEntry{ERROR_ACCESS_DENIED, kNoPermission},
    WindowsEntry{ERROR_NETWORK_ACCESS_DENIED, kNoPermission},
    WindowsEntry{ERROR_DISK_FULL, kNoSpace},
    WindowsEntry{ERROR_HANDLE_DISK_FULL, kNoSpace},
    WindowsEntry{kErrorDiskQuotaExceeded, kQuotaExceeded},
    WindowsEntry{ERROR_WRITE_PROTECT, kReadOnly},
    WindowsEntry{kErrorDirectoryNotSupported, kIsDirectory},
    WindowsEntry{ERROR_FILE_NOT_FOUND, kNoSuchFile},
    WindowsEntry{ERROR_PATH_NOT_FOUND, kNoSuchFile},
    WindowsEntry{ERROR_TOO_MANY_OPEN_FILES, kTooManyOpen},
    WindowsEntry{ERROR_FILE_TOO_LARGE, kTooLarge},
    WindowsEntry{ERROR_IO_DEVICE, kIoError},
    WindowsEntry{ERROR_CRC, kIoError},
    WindowsEntry{ERROR_READ_FAULT, kIoError},
    WindowsEntry{ERROR_WRITE_FAULT, kIoError},
    WindowsEntry{ERROR_GEN_FAILURE, kIoError},
};
#endif

}  // namespace

const char* ErrnoReason(int err) { return Find(kErrnoReasons, err); }

#ifdef _WIN32
const char* WindowsErrorReason(unsigned long code) {
  return Find(kWindowsReasons, code);
}
#endif

}  // namespace ilo
