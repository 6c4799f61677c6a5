/*
 * Checks that edition 5.0 draws its verdicts in step with a model set to the same clock, and types
 * no correction after a wrong answer.
 */
#include "editions/editions.h"
#include "gtest/gtest.h"
#include "testkit/edition_test_util.h"
#include "testkit/fake_platform.h"

namespace ilo::testing {
namespace {

TEST(Ilo05bTest, VerdictsFromTheTablesWithoutCorrection) {
  for (std::uint32_t step : {1u, 99991u, 0x9E3779B9u}) {
    Model model(500, step);
    std::string input;
    std::string expected = Banner("5.0");
    for (int q = 1; q <= 6; ++q) {
      // Model calls follow the program's order: the pair first, then one verdict from the table
      // that fits the answer.
      const Pair pair = model.Draw();
      // Questions 3 and 6 are answered wrong, the other four right.
      const bool right = q % 3 != 0;
      input += (right ? RightAnswer(pair) : WrongAnswer(pair)) + "\n";
      expected += Prompt(q, pair) +
                  TypedUnguarded(right ? model.Praise() : model.Scold());
    }
    expected += Prompt(7, model.Draw());
    FakePlatform platform(input + "-1\n");
    platform.SetClock(500, step);
    EXPECT_EQ(0, Ilo05bMain(platform));
    EXPECT_EQ(expected, platform.Transcript()) << "clock step " << step;
  }
}

TEST(Ilo05bTest, NotANumberIsWrongAndEndOfInputEnds) {
  Model model(42);
  const Pair pair = model.Draw();
  const std::string_view scold = model.Scold();
  FakePlatform platform("12abc\n");
  platform.SetClock(42);
  EXPECT_EQ(0, Ilo05bMain(platform));
  // 12abc is one wrong token, not the number 12, and the unchanged clock repeats the pair.
  EXPECT_EQ(Banner("5.0") + Prompt(1, pair) + TypedUnguarded(scold) +
                Prompt(2, pair) + "\r\n",
            platform.Transcript());
}

}  // namespace
}  // namespace ilo::testing
