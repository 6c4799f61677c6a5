// The drill of the line-entry editions: ask, judge, type the verdict and
// the correction, until the quit word or the last question of a set.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "kernel/iloczynek.h"

namespace ilo {

void RunLineDrill(Platform& platform, PairSource& pairs,
                  const std::function<std::string(bool right)>& verdict,
                  Tally* tally, std::optional<std::int32_t> last_question) {
  bool new_pair = true;
  Pair pair;
  for (;;) {
    tally->question = NextQuestion(tally->question);
    if (new_pair) pair = pairs.Next(platform, tally->question);
    const std::optional<std::string> entry =
        AskLine(platform, tally->question, pair);
    // Once standard output is lost, nothing more is shown: an entry read
    // after that (a pipe's input read ahead) answers no question the pupil
    // saw, so it is neither judged nor counted.
    if (!entry || platform.OutputLost() || IsQuitWord(*entry)) return;
    const bool right = JudgeLine(platform, *entry, pair, pairs.Range());
    new_pair = right;
    const std::string text = verdict(right);
    std::string correction;
    if (right) {
      ++tally->right;
    } else {
      ++tally->wrong;
      correction = MakeCorrection(pair.Product());
    }
    SlowType(platform, text);
    SlowType(platform, correction);
    if (last_question && tally->question == *last_question) return;
  }
}

void RunLineDrill(Platform& platform, std::uint32_t range,
                  const std::function<std::string(bool right)>& verdict,
                  Tally* tally) {
  DrawnPairs pairs(range);
  RunLineDrill(platform, pairs, verdict, tally);
}

}  // namespace ilo
