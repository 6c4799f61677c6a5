/*
 * Checks the error texts row by row: each table pairs a code with its expected text, or with
 * nullptr where the lookup must find none, and one helper runs the errno and the Windows tables
 * alike. On Windows a further test covers the whole path to a message, from the Polish text
 * through the system's own to the bare number.
 */
#include "platform/error_reasons.h"

#include <cerrno>
#include <cstddef>
#include <string>

#include "gtest/gtest.h"

#ifdef _WIN32
#include "platform/windows_api.h"
#endif

namespace ilo {
namespace {

// One row type serves both lookups: the code is held as a long, and each test's lambda casts it to
// the type its function takes.
struct ReasonCase {
  long code;
  const char* text;  // nullptr: the system's own text stays
};

template <std::size_t n, typename Lookup>
void ExpectReasons(const ReasonCase (&cases)[n], Lookup lookup) {
  for (const ReasonCase& c : cases) {
    const char* text = lookup(c.code);
    if (c.text == nullptr) {
      // The message is put together only when the check fails, and text is then not null, so
      // streaming it is defined.
      EXPECT_EQ(nullptr, text) << c.code << ": " << text;
    } else {
      // A missing text leaves the helper at once, skipping the remaining rows, because the
      // comparison below needs a string.
      ASSERT_NE(nullptr, text) << c.code;
      EXPECT_STREQ(c.text, text) << c.code;
    }
  }
}

TEST(ErrorReasonsTest, ErrnoValues) {
  // The texts are spelled out because the constants are local to error_reasons.cc; a change of
  // wording there must be made here too. The last rows cover success, errors without a Polish
  // text, and numbers below and above the table's.
  const ReasonCase cases[] = {
      {EACCES, "brak uprawnien"},
      {EPERM, "brak uprawnien"},
      {ENOSPC, "brak miejsca na dysku"},
#ifdef EDQUOT
      {EDQUOT, "brak miejsca na dysku (przekroczony limit uzytkownika)"},
#endif
      {EROFS, "system plikow tylko do odczytu"},
      {EISDIR, "to jest katalog"},
      {ENOENT, "nie ma takiego pliku ani katalogu"},
      {EMFILE, "za duzo otwartych plikow"},
      {ENFILE, "za duzo otwartych plikow"},
      {EFBIG, "plik jest za duzy"},
      {EIO, "blad wejscia/wyjscia"},
      {0, nullptr},
      {EXDEV, nullptr},
      {EBUSY, nullptr},
      {EPIPE, nullptr},
      {EBADF, nullptr},
      {-1, nullptr},
      {100000, nullptr},
  };
  ExpectReasons(cases,
                [](long code) { return ErrnoReason(static_cast<int>(code)); });
}

#ifdef _WIN32
TEST(ErrorReasonsTest, WindowsCodes) {
  const ReasonCase cases[] = {
      {ERROR_ACCESS_DENIED, "brak uprawnien"},
      {ERROR_NETWORK_ACCESS_DENIED, "brak uprawnien"},
      {ERROR_DISK_FULL, "brak miejsca na dysku"},
      {ERROR_HANDLE_DISK_FULL, "brak miejsca na dysku"},
      {kErrorDiskQuotaExceeded,
       "brak miejsca na dysku (przekroczony limit uzytkownika)"},
      {ERROR_WRITE_PROTECT, "system plikow tylko do odczytu"},
      {kErrorDirectoryNotSupported, "to jest katalog"},
      {ERROR_FILE_NOT_FOUND, "nie ma takiego pliku ani katalogu"},
      {ERROR_PATH_NOT_FOUND, "nie ma takiego pliku ani katalogu"},
      {ERROR_TOO_MANY_OPEN_FILES, "za duzo otwartych plikow"},
      {ERROR_FILE_TOO_LARGE, "plik jest za duzy"},
      {ERROR_IO_DEVICE, "blad wejscia/wyjscia"},
      {ERROR_CRC, "blad wejscia/wyjscia"},
      {ERROR_READ_FAULT, "blad wejscia/wyjscia"},
      {ERROR_WRITE_FAULT, "blad wejscia/wyjscia"},
      {ERROR_GEN_FAILURE, "blad wejscia/wyjscia"},
      {ERROR_SUCCESS, nullptr},
      {ERROR_SHARING_VIOLATION, nullptr},
      {ERROR_NOT_SAME_DEVICE, nullptr},
      {ERROR_BROKEN_PIPE, nullptr},
      {ERROR_FILE_EXISTS, nullptr},
  };
  ExpectReasons(cases, [](long code) {
    return WindowsErrorReason(static_cast<unsigned long>(code));
  });
}

// The text the programs and the launcher give: the Polish one where there
// is one, else the system's own without its line end and full stop, else
// the number.
TEST(ErrorReasonsTest, WindowsErrorTexts) {
  EXPECT_EQ("brak uprawnien", WindowsErrorText(ERROR_ACCESS_DENIED));
  // This code has no Polish text, so the system supplies one. Its wording can vary with the
  // system's language, so only its form is checked.
  const std::string sharing = WindowsErrorText(ERROR_SHARING_VIOLATION);
  // back() below is undefined on an empty string.
  ASSERT_FALSE(sharing.empty());
  EXPECT_EQ(std::string::npos, sharing.find_first_of("\r\n")) << sharing;
  EXPECT_NE('.', sharing.back()) << sharing;
  // A text starting with "blad " would mean the fallback to the number was taken.
  EXPECT_NE(0u, sharing.find("blad ")) << sharing;
  // The system has no message for this number, so the result stays empty and becomes "blad " plus
  // the digits.
  EXPECT_EQ("blad 987654", WindowsErrorText(987654));
}
#endif

}  // namespace
}  // namespace ilo
