#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "kernel/iloczynek.h"
#include "testkit/fake_platform.h"
#include "testkit/generator_model.h"

namespace ilo {
namespace {

const std::string kFile = "kpoz.txt";

TEST(CountLinesTest, ByteContents) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"", 0},
      {"Brawo", 1},
      {"Brawo\r\n", 1},
      {"Brawo\r\n\r\n", 2},
      {"\r\n", 1},
      {"a\nb\nc", 3},
      {"a\r\nb\r\nc\r\n", 3},
      {"a\rb\rc", 1},
      {"a\nb\n\x1a"
       "c\nd\n",
       2},
      {"\x1a", 0},
      {"a\nb\x1a"
       "c\nd\n",
       2},
  };
  for (const auto& [bytes, count] : cases) {
    FakePlatform platform;
    platform.files[kFile] = bytes;
    EXPECT_EQ(count, CountLines(platform, kFile)) << "'" << bytes << "'";
  }
}

TEST(CountLinesTest, AbsentFileOrDirectoryCountsZeroWithoutOpening) {
  FakePlatform platform;
  EXPECT_EQ(0, CountLines(platform, kFile));
  platform.directories.insert(kFile);
  platform.files[kFile] = "a\nb\n";
  EXPECT_EQ(0, CountLines(platform, kFile));
  EXPECT_EQ(0, platform.opens());
}

TEST(CountLinesTest, UnreadableFileCountsZeroAndSaysWhy) {
  FakePlatform platform;
  platform.unopenable.insert(kFile);
  FileTrouble trouble;
  EXPECT_EQ(0, CountLines(platform, kFile, &trouble));
  EXPECT_TRUE(trouble.failed);
  EXPECT_EQ("Permission denied", trouble.reason);

  platform.unopenable.clear();
  platform.files[kFile] = "a\nb\nc\n";
  platform.failing_reads.insert(kFile);
  trouble = {};
  EXPECT_EQ(0, CountLines(platform, kFile, &trouble));
  EXPECT_TRUE(trouble.failed);
}

TEST(CountLinesTest, ManyLinesAcrossChunks) {
  const std::vector<std::pair<std::string, int>> cases = {
      {std::string(10000, '\n'), 10000},
      {std::string(10000, '\n') + "a", 10001},
      {std::string(10000, '\n') + "a\x1a"
                                  "b\n",
       10001},
      {std::string(5000, '\n') + "\x1a" + std::string(5000, '\n'), 5000},
  };
  for (const auto& [bytes, count] : cases) {
    FakePlatform platform;
    platform.files[kFile] = bytes;
    EXPECT_EQ(count, CountLines(platform, kFile)) << bytes.size() << " bytes";
  }
}

// The clock value that makes PickLine draw index k of `count`.
std::uint32_t ClockForIndex(std::uint32_t k, std::uint32_t count) {
  return testing::ClockForDraws({{count, k}});
}

std::string PickAt(FakePlatform& platform, std::uint32_t k,
                   std::int32_t count) {
  platform.SetClock(ClockForIndex(k, static_cast<std::uint32_t>(count)));
  return PickLine(platform, kFile, "Bardzo dobrze", count);
}

TEST(PickLineTest, PicksTheDrawnLineOrTheDefault) {
  FakePlatform platform;
  platform.files[kFile] = "Brawo\r\n\r\nSuper\r\n  \r\n";
  EXPECT_EQ("Brawo", PickAt(platform, 0, 4));
  EXPECT_EQ("Bardzo dobrze", PickAt(platform, 1, 4));  // empty line
  EXPECT_EQ("Super", PickAt(platform, 2, 4));
  EXPECT_EQ("  ", PickAt(platform, 3, 4));             // blanks are a text
  EXPECT_EQ("Bardzo dobrze", PickAt(platform, 4, 6));  // past the last line
  EXPECT_EQ("Brawo", PickAt(platform, 0, 0));          // count 0 takes line 0
}

TEST(PickLineTest, OnlyLinesBelowTheCountAreChosen) {
  FakePlatform platform;
  platform.files[kFile] = "a\nb\nc\nd\ne\n";
  std::set<std::string> seen;
  for (std::uint32_t clock = 0; clock < 200; ++clock) {
    platform.SetClock(clock * 7919u);
    seen.insert(PickLine(platform, kFile, "-", 2));
  }
  EXPECT_EQ((std::set<std::string>{"a", "b"}), seen);
}

TEST(PickLineTest, ReseedsThenDrawsOnce) {
  FakePlatform platform;
  platform.files[kFile] = "a\nb\nc\n";
  platform.SetClock(1000);
  PickLine(platform, kFile, "-", 3);
  const std::uint32_t seed = CurrentSeed();
  Reseed(platform);  // the same clock value again
  RandomBelow(3);
  EXPECT_EQ(seed, CurrentSeed());
  EXPECT_EQ(2, platform.clock_reads());
}

