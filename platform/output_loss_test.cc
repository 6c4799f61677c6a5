// What a failed write to standard output leads to, as a table of every
// case: the rule both console platforms' Write follow, tested in every
// build.

#include "platform/output_loss.h"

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

}  // namespace
}  // namespace ilo
