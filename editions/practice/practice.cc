// The practice set of the web page: the line drill of edition 10.0 at the
// basic level, with verdict texts from the message files, whose pairs come
// from the page (a PairSource) and which ends by itself after the set's
// last question. It writes no report file: the page keeps its record.

#include <algorithm>
#include <cstdint>

#include "editions/editions.h"
#include "kernel/iloczynek.h"

namespace ilo {

int PracticeSet(Platform& platform, PairSource& pairs, std::int32_t questions) {
  WriteTitledBanner(platform, "trening");
  // An interruption while the files are counted ends the drill before its
  // first prompt.
  MessageVerdicts verdicts(platform);
  Tally tally;
  RunLineDrill(
      platform, pairs, [&](bool right) { return verdicts.Pick(right); }, &tally,
      std::max<std::int32_t>(questions, 1));
  const Count asked = tally.right + tally.wrong;
  if (asked <= 0) return RunStatus(platform);
  WriteSummary(platform, asked, tally.right, tally.wrong,
               SummaryForm::kEdition10);
  WaitForEnter(platform);
  return RunStatus(platform);
}

int PracticeMain(Platform& platform) {
  DrawnPairs pairs(kBasicRange);
  return PracticeSet(platform, pairs, kPracticeQuestions);
}

}  // namespace ilo
