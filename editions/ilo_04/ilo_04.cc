// Edition 4.0: number entry, a new pair at every prompt, two fixed verdicts.
// A token that is not a number is judged wrong.

#include <cstdint>
#include <optional>

#include "editions/editions.h"
#include "kernel/iloczynek.h"

namespace ilo {

int Ilo04Main(Platform& platform) {
  WriteBanner(platform, "4.0");
  std::int32_t question = 0;
  for (;;) {
    question = NextQuestion(question);
    const Pair pair = DrawPair(platform, kBasicRange);
    const std::optional<NumberEntry> entry =
        AskNumber(platform, question, pair);
    if (!entry || IsQuitNumber(*entry)) return RunStatus(platform);
    const bool right = JudgeNumber(platform, *entry, pair, kBasicRange);
    SlowTypeUnguarded(platform, right ? "Odpowiedz jest prawidlowa!"
                                      : "Niestety odpowiedz jest zla!!!");
  }
}

}  // namespace ilo
