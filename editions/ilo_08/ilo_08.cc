// Edition 8.0: edition 7.0 with a tally, the summary block with a grade and
// a closing pause. The end of standard input ends the run as "koniec" would.

#include <string>

#include "editions/editions.h"
#include "kernel/iloczynek.h"

namespace ilo {

int Ilo08Main(Platform& platform) {
  return Ilo08MainFrom(platform, RunStart());
}

int Ilo08MainFrom(Platform& platform, const RunStart& start) {
  WriteBanner(platform, "8.0");
  Tally tally{start.question, start.right, start.wrong};
  RunLineDrill(
      platform, kBasicRange,
      [](bool right) { return std::string(PickVerdict(right)); }, &tally);
  // Every prompt but the last was judged.
  const Count asked = tally.right + tally.wrong;
  if (asked > 0) {
    WriteSummary(platform, asked, tally.right, tally.wrong,
                 SummaryForm::kEdition8);
    WaitForEnter(platform);
  }
  return RunStatus(platform);
}

}  // namespace ilo
