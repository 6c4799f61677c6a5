// The web page's program: all nine drills in one module, and the practice
// set. The page creates a fresh instance of the module for every run, as a
// console starts a fresh process, and calls ilo_run with the program's
// number, ilo_practice with the number of questions of a set, or ilo_check
// with those of a check against the clock and its time per question.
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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A practice question from the page: host.nextAsk(question) gives
// { left, right, repeat, form }, both factors whole numbers below range
// (the basic table's, 0..10) and the
// form "quotient", "factor" or any other for the product,
// packed here as left * 256 + right, plus 65536 for a repeat and 131072
// times the form (QuestionForm); null when the set is over (-2); -1 when
// the host has no nextAsk or gives no such question.
EM_JS(int, ilo_host_ask, (int question, int range), {
  const host = Module.iloHost;
  if (!host || typeof host.nextAsk !== "function") return -1;
  const ask = host.nextAsk(question);
  if (ask === null) return -2;
  const factor = (value) => Number.isInteger(value) && value >= 0 && value < range;
  if (!ask || !factor(ask.left) || !factor(ask.right)) return -1;
  const form = ask.form === "quotient" ? 1 : ask.form === "factor" ? 2 : 0;
  return ask.left * 256 + ask.right + (ask.repeat === true ? 65536 : 0) + form * 131072;
});

// Line `index` of the practice set's progress (host.practiceProgress()
// gives a list of texts) into buffer, at most size bytes with its NUL;
// false past the last line.
EM_JS(int, ilo_host_progress_line, (int index, char* buffer, int size), {
  const host = Module.iloHost;
  if (!host || typeof host.practiceProgress !== "function") return 0;
  const lines = host.practiceProgress();
  if (!Array.isArray(lines) || index >= lines.length) return 0;
  stringToUTF8(String(lines[index]), buffer, size);
  return 1;
});
// clang-format on

namespace {

// The practice set's questions as the page chooses them; drawn as the
// programs draw them where the page has no source of its own, and a new pair
// drawn for a question the page cannot give.
class HostAsks final : public ilo::PracticeSource {
 public:
  explicit HostAsks(std::int32_t questions) : drawn_(questions) {}

  std::optional<ilo::PracticeAsk> Next(ilo::Platform& platform,
                                       std::int32_t question) override {
    const int packed =
        ilo_host_ask(question, static_cast<int>(ilo::kBasicRange));
    if (packed == -2) return std::nullopt;
    if (packed == -1 && (question == 1 || own_)) {
      own_ = true;
      return drawn_.Next(platform, question);
    }
    if (packed < 0) {
      return ilo::PracticeAsk{ilo::DrawPair(platform, ilo::kBasicRange), false};
    }
    return ilo::PracticeAsk{{(packed % 65536) / 256, packed % 256},
                            (packed / 65536) % 2 == 1,
                            static_cast<ilo::QuestionForm>(packed / 131072)};
  }
  void Answered(bool right) override {
    if (own_) drawn_.Answered(right);
  }
  std::vector<std::string> Progress() override {
    std::vector<std::string> lines;
    constexpr int kLongest = 200;
    constexpr int kMostLines = 8;
    char buffer[kLongest + 1] = {};
    while (static_cast<int>(lines.size()) < kMostLines &&
           ilo_host_progress_line(static_cast<int>(lines.size()), buffer,
                                  sizeof buffer) != 0) {
      lines.emplace_back(buffer);
    }
    return lines;
  }

 private:
  ilo::DrawnPracticeAsks drawn_;
  bool own_ = false;  // the host gave nothing at the first question
};

// Counts the judgements as the editions' tallies do and tells the page.
class TallyingPlatform : public ilo::PlatformWrapper {
 public:
  // graded: the run's summary gives a grade (not a practice set's).
  TallyingPlatform(ilo::Platform& target, bool graded)
      : PlatformWrapper(target), graded_(graded) {}

  void Judged(const Judgement& judgement) override {
    target().Judged(judgement);
    ++(judgement.correct ? right_ : wrong_);
    const ilo::Count asked = right_ + wrong_;
    const std::int32_t percent = ilo::CalcPercent(right_, asked);
    const std::string grade(graded_ ? ilo::PickGrade(percent) : "");
    ilo_host_tally(static_cast<double>(asked), static_cast<double>(right_),
                   static_cast<double>(wrong_), percent, grade.c_str());
  }

 private:
  bool graded_;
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
  TallyingPlatform platform(*system, true);
  const int status = RunProgram(platform, program);
  platform.ExitForInterruption();
  return status;
}

// The largest practice set the page may ask for.
constexpr int kMaxPracticeQuestions = 1000;

// Runs a practice set of `questions` first asks (1..1000), each question
// asked of the page's host (host.nextAsk), to its end, and gives its exit
// status; -1 for a number of questions out of that range. Its tally has no
// grade: a practice set's summary gives none.
extern "C" EMSCRIPTEN_KEEPALIVE int ilo_practice(int questions) {
  if (questions < 1 || questions > kMaxPracticeQuestions) return -1;
  auto system = ilo::MakeSystemPlatform();
  TallyingPlatform platform(*system, false);
  HostAsks asks(questions);
  const int status = ilo::PracticeSet(platform, asks, questions);
  platform.ExitForInterruption();
  return status;
}

// Runs the page's check against the clock: `questions` questions (1..1000)
// from the page's host (host.nextAsk), each with limit_ms to answer (0: no
// limit), to its end, and gives its exit status; -1 for a number of
// questions out of that range. Its tally has no grade.
extern "C" EMSCRIPTEN_KEEPALIVE int ilo_check(int questions, int limit_ms) {
  if (questions < 1 || questions > kMaxPracticeQuestions || limit_ms < 0) {
    return -1;
  }
  auto system = ilo::MakeSystemPlatform();
  TallyingPlatform platform(*system, false);
  HostAsks asks(questions);
  const int status = ilo::CheckSet(platform, asks, questions,
                                   static_cast<std::uint32_t>(limit_ms));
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
