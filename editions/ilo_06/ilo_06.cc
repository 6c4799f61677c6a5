// Edition 6.0 in its four builds: edition 5.0 with a correction line after
// a wrong answer.
//   a: the plain correction line, written before the typed verdict;
//   b: the typed correction after the verdict, unguarded typing (so a right
//      answer leaves a line of five blanks);
//   c: as b with guarded typing;
//   d: as c, and a missed pair is asked again.
// A token that is not a number is judged wrong.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editions/editions.h"
#include "kernel/iloczynek.h"

namespace ilo {

int Ilo06Main(Platform& platform, Build6 build) {
  const bool repeat_on_wrong = build == Build6::kD;
  const bool guarded = build == Build6::kC || build == Build6::kD;
  auto type = guarded ? SlowType : SlowTypeUnguarded;

  WriteBanner(platform, "6.0");
  std::int32_t question = 0;
  bool new_pair = true;
  Pair pair;
  for (;;) {
    question = NextQuestion(question);
    if (new_pair || !repeat_on_wrong) pair = DrawPair(platform, kBasicRange);
    const std::optional<NumberEntry> entry =
        AskNumber(platform, question, pair);
    if (!entry || IsQuitNumber(*entry)) return RunStatus(platform);
    const bool right = JudgeNumber(platform, *entry, pair, kBasicRange);
    const std::string_view verdict = PickVerdict(right);
    new_pair = right;
    if (build == Build6::kA) {
      if (!right) WritePlainCorrection(platform, pair.Product());
      type(platform, verdict);
      continue;
    }
    const std::string correction =
        right ? std::string() : MakeCorrection(pair.Product());
    type(platform, verdict);
    type(platform, correction);
  }
}

}  // namespace ilo
