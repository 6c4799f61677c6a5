#include "platform/error_reasons.h"

#include <cerrno>
#include <cstddef>

#ifdef _WIN32
#include "platform/windows_api.h"
#endif

namespace ilo {
namespace {

constexpr char kNoPermission[] = "brak uprawnien";
constexpr char kNoSpace[] = "brak miejsca na dysku";
constexpr char kQuotaExceeded[] =
    "brak miejsca na dysku (przekroczony limit uzytkownika)";
constexpr char kReadOnly[] = "system plikow tylko do odczytu";
constexpr char kIsDirectory[] = "to jest katalog";
constexpr char kNoSuchFile[] = "nie ma takiego pliku ani katalogu";
constexpr char kTooManyOpen[] = "za duzo otwartych plikow";
constexpr char kTooLarge[] = "plik jest za duzy";
constexpr char kIoError[] = "blad wejscia/wyjscia";

template <typename Code>
struct Reason {
  Code code;
  const char* text;
};

template <typename Code, std::size_t n>
const char* Find(const Reason<Code> (&table)[n], Code code) {
  for (const Reason<Code>& reason : table) {
    if (reason.code == code) return reason.text;
  }
  return nullptr;
}

constexpr Reason<int> kErrnoReasons[] = {
    {EACCES, kNoPermission},  {EPERM, kNoPermission}, {ENOSPC, kNoSpace},
#ifdef EDQUOT
    {EDQUOT, kQuotaExceeded},
#endif
    {EROFS, kReadOnly},       {EISDIR, kIsDirectory}, {ENOENT, kNoSuchFile},
    {EMFILE, kTooManyOpen},   {ENFILE, kTooManyOpen}, {EFBIG, kTooLarge},
    {EIO, kIoError},
};

#ifdef _WIN32
constexpr Reason<unsigned long> kWindowsReasons[] = {
    {ERROR_ACCESS_DENIED, kNoPermission},
    {ERROR_NETWORK_ACCESS_DENIED, kNoPermission},
    {ERROR_DISK_FULL, kNoSpace},
    {ERROR_HANDLE_DISK_FULL, kNoSpace},
    {kErrorDiskQuotaExceeded, kQuotaExceeded},
    {ERROR_WRITE_PROTECT, kReadOnly},
    {kErrorDirectoryNotSupported, kIsDirectory},
    {ERROR_FILE_NOT_FOUND, kNoSuchFile},
    {ERROR_PATH_NOT_FOUND, kNoSuchFile},
    {ERROR_TOO_MANY_OPEN_FILES, kTooManyOpen},
    {ERROR_FILE_TOO_LARGE, kTooLarge},
    {ERROR_IO_DEVICE, kIoError},
    {ERROR_CRC, kIoError},
    {ERROR_READ_FAULT, kIoError},
    {ERROR_WRITE_FAULT, kIoError},
    {ERROR_GEN_FAILURE, kIoError},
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
