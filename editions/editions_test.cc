// What every program does at its first prompt, over the table of editions:
// the quit signal and the end of input end the run at once, with nothing
// judged, no summary and no report.

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testkit/edition_test_util.h"
#include "testkit/fake_platform.h"

namespace ilo::testing {
namespace {

class EditionTest : public ::testing::TestWithParam<Edition> {
 protected:
  // Runs the edition on `input` with the clock at 1000 (the pair 4 x 7)
  // beside an older report, and checks what stays untouched.
  std::string Run(const std::string& input) {
    FakePlatform platform(input);
    platform.SetClock(1000);
    platform.files["raport.txt"] = "old report";
    EXPECT_EQ(0, GetParam().main(platform));
    EXPECT_EQ("old report", platform.files["raport.txt"]);
    EXPECT_TRUE(platform.attribute_resets.empty());
    EXPECT_TRUE(platform.error_lines().empty());
    return platform.Transcript();
  }

  // The banner, the level question where there is one, the first prompt.
  static std::string Opening() {
    return Banner(GetParam().version) +
           (GetParam().level ? kLevelQuestion : "") + Prompt(1, {4, 7});
  }
};

TEST_P(EditionTest, QuitAtTheFirstPromptEndsAtOnce) {
  const std::string quit = QuitInput(GetParam());
  std::string quit_crlf;
  for (char c : quit)
    quit_crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& input : {quit + "left over\n", quit_crlf}) {
    EXPECT_EQ(Opening(), Run(input)) << input;
  }
}

TEST_P(EditionTest, EndOfInputAtTheFirstPromptEndsTheRun) {
  // The line end that stands in for ENTER follows the prompt. Blanks and
  // line ends before the end are no number entry.
  const std::string level = GetParam().level ? "1\n" : "";
  std::vector<std::string> inputs = {level};
  if (GetParam().entry == Entry::kNumber) inputs.push_back("  \n");
  for (const std::string& input : inputs) {
    EXPECT_EQ(Opening() + "\r\n", Run(input)) << input;
  }
}

// Every judged entry is announced to the platform with its pair and the
// range it was drawn from; the quit signal is not. With the clock fixed
// every draw gives 4 x 7 (11 x 21 at 10.0's extended level).
TEST_P(EditionTest, EachJudgedEntryIsAnnounced) {
  const Edition& edition = GetParam();
  const std::string quit = edition.entry == Entry::kLine ? "koniec\n" : "-1\n";
  for (const char* level : {"1\n", "2\n"}) {
    if (!edition.level && std::string(level) == "2\n") continue;
    const bool extended = std::string(level) == "2\n";
    const Pair pair = extended ? Pair{11, 21} : Pair{4, 7};
    const std::string product = std::to_string(pair.Product());
    FakePlatform platform((edition.level ? level : "") + std::string("5\n") +
                          product + "\nx\n" + quit + "\n");
    platform.SetClock(1000);
    EXPECT_EQ(0, edition.main(platform));
    const std::vector<bool> results = {false, true, false};
    ASSERT_EQ(results.size(), platform.judgements.size()) << level;
    for (std::size_t i = 0; i < results.size(); ++i) {
      const Platform::Judgement& judged = platform.judgements[i];
      EXPECT_EQ(pair.left, judged.left) << i;
      EXPECT_EQ(pair.right, judged.right) << i;
      EXPECT_EQ(extended ? kExtendedRange : kBasicRange, judged.range) << i;
      EXPECT_EQ(results[i], judged.correct) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, EditionTest,
                         ::testing::ValuesIn(Editions()),
                         [](const ::testing::TestParamInfo<Edition>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ilo::testing