TEST(PickLineTest, AbsentOrUnreadableFileDrawsNothing) {
  FakePlatform platform;
  platform.SetClock(5);
  Reseed(platform);
  const std::uint32_t seed = CurrentSeed();
  EXPECT_EQ("Bardzo zle", PickLine(platform, kFile, "Bardzo zle", 3));
  platform.directories.insert(kFile);
  EXPECT_EQ("Bardzo zle", PickLine(platform, kFile, "Bardzo zle", 3));
  platform.directories.clear();
  platform.unopenable.insert(kFile);
  FileTrouble trouble;
  EXPECT_EQ("Bardzo zle", PickLine(platform, kFile, "Bardzo zle", 3, &trouble));
  EXPECT_TRUE(trouble.failed);
  EXPECT_EQ(seed, CurrentSeed());
  EXPECT_EQ(1, platform.clock_reads());
}

TEST(PickLineTest, ReadErrorGivesTheDefault) {
  FakePlatform platform;
  platform.files[kFile] = "a\nb\nc\n";
  platform.failing_reads.insert(kFile);
  FileTrouble trouble;
  // The read error comes after the last line: only a pick past it meets it.
  platform.SetClock(ClockForIndex(0, 4));
  EXPECT_EQ("a", PickLine(platform, kFile, "-", 4, &trouble));
  EXPECT_FALSE(trouble.failed);
  platform.SetClock(ClockForIndex(3, 4));
  EXPECT_EQ("-", PickLine(platform, kFile, "-", 4, &trouble));
  EXPECT_TRUE(trouble.failed);
}

TEST(PickLineTest, PickedLineCutShortByAReadErrorGivesTheDefault) {
  // The read fails in the middle of the picked line: what was read of it
  // is not a line of the file.
  const std::vector<std::string> files = {
      "a\nbroken off",
      "a\r\n" + std::string(100000, 'q'),  // beyond the reader's buffer
  };
  for (const std::string& contents : files) {
    FakePlatform platform;
    platform.files[kFile] = contents;
    platform.failing_reads.insert(kFile);
    platform.SetClock(ClockForIndex(1, 2));
    FileTrouble trouble;
    EXPECT_EQ("Bardzo dobrze",
              PickLine(platform, kFile, "Bardzo dobrze", 2, &trouble))
        << contents.substr(0, 20);
    EXPECT_TRUE(trouble.failed);
  }
}

TEST(PickLineTest, CtrlZEndsTheFile) {
  FakePlatform platform;
  platform.files[kFile] =
      "a\nb\n\x1a"
      "c\n";
  EXPECT_EQ("b", PickAt(platform, 1, 3));
  EXPECT_EQ("Bardzo dobrze", PickAt(platform, 2, 3));
}

// A line of several thousand characters is returned whole up to
// kMaxMessageLineBytes; a longer one is cut there, and the lines after it
// are counted and picked as they stand. The file is read forwards only.
TEST(PickLineTest, LongLineIsCutAtTheBound) {
  for (std::size_t length : {std::size_t{3000}, kMaxMessageLineBytes,
                             kMaxMessageLineBytes + 1, std::size_t{100000}}) {
    SCOPED_TRACE(length);
    FakePlatform platform;
    const std::string line(length, 'q');
    platform.files[kFile] = "a\r\n" + line + "\r\nc";
    platform.failing_seeks.insert(kFile);
    EXPECT_EQ(3, CountLines(platform, kFile));
    EXPECT_EQ(line.substr(0, kMaxMessageLineBytes), PickAt(platform, 1, 3));
    EXPECT_EQ("c", PickAt(platform, 2, 3));
  }
}

// The bytes of `text` in UTF-16 with its byte-order mark first.
std::string Utf16(const std::u16string& text, bool little_endian) {
  std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += little_endian ? low : high;
    bytes += little_endian ? high : low;
  }
  return bytes;
}

