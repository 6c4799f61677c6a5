// Edition 5.0: edition 4.0 with verdicts drawn from the praise and scold
// tables. A token that is not a number is judged wrong.

#include <cstdint>
#include <optional>
#include <string_view>

#include "editions/editions.h"
#include "kernel/iloczynek.h"

namespace ilo {

int Ilo05bMain(Platform& platform) {
  WriteBanner(platform, "5.0");
  std::int32_t question = 0;
  for (;;) {
    question = NextQuestion(question);
    const Pair pair = DrawPair(platform, kBasicRange);
    const std::optional<NumberEntry> entry =
        AskNumber(platform, question, pair);
    if (!entry || IsQuitNumber(*entry)) return RunStatus(platform);
    const bool right = JudgeNumber(platform, *entry, pair, kBasicRange);
    const std::string_view verdict = PickVerdict(right);
    SlowTypeUnguarded(platform, verdict);
  }
}

}  // namespace ilo
