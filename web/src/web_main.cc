// The web page's program: all nine drills in one module. The page creates a
// fresh instance of the module for every run, as a console starts a fresh
// process, and calls ilo_run with the program's number.

#include <emscripten.h>

#include <cstddef>
#include <memory>

#include "editions/program_routines.h"
#include "platform/platform.h"

namespace {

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
  auto platform = ilo::MakeSystemPlatform();
  const int status = RunProgram(*platform, program);
  platform->ExitForInterruption();
  return status;
}