// Notepad's encodings: "UTF-8 with BOM" loses its mark, "Unicode" (UTF-16
// LE) and "Unicode big endian" are read as UTF-8 text by the same line
// rules (CR LF, a lone CR, Ctrl-Z at a line's start); the file is read in
// chunks of 7 bytes, so code units and pairs are split between reads. A
// surrogate without its pair and a last odd byte become U+FFFD. The first
// bytes of a mark that goes no further are text.
TEST(MessageFileTextTest, MarksAndUtf16) {
  const std::u16string polish =
      u"\u015Awietnie!\r\n\r\nZ\u0142a odpowied\u017A \U0001F600\r\n"
      u"a\rb\r\n\u001A"
      u"dalej\r\n";
  const std::vector<std::string> polish_lines = {
      "\xC5\x9Awietnie!", "",
      "Z\xC5\x82"
      "a odpowied\xC5\xBA \xF0\x9F\x98\x80",
      "ab"};
  struct Case {
    const char* name;
    std::string bytes;
    TextForm form;
    std::vector<std::string> lines;  // up to the Ctrl-Z
  };
  const Case cases[] = {
      {"UTF-8 with its mark",
       "\xEF\xBB\xBF"
       "Brawo\r\nSuper\r\n",
       TextForm::kUtf8WithMark,
       {"Brawo", "Super"}},
      {"UTF-16 LE", Utf16(polish, true), TextForm::kUtf16Le, polish_lines},
      {"UTF-16 BE", Utf16(polish, false), TextForm::kUtf16Be, polish_lines},
      {"UTF-16 LE, a lone surrogate and an odd last byte",
       Utf16(u"a\xD800"
             u"b\r\n\xDC00\r\n",
             true) +
           "c",
       TextForm::kUtf16Le,
       {"a\xEF\xBF\xBD"
        "b",
        "\xEF\xBF\xBD", "\xEF\xBF\xBD"}},
      {"UTF-16 LE, a high surrogate at the end",
       Utf16(u"x\xD83D", true),
       TextForm::kUtf16Le,
       {"x\xEF\xBF\xBD"}},
      {"the start of a mark only",
       "\xEF\xBB"
       "a\r\n",
       TextForm::kBytes,
       {"\xEF\xBB"
        "a"}},
      {"a mark's first byte as a line",
       "\xFF\n\xFE\n",
       TextForm::kBytes,
       {"\xFF", "\xFE"}},
      {"no mark", "Brawo\r\n", TextForm::kBytes, {"Brawo"}},
      {"only a mark", "\xFF\xFE", TextForm::kUtf16Le, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.form, MessageFileForm(c.bytes));
    FakePlatform platform;
    platform.files[kFile] = c.bytes;
    const auto count = static_cast<std::int32_t>(c.lines.size());
    EXPECT_EQ(count, CountLines(platform, kFile));
    for (std::size_t k = 0; k < c.lines.size(); ++k) {
      EXPECT_EQ(c.lines[k].empty() ? "Bardzo dobrze" : c.lines[k],
                PickAt(platform, static_cast<std::uint32_t>(k), count))
          << "line " << k;
    }
  }
}

// A UTF-16 line is cut at kMaxMessageLineBytes of its UTF-8.
TEST(MessageFileTextTest, LongUtf16LineIsCutAtTheBound) {
  FakePlatform platform;
  platform.files[kFile] =
      Utf16(std::u16string(5000, u'\u0105') + u"\r\n", true);
  EXPECT_EQ(1, CountLines(platform, kFile));
  std::string expected;
  while (expected.size() < kMaxMessageLineBytes) expected += "\xC4\x85";
  EXPECT_EQ(expected, PickAt(platform, 0, 1));
}

// The bound of a message line falls on a character boundary in every form
// a file comes in: a line of `before` bytes of 'q', a character, and more
// text, for every place of the character around the bound. A character
// that the bound would split is dropped whole.
TEST(MessageFileTextTest, CutFallsOnACharacterBoundary) {
  struct Character {
    std::string utf8;
    std::u16string utf16;
  };
  const Character characters[] = {
      {"a", u"a"},
      {"\xC4\x85", u"\u0105"},              // a with ogonek
      {"\xE2\x82\xAC", u"\u20AC"},          // the euro sign
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // a smiling face
  };
  enum class Form { kUtf8, kUtf8WithMark, kUtf16Le, kUtf16Be };
  for (const Form form :
       {Form::kUtf8, Form::kUtf8WithMark, Form::kUtf16Le, Form::kUtf16Be}) {
    for (const Character& c : characters) {
      for (std::size_t before = kMaxMessageLineBytes - 4;
           before <= kMaxMessageLineBytes; ++before) {
        SCOPED_TRACE(::testing::Message()
                     << "form " << static_cast<int>(form) << ", "
                     << c.utf8.size() << "-byte character after " << before
                     << " bytes");
        const std::string line = std::string(before, 'q') + c.utf8 + "zz";
        FakePlatform platform;
        switch (form) {
          case Form::kUtf8:
            platform.files[kFile] = line + "\r\n";
            break;
          case Form::kUtf8WithMark:
            platform.files[kFile] = "\xEF\xBB\xBF" + line + "\r\n";
            break;
          case Form::kUtf16Le:
          case Form::kUtf16Be:
            platform.files[kFile] =
                Utf16(std::u16string(before, u'q') + c.utf16 + u"zz\r\n",
                      form == Form::kUtf16Le);
            break;
        }
        const bool fits = before + c.utf8.size() <= kMaxMessageLineBytes;
        EXPECT_EQ(fits ? line.substr(0, kMaxMessageLineBytes)
                       : std::string(before, 'q'),
                  PickAt(platform, 0, 1));
      }
    }
  }
}

}  // namespace
}  // namespace ilo
