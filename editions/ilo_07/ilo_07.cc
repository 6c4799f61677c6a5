// Edition 7.0: line entry with the quit word "koniec", a missed pair asked
// again, the typed correction line after a wrong answer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editions/editions.h"
#include "kernel/iloczynek.h"

namespace ilo {

int Ilo07Main(Platform& platform) {
  WriteBanner(platform, "7.0");
  std::int32_t question = 0;
  bool new_pair = true;
  Pair pair;
  for (;;) {
    question = NextQuestion(question);
    if (new_pair) pair = DrawPair(platform, kBasicRange);
    const std::optional<std::string> entry = AskLine(platform, question, pair);
    if (!entry || IsQuitWord(*entry)) return RunStatus(platform);
    const bool right = JudgeLine(platform, *entry, pair, kBasicRange);
    const std::string_view verdict = PickVerdict(right);
    new_pair = right;
    const std::string correction =
        right ? std::string() : MakeCorrection(pair.Product());
    SlowType(platform, verdict);
    SlowType(platform, correction);
  }
}

}  // namespace ilo
