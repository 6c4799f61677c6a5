// The web page's program: all nine drills in one module. The page creates a
// fresh instance of the module for every run, as a console starts a fresh
// process, and calls ilo_run with the program's number.

#include <emscripten.h>

#include <memory>

#include "editions/editions.h"
#include "platform/platform.h"

namespace {

// The programs in the order of their numbers in the page (web/src/page.js).
int RunProgram(ilo::Platform& platform, int program) {
  switch (program) {
    case 0:
      return ilo::Ilo04Main(platform);
    case 1:
      return ilo::Ilo05bMain(platform);
    case 2:
      return ilo::Ilo06Main(platform, ilo::Build6::kA);
    case 3:
      return ilo::Ilo06Main(platform, ilo::Build6::kB);
    case 4:
      return ilo::Ilo06Main(platform, ilo::Build6::kC);
    case 5:
      return ilo::Ilo06Main(platform, ilo::Build6::kD);
    case 6:
      return ilo::Ilo07Main(platform);
    case 7:
      return ilo::Ilo08Main(platform);
    case 8:
      return ilo::Ilo10Main(platform);
    default:
      return -1;
  }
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
