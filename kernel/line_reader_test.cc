#include "kernel/line_reader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "testkit/fake_platform.h"

namespace ilo {
namespace {

// Lines of a message file's bytes, read in chunks of `chunk` bytes, from a
// source that can seek (as files can) or not.
std::vector<std::string> FileLines(const std::string& bytes, std::size_t chunk,
                                   bool seekable = false) {
  StringSource source(bytes, chunk, false, seekable);
  std::vector<std::string> lines;
  std::string line;
  for (;;) {
    LineStatus status = ReadLine(source, &line, CtrlZ::kEndsFile);
    if (status == LineStatus::kEnd) break;
    lines.push_back(line);
    if (status == LineStatus::kLastLine) break;
  }
  return lines;
}

struct FileCase {
  std::string bytes;
  std::vector<std::string> lines;
};

const std::vector<FileCase>& RuleCases() {
  static const std::vector<FileCase> cases = {
      {"", {}},
      {"abc", {"abc"}},
      {"abc\r\n", {"abc"}},
      {"abc\r\n\r\n", {"abc", ""}},
      {"\r\n", {""}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"ab\rcd\r\n", {"abcd"}},
      {"a\rb\rc\r", {"abc"}},  // CR alone never ends a line
      {"one\ntwo\n\x1a"
       "three\n",
       {"one", "two"}},
      {"\x1a", {}},
      {"one\ntw\x1ao\nthree\n", {"one", "tw"}},  // Ctrl-Z inside a line
      {"\xef\xbb\xbf"
       "bom\n",
       {"\xef\xbb\xbf"
        "bom"}},
      {"  \n", {"  "}},
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {std::string(5000, 'x') + "\n" + "y", {std::string(5000, 'x'), "y"}},
  };
  return cases;
}

class MessageFileRulesTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MessageFileRulesTest, Lines) {
  for (const FileCase& c : RuleCases()) {
    EXPECT_EQ(c.lines, FileLines(c.bytes, GetParam()))
        << "bytes '" << c.bytes << "'";
  }
}

TEST_P(MessageFileRulesTest, SeekableSourceGivesTheSameLines) {
  for (const FileCase& c : RuleCases()) {
    EXPECT_EQ(c.lines, FileLines(c.bytes, GetParam(), /*seekable=*/true))
        << "bytes '" << c.bytes << "'";
  }
}

// SkipLines must agree with ReadLine: skipping everything counts the lines,
// and after skipping k lines the next line read is line k.
TEST_P(MessageFileRulesTest, SkipLinesAgreesWithReadLine) {
  std::vector<FileCase> cases = RuleCases();
  // Enough line ends in one chunk to fill the bulk counter's lanes.
  cases.push_back(
      {std::string(5000, '\n') + "z", std::vector<std::string>(5000, "")});
  cases.back().lines.push_back("z");
  for (const FileCase& c : cases) {
    StringSource all(c.bytes, GetParam());
    EXPECT_EQ(c.lines.size(),
              SkipLines(all, ~std::uint64_t{0}, CtrlZ::kEndsFile))
        << "bytes '" << c.bytes << "'";
    for (std::size_t k = 0; k <= c.lines.size() + 1; ++k) {
      if (k > 20 && k + 2 < c.lines.size()) continue;
      StringSource source(c.bytes, GetParam());
      EXPECT_EQ(std::min(k, c.lines.size()),
                SkipLines(source, k, CtrlZ::kEndsFile))
          << "k " << k << " bytes '" << c.bytes << "'";
      std::string line;
      LineStatus status = ReadLine(source, &line, CtrlZ::kEndsFile);
      if (k < c.lines.size()) {
        EXPECT_NE(LineStatus::kEnd, status) << "k " << k;
        EXPECT_EQ(c.lines[k], line)
            << "k " << k << " bytes '" << c.bytes << "'";
      } else {
        EXPECT_EQ(LineStatus::kEnd, status)
            << "k " << k << " bytes '" << c.bytes << "'";
      }
    }
  }
}

TEST_P(MessageFileRulesTest, SkipLinesTakesCtrlZAsTextWhenAsked) {
  const std::vector<std::pair<std::string, std::uint64_t>> cases = {
      {"a\n\x1a"
       "b\nc",
       3},
      {"\x1a", 1},
      {"a\x1a\n\n", 2},
      {"", 0}};
  for (const auto& [bytes, count] : cases) {
    StringSource source(bytes, GetParam());
    EXPECT_EQ(count, SkipLines(source, ~std::uint64_t{0}, CtrlZ::kIsText))
        << "bytes '" << bytes << "'";
  }
}

INSTANTIATE_TEST_SUITE_P(Chunks, MessageFileRulesTest,
                         ::testing::Values(1, 2, 3, 4096));

TEST(LineReaderTest, SkippingHoldsNoText) {
  StringSource source("first\nsecond\n", 3);
  EXPECT_EQ(LineStatus::kLine, ReadLine(source, nullptr, CtrlZ::kEndsFile));
  std::string line;
  EXPECT_EQ(LineStatus::kLine, ReadLine(source, &line, CtrlZ::kEndsFile));
  EXPECT_EQ("second", line);
  EXPECT_EQ(LineStatus::kEnd, ReadLine(source, &line, CtrlZ::kEndsFile));
  EXPECT_EQ("", line);
}

// A line longer than the limit keeps its first bytes (CRs dropped before
// they count); the rest is read up to the line end and dropped, so the next
// line starts where it should, and a Ctrl-Z in the dropped part still ends
// the file. No seek is needed, so a source that cannot go back reads alike.
TEST(LineReaderTest, LongLineKeepsItsFirstBytes) {
  const std::string long_line = "12\r3" + std::string(5000, 'x');
  for (std::size_t chunk : {1, 7, 4096}) {
    for (bool fail_seeks : {false, true}) {
      SCOPED_TRACE(chunk);
      StringSource source(
          "ab\n" + long_line + "\r\nc\n" + long_line + "\x1a" + "after\n",
          chunk, false, /*seekable=*/true, fail_seeks);
      const std::pair<LineStatus, std::string> expected[] = {
          {LineStatus::kLine, "ab"},
          {LineStatus::kLine, "123xxxxxxx"},
          {LineStatus::kLine, "c"},
          {LineStatus::kLastLine, "123xxxxxxx"}};
      for (const auto& [status, text] : expected) {
        std::string line;
        EXPECT_EQ(status, ReadLine(source, &line, CtrlZ::kEndsFile, 10));
        EXPECT_EQ(text, line);
      }
      EXPECT_FALSE(source.Failed());
    }
  }
}

// Without a limit a line is read whole.
TEST(LineReaderTest, LineWithoutALimitIsReadWhole) {
  const std::string long_line(100000, 'y');
  StringSource source(long_line + "\n", 4096);
  std::string line;
  EXPECT_EQ(LineStatus::kLine, ReadLine(source, &line, CtrlZ::kIsText));
  EXPECT_EQ(long_line, line);
}

// Where a text is cut at a byte bound: never inside a UTF-8 character,
// which is dropped whole; bytes that are no UTF-8 across the bound (a code
// page's letters, stray continuation bytes, bytes never in UTF-8) are cut
// at the bound.
TEST(CutBoundTest, FallsOnACharacterBoundary) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::size_t bound;
  };
  const Case cases[] = {
      {"abcdef", 4, 4},
      {"abcd", 4, 4},  // not longer than the bound: nothing cut
      {"ab\xC4\x85", 3, 2},
      {"ab\xC4\x85", 4, 4},
      {"ab\xC4\x85z", 4, 4},
      {"a\xE2\x82\xAC", 2, 1},
      {"a\xE2\x82\xAC", 3, 1},
      {"a\xE2\x82\xACz", 4, 4},
      {"a\xF0\x9F\x98\x80", 2, 1},
      {"a\xF0\x9F\x98\x80", 3, 1},
      {"a\xF0\x9F\x98\x80", 4, 1},
      {"a\xF0\x9F\x98\x80z", 5, 5},
      {"\xC4\x85", 1, 0},  // the first character alone
      // Windows-1250: "ąą" and "aą" are continuation bytes in UTF-8 terms.
      {"\xB9\xB9\xB9\xB9\xB9", 3, 3},
      {"a\xB9\xB9", 2, 2},
      // A 2-byte lead before two continuation bytes: no character of its.
      {"\xC4\x85\x85", 2, 2},
      // Bytes never in UTF-8 as leads.
      {"\xC0\x80", 1, 1},
      {"\xF5\x80\x80", 1, 1},
      {"\xFF\x80", 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.bound, CutBound(c.text, c.limit))
        << ::testing::PrintToString(c.text) << " at " << c.limit;
  }
}

}  // namespace
}  // namespace ilo
