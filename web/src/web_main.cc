// The web page's program: all nine drills in one module. The page creates a
// fresh instance of the module for every run, as a console starts a fresh
// process, and calls ilo_run with the program's number.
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
// clang-format on

namespace {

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

// The grade text for a right percentage (0..100), as the summary gives it:
// the page draws the grade bands of its chart from these.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ilo_grade(int percent) {
  static std::string text;
  text = ilo::PickGrade(percent);
  return text.c_str();
}
