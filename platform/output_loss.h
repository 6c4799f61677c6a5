// What a failed write to standard output leads to (Platform::Write): one
// rule for both console platforms, kept free of the operating system so that
// it can be tested as a table. Each system finds the facts its own way (a
// terminal that hangs up fails writes with EIO; a console that has gone
// fails every write); CarryOut takes the steps an outcome leads to, each
// system making each step its own way.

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

// What a system does for each outcome, each step its own way.
class OutputLossSteps {
 public:
  virtual ~OutputLossSteps() = default;

  // Takes the loss as the caught hang-up (the run closes as after one).
  virtual void TakeAsCaughtHangUp() = 0;
  // Ends the process as a hang-up ends it; does not come back.
  virtual void EndAsByHangUp() = 0;
  // Ends the dialogue, not the process (Platform::OutputLost()).
  virtual void LoseOutput() = 0;
  // Says on standard error that the output failed, and why.
  virtual void SayOutputFailed() = 0;
  // Ends the process by the pending interruption; comes back only if none
  // is pending after all.
  virtual void EndByInterruption() = 0;
  // Puts the terminal (console) back and ends with exit status 1.
  virtual void ExitFailing() = 0;
};

// Carries out what `loss` leads to, by the system's `steps`.
inline void CarryOut(OutputLoss loss, OutputLossSteps& steps) {
  switch (loss) {
    case OutputLoss::kCaughtHangUp:
      steps.TakeAsCaughtHangUp();
      return;
    case OutputLoss::kEndAsByHangUp:
      steps.EndAsByHangUp();
      return;
    case OutputLoss::kLoseOutputQuietly:
      steps.LoseOutput();
      return;
    case OutputLoss::kLoseOutputAndSay:
      steps.LoseOutput();
      steps.SayOutputFailed();
      return;
    case OutputLoss::kEndByInterruption:
      steps.EndByInterruption();
      break;
    case OutputLoss::kSayAndExit:
      break;
  }
  steps.SayOutputFailed();
  steps.ExitFailing();
}

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_OUTPUT_LOSS_H_
