/*
 * Runs build D unless AnswerOptions yields a status; ExitForInterruption follows the run, before
 * its saved status is returned.
 */
#include "editions/command_line.h"
#include "editions/editions.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  auto platform = ilo::MakeSystemPlatform();
  if (auto status =
          ilo::AnswerOptions(*platform, ilo::Program::kIlo06d, argc, argv)) {
    return *status;
  }
  const int status = ilo::Ilo06Main(*platform, ilo::Build6::kD);
  platform->ExitForInterruption();
  return status;
}
