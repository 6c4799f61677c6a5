/*
 * Runs Ilo07Main on a FakePlatform with scripted answers and clock, then compares its transcript
 * with one assembled from Model. The model must draw pairs and texts in the order the program
 * does, since a text continues the sequence that a pair's clock reading began.
 */
#include <string>

#include "editions/editions.h"
#include "gtest/gtest.h"
#include "testkit/edition_test_util.h"
#include "testkit/fake_platform.h"

namespace ilo::testing {
namespace {

TEST(Ilo07Test, MissedPairIsAskedAgainWithoutReseeding) {
  for (std::uint32_t clock = 31337; clock < 31337 + 40 * 1000003u;
       clock += 1000003u) {
    Model model(clock, 1000003);
    const Pair first = model.Draw();
    const std::string_view praise1 = model.Praise();
    const Pair second = model.Draw();
    const std::string_view scold = model.Scold();
    const std::string_view praise2 = model.Praise();  // continues the sequence
    const Pair third = model.Draw();
    FakePlatform platform(RightAnswer(first) + "\n" + WrongAnswer(second) +
                          "\r\n" + RightAnswer(second) + "\nkoniec");
    platform.SetClock(clock, 1000003);
    EXPECT_EQ(0, Ilo07Main(platform));
    EXPECT_EQ(Banner("7.0") + Prompt(1, first) + Typed(praise1) +
                  Prompt(2, second) + Typed(scold) + Typed(Correction(second)) +
                  Prompt(3, second) + Typed(praise2) + Prompt(4, third),
              platform.Transcript())
        << "clock " << clock;
    // Four prompts but three readings: the missed pair is asked again as question 3 without a
    // draw, so only questions 1, 2 and 4 read the clock.
    EXPECT_EQ(3, platform.clock_reads());
  }
}

// The first eight entries are judged wrong, even 28 with a blank after it or a tab before it. The
// ninth, $1C, is hexadecimal: 1 * 16 + 12 = 28, so it earns praise.
TEST(Ilo07Test, TextsThatAreNotTheQuitWordAreWrongAnswers) {
  Model model(1000);
  const Pair pair = model.Draw();
  std::string expected = Banner("7.0");
  const int wrong_entries = 8;
  int question = 0;
  while (question < wrong_entries) {
    expected += Prompt(++question, pair);
    expected += Typed(model.Scold()) + Typed(Correction(pair));
  }
  expected += Prompt(++question, pair);
  expected += Typed(model.Praise());
  const Pair next = model.Draw();
  expected += Prompt(++question, next);
  FakePlatform platform(
      "Koniec\nKONIEC\n koniec\nkoniec \n\nabc\n28 \n\t28\n$1C\nkoniec\n");
  platform.SetClock(1000);
  EXPECT_EQ(0, Ilo07Main(platform));
  EXPECT_EQ(expected, platform.Transcript());
}

}  // namespace
}  // namespace ilo::testing
