// The main routines of the nine programs. Each runs one whole drill over the
// platform it is given and returns the process's exit status.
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

int Ilo04Main(Platform& platform);
int Ilo05bMain(Platform& platform);

// The four builds of edition 6.0.
enum class Build6 { kA, kB, kC, kD };
int Ilo06Main(Platform& platform, Build6 build);

int Ilo07Main(Platform& platform);
int Ilo08Main(Platform& platform);
int Ilo08MainFrom(Platform& platform, const RunStart& start);
int Ilo10Main(Platform& platform);
int Ilo10MainFrom(Platform& platform, const RunStart& start);

// The practice set of the web page: the dialogue of edition 10.0 at the
// basic level, with its pairs from `pairs` and no report file, that ends by
// itself after its last question (a missed pair asked again counts as a
// question of the set) with the summary and the closing pause; "koniec",
// the end of input and an interruption end it sooner, as they end 10.0.
// REQUIRES: questions >= 1.
int PracticeSet(Platform& platform, PairSource& pairs, std::int32_t questions);

// A set of kPracticeQuestions with pairs drawn as the programs draw them:
// the table's routine for a page that gives no pairs of its own.
inline constexpr std::int32_t kPracticeQuestions = 10;
int PracticeMain(Platform& platform);

}  // namespace ilo

#endif  // ILOCZYNEK_EDITIONS_EDITIONS_H_
