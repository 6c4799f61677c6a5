// Helpers for the tests of the main routines: builders of the expected
// transcript in the form FakePlatform::Transcript() gives it (pauses as
// "{99}"); the generator's model that predicts pairs and picks is in
// testkit/generator_model.h.

#ifndef ILOCZYNEK_TESTKIT_EDITION_TEST_UTIL_H_
#define ILOCZYNEK_TESTKIT_EDITION_TEST_UTIL_H_

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/iloczynek.h"
#include "platform/platform.h"
#include "testkit/generator_model.h"

namespace ilo::testing {

// --- The console programs --------------------------------------------------
// What the tests need to know of each program's dialogue, all of it from the
// program table (editions/programs.tsv): the name, the edition, the entry
// and the routine, and what the tests expect of the dialogue (the again,
// verdicts, correction, summary and level columns, through the build's
// testkit/program_dialogues.h).

enum class Entry { kNumber, kLine };
enum class Verdicts { kFixed, kTables, kFiles };
enum class CorrectionStyle { kNone, kPlainBefore, kTypedUnguarded, kTyped };

struct Edition {
  const char* name;
  std::function<int(Platform&)> main;
  const char* version;
  Entry entry;
  bool repeat_on_wrong;
  Verdicts verdicts;
  CorrectionStyle correction;
  bool summary;  // summary block, closing pause (and 10.0's report)
  bool level;    // 10.0's level question
};

// Every console program, in the order of the program table.
const std::vector<Edition>& Editions();

// The input that quits at the first prompt: the quit number or word, after
// the level where the program asks for one.
std::string QuitInput(const Edition& edition);

void PrintTo(const Edition& edition, std::ostream* out);

// --- Expected output -------------------------------------------------------

// 10.0's level question, after the banner.
inline const std::string kLevelQuestion =
    "\r\nKtory poziom wybierasz: 1 - podstawowy, 2 - rozszerzony: ";
// The closing pause after the summary.
inline const std::string kClosingPause = "\r\nNacisnij klawisz ENTER...";

std::string Banner(std::string_view version);
std::string Prompt(int question, Pair pair);
// The guarded typing of `text`: nothing when empty.
std::string Typed(std::string_view text);
// The unguarded typing: five blanks and a line end even when empty.
std::string TypedUnguarded(std::string_view text);
std::string Correction(Pair pair);
// A number that is never the product of `pair`.
std::string WrongAnswer(Pair pair);
std::string RightAnswer(Pair pair);

}  // namespace ilo::testing

#endif  // ILOCZYNEK_TESTKIT_EDITION_TEST_UTIL_H_
