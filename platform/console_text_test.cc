/*
 * Checks the UTF-8 rules on tables of byte strings, with no console involved. The first test runs
 * each text through both IsUtf8 and NeedsUtf8Console, so the two answers are pinned side by side;
 * the second gives UnfinishedUtf8Tail strings that stop at different points of a character. Each
 * row stands alone, so rows can be added in any order.
 */
#include "platform/console_text.h"

#include <string>

#include "gtest/gtest.h"

namespace ilo {
namespace {

TEST(ConsoleTextTest, OnlyNonAsciiUtf8NeedsAUtf8Console) {
  struct Case {
    // A std::string rather than a char pointer, so that the row with a NUL inside can give its
    // length (4) and keep the bytes after it.
    std::string text;
    bool utf8;
    // Differs from utf8 only in the rows without a byte above 127, the empty text included.
    bool needs_utf8_console;
    const char* what;
  };
  const Case cases[] = {
      {"", true, false, "empty"},
      {"Dobrze, tak trzymaj!", true, false, "plain ASCII"},
      {std::string("a\0b\x7f", 4), true, false, "NUL and DEL are ASCII"},
      {"\xc5\x9awietnie! \xc5\xbc\xc3\xb3\xc5\x82w", true, true,
       "Polish letters in UTF-8"},
      {"\xe2\x82\xac \xef\xbf\xbd", true, true, "three-byte forms"},
      {"\xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf", true, true,
       "four-byte forms up to U+10FFFF"},
      {"\x97wietnie! \xbe\xa2\x88w", false, false,
       "the same Polish text in code page 852"},
      {"\x8cwietnie!", false, false, "code page 1250"},
      {"\xc5\x9awietnie \xff", false, false, "UTF-8 with one stray byte"},
      {"\xc0\xaf", false, false, "overlong two-byte form"},
      {"\xe0\x80\xaf", false, false, "overlong three-byte form"},
      {"\xf0\x80\x80\xaf", false, false, "overlong four-byte form"},
      {"\xed\xa0\x80", false, false, "surrogate"},
      {"\xf4\x90\x80\x80", false, false, "above U+10FFFF"},
      {"\xf5\x80\x80\x80", false, false, "lead byte above F4"},
      {"\x80", false, false, "lone continuation byte"},
      {"abc\xc5", false, false, "cut short at the end"},
      {"\xe2\x82", false, false, "three-byte form cut short"},
      {"\xe2\x28\xa1", false, false, "ASCII inside a sequence"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.utf8, IsUtf8(c.text)) << c.what;
    EXPECT_EQ(c.needs_utf8_console, NeedsUtf8Console(c.text)) << c.what;
  }
}

TEST(ConsoleTextTest, UnfinishedUtf8TailIsTheStartOfACharacter) {
  struct Case {
    std::string bytes;
    // For "x\xf0\x9f\x98" the scan steps back over 98 and 9f to f0, whose length 4 exceeds the 3
    // bytes there: 3.
    std::size_t tail;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 0},
      {"\xc5", 1},  // lead of a two-byte form
      {"ab\xc5", 1},
      {"\xc5\x9a", 0},  // finished
      {"\xe2", 1},
      {"\xe2\x82", 2},
      {"\xe2\x82\xac", 0},
      {"x\xf0\x9f\x98", 3},
      {"\xf0\x9f\x98\x80", 0},
      {"\x80", 0},  // no lead
      {"\x80\x80\x80", 0},
      {"\xc0", 0},  // a lead that starts no character
      {"\xff", 0},
      {"\xe0\x80", 0},      // overlong: never finished
      {"\xed\xa0", 0},      // surrogate
      {"\xf4\x90", 0},      // above U+10FFFF
      {"\xc5\x9a\xc5", 1},  // a finished character, then a lead
      {"\x97", 0},          // code page 852
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.tail, UnfinishedUtf8Tail(c.bytes))
        << ::testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace ilo
