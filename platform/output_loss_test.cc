// What a failed write to standard output leads to, as a table of every
// case: the rule both console platforms' Write follow, tested in every
// build.

#include "platform/output_loss.h"

#include <string>

#include "gtest/gtest.h"

namespace ilo {
namespace {

TEST(OutputLossTest, EveryCase) {
  struct Case {
    bool hang_up_caught;
    bool interruption_pending;
    bool terminal_gone;
    OutputLoss action;
  };
  const Case cases[] = {
      // The terminal has gone: a hang-up, caught or not, whatever is
      // pending.
      {true, false, true, OutputLoss::kCaughtHangUp},
      {true, true, true, OutputLoss::kCaughtHangUp},
      {false, false, true, OutputLoss::kEndAsByHangUp},
      {false, true, true, OutputLoss::kEndAsByHangUp},
      // A record to save: the dialogue ends, said once unless interrupted.
      {true, true, false, OutputLoss::kLoseOutputQuietly},
      {true, false, false, OutputLoss::kLoseOutputAndSay},
      // Anything else ends the process.
      {false, true, false, OutputLoss::kEndByInterruption},
      {false, false, false, OutputLoss::kSayAndExit},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.action,
              WhenOutputFails(c.hang_up_caught, c.interruption_pending,
                              c.terminal_gone))
        << "caught " << c.hang_up_caught << ", pending "
        << c.interruption_pending << ", terminal gone " << c.terminal_gone;
  }
}

// The steps taken, in order, as letters: h (caught hang-up), H (ended as
// by a hang-up), l (output lost), s (said), i (ended by the interruption),
// x (exit status 1). Every step comes back here, so what follows one that
// ends the process is what runs when that one cannot.
class RecordedSteps final : public OutputLossSteps {
 public:
  void TakeAsCaughtHangUp() override { taken += 'h'; }
  void EndAsByHangUp() override { taken += 'H'; }
  void LoseOutput() override { taken += 'l'; }
  void SayOutputFailed() override { taken += 's'; }
  void EndByInterruption() override { taken += 'i'; }
  void ExitFailing() override { taken += 'x'; }

  std::string taken;
};

TEST(OutputLossTest, EachOutcomeTakesItsSteps) {
  struct Case {
    OutputLoss loss;
    const char* steps;
  };
  const Case cases[] = {
      {OutputLoss::kCaughtHangUp, "h"},
      {OutputLoss::kEndAsByHangUp, "H"},
      {OutputLoss::kLoseOutputQuietly, "l"},
      {OutputLoss::kLoseOutputAndSay, "ls"},
      // Said and failed after all when no interruption was pending.
      {OutputLoss::kEndByInterruption, "isx"},
      {OutputLoss::kSayAndExit, "sx"},
  };
  for (const Case& c : cases) {
    RecordedSteps steps;
    CarryOut(c.loss, steps);
    EXPECT_EQ(c.steps, steps.taken) << static_cast<int>(c.loss);
  }
}

}  // namespace
}  // namespace ilo
