#include "kernel/line_reader.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/fake_platform.h"

namespace ilo {
namespace {

// Lines of a message file's bytes, read in chunks of `chunk` bytes.
std::vector<std::string> FileLines(const std::string& bytes,
                                   std::size_t chunk) {
  StringSource source(bytes, chunk);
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

class MessageFileRulesTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MessageFileRulesTest, Lines) {
  const std::vector<FileCase> cases = {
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
  for (const FileCase& c : cases) {
    EXPECT_EQ(c.lines, FileLines(c.bytes, GetParam()))
        << "bytes '" << c.bytes << "'";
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

}  // namespace
}  // namespace ilo
