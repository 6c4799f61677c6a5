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

INSTANTIATE_TEST_SUITE_P(AllPrograms, EditionTest,
                         ::testing::ValuesIn(Editions()),
                         [](const ::testing::TestParamInfo<Edition>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ilo::testing
