// Edition 6.0 in its four builds: edition 5.0 with a correction line after
// a wrong answer.
//   a: the plain correction line, written before the typed verdict;
//   b: the typed correction after the verdict, unguarded typing (so a right
//      answer leaves a line of five blanks);
//   c: as b with guarded typing;
//   d: as c, and a missed pair is asked again.
// A token that is not a number is judged wrong.

#include <string>
#include <string_view>

#include "editions/editions.h"
#include "kernel/iloczynek.h"

namespace ilo {
namespace {

// Where the correction of a wrong answer goes.
enum class CorrectionLine {
  kPlainBeforeVerdict,  // written at once, then the verdict is typed
  kTypedAfterVerdict,   // typed after the verdict, empty after a right one
};

// What sets one build apart from the others.
struct BuildFacts {
  CorrectionLine correction;
  void (*type)(Platform&, std::string_view);  // SlowType or SlowTypeUnguarded
  bool repeat_on_wrong;                       // a missed pair is asked again
};

BuildFacts FactsOf(Build6 build) {
  switch (build) {
    case Build6::kA:
      return {CorrectionLine::kPlainBeforeVerdict, SlowTypeUnguarded, false};
    case Build6::kB:
      return {CorrectionLine::kTypedAfterVerdict, SlowTypeUnguarded, false};
    case Build6::kC:
      return {CorrectionLine::kTypedAfterVerdict, SlowType, false};
    case Build6::kD:
      return {CorrectionLine::kTypedAfterVerdict, SlowType, true};
  }
  return {CorrectionLine::kTypedAfterVerdict, SlowType, true};  // not reached
}

// The reply to a judged answer: a verdict, and after a wrong answer the
// correction, placed as the build places it.
void Reply(Platform& platform, const BuildFacts& facts, bool right, Pair pair) {
  const std::string_view verdict = PickVerdict(right);
  switch (facts.correction) {
    case CorrectionLine::kPlainBeforeVerdict:
      if (!right) WritePlainCorrection(platform, pair.Product());
      facts.type(platform, verdict);
      return;
    case CorrectionLine::kTypedAfterVerdict: {
      const std::string correction =
          right ? std::string() : MakeCorrection(pair.Product());
      facts.type(platform, verdict);
      facts.type(platform, correction);
      return;
    }
  }
}

}  // namespace

int Ilo06Main(Platform& platform, Build6 build) {
  const BuildFacts facts = FactsOf(build);
  WriteBanner(platform, "6.0");
  return RunNumberDrill(
      platform,
      facts.repeat_on_wrong ? PairPolicy::kRepeatOnWrong
                            : PairPolicy::kNewPairEachPrompt,
      [&](bool right, Pair pair) { Reply(platform, facts, right, pair); });
}

}  // namespace ilo
