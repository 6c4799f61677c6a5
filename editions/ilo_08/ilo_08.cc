// Edition 8.0: edition 7.0 with a tally, the summary block with a grade and
// a closing pause. The end of standard input ends the run as "koniec" would.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editions/editions.h"
#include "kernel/iloczynek.h"

namespace ilo {

int Ilo08Main(Platform& platform) {
  return Ilo08MainFrom(platform, RunStart());
}

int Ilo08MainFrom(Platform& platform, const RunStart& start) {
  WriteBanner(platform, "8.0");
  std::int32_t question = start.question;
  Count right_count = start.right;
  Count wrong_count = start.wrong;
  bool new_pair = true;
  Pair pair;
  for (;;) {
    question = NextQuestion(question);
    if (new_pair) pair = DrawPair(platform, kBasicRange);
    const std::optional<std::string> entry = AskLine(platform, question, pair);
    if (!entry || IsQuitWord(*entry)) break;
    const bool right = JudgeLine(platform, *entry, pair, kBasicRange);
    const std::string_view verdict = PickVerdict(right);
    new_pair = right;
    std::string correction;
    if (right) {
      ++right_count;
    } else {
      ++wrong_count;
      correction = MakeCorrection(pair.Product());
    }
    SlowType(platform, verdict);
    SlowType(platform, correction);
  }
  // Every prompt but the last was judged.
  const Count asked = right_count + wrong_count;
  if (asked > 0) {
    WriteSummary(platform, asked, right_count, wrong_count,
                 SummaryForm::kEdition8);
    WaitForEnter(platform);
  }
  return RunStatus(platform);
}

}  // namespace ilo
