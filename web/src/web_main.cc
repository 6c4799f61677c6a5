// The web page's program: all nine drills in one module, and the practice
// set. The page creates a fresh instance of the module for every run, as a
// console starts a fresh process, and calls ilo_run with the program's
// number, or ilo_practice with the number of questions of a set.
//
// The page keeps a record of every run (its results view). The platform
// passes each judgement on to the page; the tally kept here passes on the
// run's counts after each one, with the percentage and the grade that the
// kernel's own routines give, so that a run cut short at any point is
// recorded with the figures its summary would show.

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "editions/program_routines.h"
#include "kernel/iloczynek.h"
#include "platform/platform.h"
#include "platform/platform_wrapper.h"

// clang-format off
EM_JS(void, ilo_host_tally, (double asked, double right, double wrong,
                             int percent, const char* grade), {
  const host = Module.iloHost;
  if (host.tally) {
    host.tally({ asked, right, wrong, percent, grade: UTF8ToString(grade) });
  }
});

// The pair of a practice question from the page: host.nextPair(question)
// gives { left, right }, both whole numbers 0..10, packed here as
// left * 256 + right; -1 when the host gives none or not such a pair.
EM_JS(int, ilo_host_pair, (int question), {
  const host = Module.iloHost;
  if (!host || typeof host.nextPair !== "function") return -1;
  const pair = host.nextPair(question);
  const factor = (value) => Number.isInteger(value) && value >= 0 && value <= 10;
  if (!pair || !factor(pair.left) || !factor(pair.right)) return -1;
  return pair.left * 256 + pair.right;
});
// clang-format on

namespace {

// The practice set's pairs as the page chooses them; drawn as the programs
// draw them (factors 0..10) where the page gives none.
class HostPairs final : public ilo::PairSource {
 public:
  std::uint32_t Range() const override { return ilo::kBasicRange; }
  ilo::Pair Next(ilo::Platform& platform, std::int32_t question) override {
    const int packed = ilo_host_pair(question);
    if (packed < 0) return ilo::DrawPair(platform, ilo::kBasicRange);
    return {packed / 256, packed % 256};
  }
};

// Counts the judgements as the editions' tallies do and tells the page.
class TallyingPlatform : public ilo::PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;

  void Judged(const Judgement& judgement) override {
    target().Judged(judgement);
    ++(judgement.correct ? right_ : wrong_);
    const ilo::Count asked = right_ + wrong_;
    const std::int32_t percent = ilo::CalcPercent(right_, asked);
    const std::string grade(ilo::PickGrade(percent));
    ilo_host_tally(static_cast<double>(asked), static_cast<double>(right_),
                   static_cast<double>(wrong_), percent, grade.c_str());
  }

 private:
  ilo::Count right_ = 0;
  ilo::Count wrong_ = 0;
};

// The programs by their numbers: their places in the program table
// (editions/programs.tsv), which the page reads too.
int RunProgram(ilo::Platform& platform, int program) {
  if (program < 0 ||
      static_cast<std::size_t>(program) >= ilo::kRoutines.size()) {
    return -1;
  }
  return ilo::kRoutines[static_cast<std::size_t>(program)](platform);
}

}  // namespace

// Runs one program to its end and gives its exit status; -1 for a number
// that names no program.
extern "C" EMSCRIPTEN_KEEPALIVE int ilo_run(int program) {
  auto system = ilo::MakeSystemPlatform();
  TallyingPlatform platform(*system);
  const int status = RunProgram(platform, program);
  platform.ExitForInterruption();
  return status;
}

// The largest practice set the page may ask for.
constexpr int kMaxPracticeQuestions = 1000;

// Runs a practice set of `questions` questions (1..1000), each new pair
// asked of the page's host (host.nextPair), to its end, and gives its exit
// status; -1 for a number of questions out of that range.
extern "C" EMSCRIPTEN_KEEPALIVE int ilo_practice(int questions) {
  if (questions < 1 || questions > kMaxPracticeQuestions) return -1;
  auto system = ilo::MakeSystemPlatform();
  TallyingPlatform platform(*system);
  HostPairs pairs;
  const int status = ilo::PracticeSet(platform, pairs, questions);
  platform.ExitForInterruption();
  return status;
}

// The number of lines of the message file `name` as the programs count
// them (CountLines: a byte-order mark, UTF-16, Ctrl-Z and the line rules),
// for the page's file panel. The host need only give the page's files
// (fileExists, readFile) and say that nothing has interrupted
// (interrupted, interruptions).
extern "C" EMSCRIPTEN_KEEPALIVE int ilo_count_lines(const char* name) {
  auto system = ilo::MakeSystemPlatform();
  return ilo::CountLines(*system, name);
}

// The grade text for a right percentage (0..100), as the summary gives it:
// the page draws the grade bands of its chart from these.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ilo_grade(int percent) {
  static std::string text;
  text = ilo::PickGrade(percent);
  return text.c_str();
}
