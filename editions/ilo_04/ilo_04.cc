// Edition 4.0: number entry, a new pair at every prompt, two fixed verdicts.
// A token that is not a number is judged wrong.

#include "editions/editions.h"
#include "kernel/iloczynek.h"

namespace ilo {

int Ilo04Main(Platform& platform) {
  WriteBanner(platform, "4.0");
  return RunNumberDrill(
      platform, PairPolicy::kNewPairEachPrompt, [&](bool right, Pair /*pair*/) {
        SlowTypeUnguarded(platform, right ? "Odpowiedz jest prawidlowa!"
                                          : "Niestety odpowiedz jest zla!!!");
      });
}

}  // namespace ilo
