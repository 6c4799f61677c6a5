/*
 * Checks which verdict text a given seed leads to and the exact wording of the corrections.
 * PickVerdict depends on the shared seed, so the tests steer it through the clock: they look for a
 * clock value that gives the wanted draw, reseed, and use up the pair's two draws first.
 */
#include <string>

#include "gtest/gtest.h"
#include "kernel/iloczynek.h"
#include "testkit/fake_platform.h"
#include "testkit/generator_model.h"

namespace ilo {
namespace {

// A clock value whose third draw with range 5 after DrawPair is k.
std::uint32_t ClockForThirdDraw(std::uint32_t k) {
  return testing::ClockForDraws({{kBasicRange}, {kBasicRange}, {5, k}});
}

// The verdict is the third draw after the pair's reseed, and each draw
// gives the texts in this order.
TEST(VerdictTest, PickIsTheThirdDrawAfterTheReseed) {
  struct Case {
    std::string_view praise, scold;
  };
  const Case texts[] = {{"Bardzo dobrze", "Bardzo zle"},
                        {"Wspaniale", "Zle"},
                        {"Genialnie", "Zla odpowiedz"},
                        {"Doskonale", "Fatalnie"},
                        {"Dobrze", "Bledna odpowiedz"}};
  FakePlatform platform;
  for (std::uint32_t k = 0; k < 5; ++k) {
    const std::uint32_t clock = ClockForThirdDraw(k);
    platform.SetClock(clock);
    DrawPair(platform, kBasicRange);
    EXPECT_EQ(texts[k].praise, PickVerdict(true)) << k;
    // The praise used up the third draw, so the clock is set and the pair drawn again to bring the
    // scold to the same position.
    platform.SetClock(clock);
    DrawPair(platform, kBasicRange);
    EXPECT_EQ(texts[k].scold, PickVerdict(false)) << k;
  }
}

TEST(VerdictTest, PickDrawsOnceAndNeverReseeds) {
  FakePlatform platform;
  platform.SetClock(1000);
  Reseed(platform);
  RandomBelow(5);
  // One plain draw after a reseed sets the mark; PickVerdict after an equal reseed must leave the
  // same seed, which rules out a second draw.
  const std::uint32_t after_one_draw = CurrentSeed();

  Reseed(platform);
  PickVerdict(false);
  EXPECT_EQ(after_one_draw, CurrentSeed());
}

TEST(VerdictTest, CorrectionForms) {
  EXPECT_EQ("Prawidlowy wynik to 0.", MakeCorrection(0));
  EXPECT_EQ("Prawidlowy wynik to 56.", MakeCorrection(56));
  EXPECT_EQ("Prawidlowy wynik to 100.", MakeCorrection(100));
  EXPECT_EQ("Prawidlowy wynik to 900.", MakeCorrection(900));

  FakePlatform platform;
  WritePlainCorrection(platform, 0);
  // The transcript would also show a pause, so this proves the plain form is written without one.
  EXPECT_EQ("Prawidlowy wynik to 0\r\n", platform.Transcript());
}

}  // namespace
}  // namespace ilo
