// Edition 5.0: edition 4.0 with verdicts drawn from the praise and scold
// tables. A token that is not a number is judged wrong.

#include "editions/editions.h"
#include "kernel/iloczynek.h"

namespace ilo {

int Ilo05bMain(Platform& platform) {
  WriteBanner(platform, "5.0");
  return RunNumberDrill(platform, PairPolicy::kNewPairEachPrompt,
                        [&](bool right, Pair /*pair*/) {
                          SlowTypeUnguarded(platform, PickVerdict(right));
                        });
}

}  // namespace ilo
