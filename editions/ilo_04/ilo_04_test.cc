/*
 * Plays whole runs of edition 4.0 on a fake platform with scripted input and clock, and compares
 * the full transcript. The first test predicts its pairs with a model given the same clock
 * settings.
 */
#include "editions/editions.h"
#include "gtest/gtest.h"
#include "testkit/edition_test_util.h"
#include "testkit/fake_platform.h"

namespace ilo::testing {
namespace {

const char kRight[] = "Odpowiedz jest prawidlowa!";
const char kWrong[] = "Niestety odpowiedz jest zla!!!";

TEST(Ilo04Test, NewPairAtEveryPromptAndFixedVerdicts) {
  Model model(1000, 7777);
  const Pair p1 = model.Draw(), p2 = model.Draw(), p3 = model.Draw(),
             p4 = model.Draw();
  // The 99 left on the second line is dropped, abc is judged wrong, and the blank line brings no
  // new prompt before -1 quits.
  FakePlatform platform(RightAnswer(p1) + "\n" + WrongAnswer(p2) +
                        " 99\nabc\n\n  -1\n");
  platform.SetClock(1000, 7777);
  EXPECT_EQ(0, Ilo04Main(platform));
  EXPECT_EQ(Banner("4.0") + Prompt(1, p1) + TypedUnguarded(kRight) +
                Prompt(2, p2) + TypedUnguarded(kWrong) + Prompt(3, p3) +
                TypedUnguarded(kWrong) + Prompt(4, p4),
            platform.Transcript());
  EXPECT_EQ(4, platform.clock_reads());
  // 26 and 30 are the verdict lengths, at 99 ms a character.
  EXPECT_EQ((26u + 30u + 30u) * 99u, platform.TotalSleepMs());
}

TEST(Ilo04Test, EndOfInputEndsTheRunLikeTheQuitNumber) {
  FakePlatform platform("28");  // last entry without a line end
  platform.SetClock(1000);
  EXPECT_EQ(0, Ilo04Main(platform));
  // With one clock value for both draws, 4 x 7 comes twice.
  EXPECT_EQ(Banner("4.0") + Prompt(1, {4, 7}) + TypedUnguarded(kRight) +
                Prompt(2, {4, 7}) + "\r\n",
            platform.Transcript());
}

}  // namespace
}  // namespace ilo::testing
