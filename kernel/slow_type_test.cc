/*
 * Runs both typing functions against a FakePlatform and checks the exact order of writes and
 * pauses. The guarded form differs from the other only for an empty text. Transcript shows a pause
 * as its milliseconds in braces, while the event list and the announcements show what the joined
 * text cannot: where one write ends and when the platform hears of the text.
 */
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "kernel/iloczynek.h"
#include "testkit/fake_platform.h"

namespace ilo {
namespace {

// Takes the function as a pointer, so one case can run through either form, each time on a fresh
// platform.
std::string Typed(void (*form)(Platform&, std::string_view),
                  std::string_view text) {
  FakePlatform platform;
  form(platform, text);
  return platform.Transcript();
}

TEST(SlowTypeTest, TypesEachCharacterThenPauses) {
  EXPECT_EQ("     D{99}o{99}b{99}r{99}z{99}e{99}\r\n",
            Typed(SlowType, "Dobrze"));
  EXPECT_EQ("     D{99}o{99}b{99}r{99}z{99}e{99}\r\n",
            Typed(SlowTypeUnguarded, "Dobrze"));
  EXPECT_EQ("     x{99}\r\n", Typed(SlowType, "x"));
  // The sixth blank belongs to the text and so has its own pause, unlike the five leading ones.
  EXPECT_EQ("      {99}a{99} {99}\r\n", Typed(SlowType, " a "));
  // Typing goes by bytes: a two-byte UTF-8 letter takes two writes with a pause between them.
  EXPECT_EQ("     \xc4{99}\x85{99}\r\n", Typed(SlowType, "\xc4\x85"));
}

TEST(SlowTypeTest, EmptyTextGuardedWritesNothing) {
  EXPECT_EQ("", Typed(SlowType, ""));
  EXPECT_EQ("     \r\n", Typed(SlowTypeUnguarded, ""));
}

TEST(SlowTypeTest, EveryByteIsItsOwnFlushedWrite) {
  FakePlatform platform;
  SlowType(platform, "Zle");
  EXPECT_EQ((std::vector<std::string>{" ", " ", " ", " ", " ", "Z", "l", "e",
                                      "\r\n"}),
            platform.Writes());
  // Five blanks, three pairs of write and pause, and the line end make 5 + 6 + 1 = 12 events; the
  // assertion keeps the indexes below in range.
  ASSERT_EQ(12u, platform.events().size());
  // Five blanks without pauses, then write and pause alternate.
  for (std::size_t i = 5; i < 11; i += 2) {
    EXPECT_EQ(FakePlatform::Event::kWrite, platform.events()[i].kind);
    EXPECT_EQ(FakePlatform::Event::kSleep, platform.events()[i + 1].kind);
    EXPECT_EQ(99u, platform.events()[i + 1].ms);
  }
  EXPECT_EQ(3u * 99u, platform.TotalSleepMs());
}

// The platform hears of each text before the first byte of its line goes
// out (the Windows console picks its code page then); a guarded empty text
// types nothing and announces nothing.
TEST(SlowTypeTest, AnnouncesTheTextBeforeTypingIt) {
  struct Case {
    void (*form)(Platform&, std::string_view);
    std::string text;
    std::size_t announcements;
  };
  const Case cases[] = {
      {SlowType, "\xc5\x9awietnie!", 1},
      {SlowTypeUnguarded, "Dobrze", 1},
      {SlowTypeUnguarded, "", 1},
      {SlowType, "", 0},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    // This earlier write makes the position measurable: a count of 1 means the announcement came
    // after the prompt but before the first leading blank.
    platform.Write("1) 2 x 3 = ");
    c.form(platform, c.text);
    ASSERT_EQ(c.announcements, platform.announced.size()) << c.text;
    // Nothing was announced, so there is no first element to look at.
    if (c.announcements == 0) continue;
    EXPECT_EQ(c.text, platform.announced[0].text);
    EXPECT_EQ(1u, platform.announced[0].writes_before) << c.text;
  }
}

}  // namespace
}  // namespace ilo
