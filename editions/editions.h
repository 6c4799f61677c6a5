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
#include <optional>
#include <string>
#include <vector>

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

// One question of a practice set: its pair, and whether it asks again a
// pair missed earlier in the set (a repeat, which is not one of the set's
// questions).
struct PracticeAsk {
  Pair pair;
  bool repeat = false;
  // The form it is asked in; one that does not fit the pair (FormFits)
  // asks the product.
  QuestionForm form = QuestionForm::kProduct;
};

// Where a practice set's questions come from, and what it says at its end
// beside the first tries.
class PracticeSource {
 public:
  virtual ~PracticeSource() = default;

  // The question with this number (every prompt counts, repeats too), or
  // none once the set is over.
  virtual std::optional<PracticeAsk> Next(Platform& platform,
                                          std::int32_t question) = 0;

  // The verdict on the answer to the question just given.
  virtual void Answered(bool /*right*/) {}

  // The summary's lines after "Za pierwszym razem" (what the pupil's
  // history says now), without line ends.
  virtual std::vector<std::string> Progress() { return {}; }
};

// A set of `questions` pairs drawn as the programs draw them, each missed
// pair asked again once, straight after its correction.
class DrawnPracticeAsks final : public PracticeSource {
 public:
  explicit DrawnPracticeAsks(std::int32_t questions) : questions_(questions) {}
  std::optional<PracticeAsk> Next(Platform& platform,
                                  std::int32_t question) override;
  void Answered(bool right) override;

 private:
  std::int32_t questions_;
  std::int32_t given_ = 0;
  PracticeAsk last_;
  bool again_ = false;
};

// The practice set of the web page: the line dialogue of edition 10.0 at
// the basic level (prompt, verdict texts from the message files, the
// correction) with no report file, its questions from `source`. It ends by
// itself once the source has no more questions, or after `questions` first
// asks and at most as many repeats again, whichever comes first; "koniec",
// the end of input and an interruption end it sooner, as they end 10.0. Its
// summary gives no grade: the first tries right ("Za pierwszym razem: 7 z
// 10") and the source's progress lines, then the closing pause.
// REQUIRES: questions >= 1.
int PracticeSet(Platform& platform, PracticeSource& source,
                std::int32_t questions);

// The summary block of a practice set: two empty lines, "Za pierwszym
// razem: <right> z <asked>" and each progress line, each with CR LF. A
// progress line keeps its printable ASCII characters only.
std::string FormatPracticeSummary(Count asked, Count first_right,
                                  const std::vector<std::string>& progress);

// The page's check against the clock: a question's time, and the time
// before the next question after one whose time ran out.
inline constexpr std::uint32_t kCheckLimitMs = 6000;
inline constexpr std::uint32_t kCheckGapMs = 3000;

// The check of the web page ("Sprawdzian"): the practice set's prompts and
// verdicts (products only, whatever form the source names) for `questions`
// questions from `source`, each asked once, with no correction and no
// repeat. With limit_ms > 0 each entry's wait ends after that long
// (AskLineWithin) where the platform can bound it: the question is then
// judged missed, "Czas minal." is typed, and the next question comes after
// kCheckGapMs, or sooner on ENTER (after the last, the summary at once).
// "koniec", the end of input and an interruption end it sooner. Its summary
// (FormatCheckSummary) gives the score and the facts missed, then the closing
// pause. The source is asked for questions only: it hears the verdicts through
// Platform::Judged. REQUIRES: questions >= 1.
int CheckSet(Platform& platform, PracticeSource& source, std::int32_t questions,
             std::uint32_t limit_ms);

// The summary block of a check: two empty lines, "Sprawdzian: <right> z
// <asked>", then "Do powtorki: 7 x 8 = 56, 6 x 9 = 54" for the facts missed
// in the order asked, or "Bez bledow.", each with CR LF.
std::string FormatCheckSummary(Count asked, Count right,
                               const std::vector<Pair>& missed);

// The table's routine PracticeMain runs a set of kPracticeQuestions with
// pairs drawn as the programs draw them, for a page that gives no pairs of
// its own.
inline constexpr std::int32_t kPracticeQuestions = 10;

}  // namespace ilo

#endif  // ILOCZYNEK_EDITIONS_EDITIONS_H_
