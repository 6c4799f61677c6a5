// What a failed write to standard output leads to (Platform::Write): one
// rule for both console platforms, kept free of the operating system so that
// it can be tested as a table. Each system finds the facts its own way (a
// terminal that hangs up fails writes with EIO; a console that has gone
// fails every write) and carries the action out its own way.

#ifndef ILOCZYNEK_PLATFORM_OUTPUT_LOSS_H_
#define ILOCZYNEK_PLATFORM_OUTPUT_LOSS_H_

namespace ilo {

enum class OutputLoss {
  // The terminal (console) has gone, in a program that catches hang-ups:
  // that is its caught hang-up, and the run closes as after one, saying
  // nothing.
  kCaughtHangUp,
  // The terminal (console) has gone, in any other program: the process
  // ends as a hang-up ends it, never with exit status 1.
  kEndAsByHangUp,
  // A program that catches hang-ups has a record to save, so the dialogue
  // ends instead of the process (Platform::OutputLost()); nothing is said
  // when an interruption is pending, which explains the loss (the
  // interrupt key that ended the pipeline's reader), and one line on
  // standard error otherwise.
  kLoseOutputQuietly,
  kLoseOutputAndSay,
  // Any other program ends by the pending interruption, or else with a line
  // on standard error and exit status 1.
  kEndByInterruption,
  kSayAndExit,
};

constexpr OutputLoss WhenOutputFails(bool hang_up_caught,
                                     bool interruption_pending,
                                     bool terminal_gone) {
  if (terminal_gone) {
    return hang_up_caught ? OutputLoss::kCaughtHangUp
                          : OutputLoss::kEndAsByHangUp;
  }
  if (hang_up_caught) {
    return interruption_pending ? OutputLoss::kLoseOutputQuietly
                                : OutputLoss::kLoseOutputAndSay;
  }
  return interruption_pending ? OutputLoss::kEndByInterruption
                              : OutputLoss::kSayAndExit;
}

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_OUTPUT_LOSS_H_
