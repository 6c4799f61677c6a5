// The main routines of the programs. Each runs one whole drill over the
// platform it is given and returns the process's exit status. Their
// declarations, and the enums of the builds an edition has, come from the
// program table (editions/programs.tsv) through editions/main_routines.h;
// here are the routines beside them.
//
// When standard input ends at a prompt, every program writes the line end
// that ENTER would have echoed and then ends the run as its quit signal
// would at that prompt; none of them loops at the end of input. A failed
// read of standard input ends the run the same way, with exit status 1.
//
// An interruption (Platform::Interrupted()) ends the run as the quit signal
// would: the typing stops where it is and its line is closed, a prompt that
// waits gets the line end, and editions 8.0 and 10.0 close with the summary
// (10.0 also the report) and the closing pause. The routine then returns,
// and main() ends the process by the interruption. Edition 10.0 asks to
// catch hang-ups as well, so that its report is saved.

#ifndef ILOCZYNEK_EDITIONS_EDITIONS_H_
#define ILOCZYNEK_EDITIONS_EDITIONS_H_

#include <cstdint>

#include "editions/main_routines.h"
#include "kernel/iloczynek.h"
#include "platform/platform.h"

namespace ilo {

// Where a run's counters start: at 0 for every real run; tests start them
// near their limits.
struct RunStart {
  std::int32_t question = 0;  // the question number before the first prompt
  std::int64_t right = 0;
  std::int64_t wrong = 0;
};

// Editions 8.0 and 10.0 from a given start.
int Ilo08MainFrom(Platform& platform, const RunStart& start);
int Ilo10MainFrom(Platform& platform, const RunStart& start);

// The practice set of the web page: the dialogue of edition 10.0 at the
// basic level, with its pairs from `pairs` and no report file, that ends by
// itself after its last question (a missed pair asked again counts as a
// question of the set) with the summary and the closing pause; "koniec",
// the end of input and an interruption end it sooner, as they end 10.0.
// REQUIRES: questions >= 1.
int PracticeSet(Platform& platform, PairSource& pairs, std::int32_t questions);

// The table's routine PracticeMain runs a set of kPracticeQuestions with
// pairs drawn as the programs draw them, for a page that gives no pairs of
// its own.
inline constexpr std::int32_t kPracticeQuestions = 10;

}  // namespace ilo

#endif  // ILOCZYNEK_EDITIONS_EDITIONS_H_
