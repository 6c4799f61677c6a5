/*
 * Checks the end of a run: percentages and grades, the summary on the console, the report file and
 * the closing pause. The console block and the report share the same count lines and grade line
 * and differ in the blank lines around them. FakePlatform stands in for files, attributes and
 * error output, so both the success and the failure of a save can be seen.
 */
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "kernel/iloczynek.h"
#include "testkit/fake_platform.h"

namespace ilo {
namespace {

struct GradeCase {
  int asked;
  int right;
  int right_percent;
  int wrong_percent;
  std::string grade;
};

TEST(GradeTest, PercentagesAndGrades) {
  // Percentages are cut, not rounded, and the grade limits are exclusive: 47 of 49 is 95.9,
  // becomes 95 and misses the top grade, which 24 of 25 reaches with 96. The last case would
  // overflow if count * 100 were done in 32 bits.
  const std::vector<GradeCase> cases = {
      {1, 1, 100, 0, "Bardzo dobry (5.0)"},
      {1, 0, 0, 100, "Jedynka (1.0)"},
      {3, 1, 33, 66, "Jedynka (1.0)"},
      {3, 2, 66, 33, "Mierny (2.0)"},
      {20, 19, 95, 5, "Dobry (4.0)"},
      {25, 24, 96, 4, "Bardzo dobry (5.0)"},
      {49, 47, 95, 4, "Dobry (4.0)"},
      {10, 8, 80, 20, "Dostateczny (3.0)"},
      {100, 81, 81, 19, "Dobry (4.0)"},
      {10, 7, 70, 30, "Mierny (2.0)"},
      {7, 5, 71, 28, "Dostateczny (3.0)"},
      {2, 1, 50, 50, "Jedynka (1.0)"},
      {100, 51, 51, 49, "Mierny (2.0)"},
      {2147483647, 2147483647, 100, 0, "Bardzo dobry (5.0)"},
  };
  for (const GradeCase& c : cases) {
    EXPECT_EQ(c.right_percent, CalcPercent(c.right, c.asked))
        << c.right << " of " << c.asked;
    // The wrong share is cut on its own, not taken as 100 minus the right one, so 1 of 3 gives 33
    // and 66.
    EXPECT_EQ(c.wrong_percent, CalcPercent(c.asked - c.right, c.asked))
        << c.right << " of " << c.asked;
    EXPECT_EQ(c.grade, PickGrade(c.right_percent)) << c.right_percent;
  }
}

const char kCountLines[] =
    "Ilosc zadanych pytan: 3\r\n"
    "  Odpowiedzi poprawnych : 2 (66%)\r\n"
    "  Odpowiedzi negatywnych: 1 (33%)\r\n";

TEST(SummaryTest, BothForms) {
  FakePlatform platform;
  WriteSummary(platform, 3, 2, 1, SummaryForm::kEdition8);
  EXPECT_EQ(std::string("\r\n\r\n") + kCountLines +
                "Otrzymana ocena to: Mierny (2.0)\r\n",
            platform.Output());

  // A second platform starts with empty output, so the two forms do not mix.
  FakePlatform platform10;
  WriteSummary(platform10, 3, 2, 1, SummaryForm::kEdition10);
  EXPECT_EQ(std::string("\r\n\r\n") + kCountLines +
                "\r\nOtrzymana ocena to: Mierny (2.0)\r\n",
            platform10.Output());
  EXPECT_EQ(0u, platform10.TotalSleepMs());
}

TEST(ReportTest, FiveLinesWithCrLf) {
  EXPECT_EQ(
      std::string(kCountLines) + "\r\nOtrzymana ocena to: Mierny (2.0)\r\n",
      FormatReport(3, 2, 1));
  const std::string four = FormatReport(4, 3, 1);
  // The lines take 25, 35, 35, 2 and 39 bytes, each with its two-byte line end; 3 of 4 is 75
  // percent.
  EXPECT_EQ(136u, four.size());
  EXPECT_NE(std::string::npos,
            four.find("Otrzymana ocena to: Dostateczny (3.0)\r\n"));
}

TEST(ReportTest, ResetsAttributesThenReplacesTheFile) {
  FakePlatform platform;
  platform.files["raport.txt"] = "old";
  EXPECT_TRUE(WriteReport(platform, 3, 2, 1));
  EXPECT_EQ(FormatReport(3, 2, 1), platform.files["raport.txt"]);
  EXPECT_EQ(std::vector<std::string>{"raport.txt"}, platform.attribute_resets);
  // A successful save says nothing, neither on the console nor as an error.
  EXPECT_EQ("", platform.Output());
  EXPECT_TRUE(platform.error_lines().empty());
}

TEST(ReportTest, FailureKeepsTheOldReportAndSaysSo) {
  FakePlatform platform;
  platform.files["raport.txt"] = "old";
  platform.replace_fails = true;
  EXPECT_FALSE(WriteReport(platform, 3, 2, 1));
  EXPECT_EQ("old", platform.files["raport.txt"]);
  // The message goes to the error lines with the platform's reason at its end, and the normal
  // output stays empty.
  ASSERT_EQ(1u, platform.error_lines().size());
  EXPECT_EQ("nie mozna zapisac pliku raport.txt: No space left on device",
            platform.error_lines()[0]);
  EXPECT_EQ("", platform.Output());
}

TEST(WaitForEnterTest, ReadsOneLineOnly) {
  FakePlatform platform("anything typed\r\nnext\n");
  WaitForEnter(platform);
  EXPECT_EQ("\r\nNacisnij klawisz ENTER...", platform.Output());
  // The typed text has 14 bytes and its line end 2; "next" stays unread.
  EXPECT_EQ(16u, platform.input_consumed());
}

TEST(WaitForEnterTest, ReturnsAtTheEndOfInput) {
  FakePlatform platform("");
  WaitForEnter(platform);
  // No line end closes the pause here, because the fake reports neither an interruption nor a
  // typed end that leaves the line open.
  EXPECT_EQ("\r\nNacisnij klawisz ENTER...", platform.Output());
}

}  // namespace
}  // namespace ilo
