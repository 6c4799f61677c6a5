#include "editions/command_line.h"
#include "editions/editions.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  auto platform = ilo::MakeSystemPlatform();
  if (auto status =
          ilo::AnswerOptions(*platform, ilo::Program::kIlo05b, argc, argv)) {
    return *status;
  }
  const int status = ilo::Ilo05bMain(*platform);
  platform->ExitForInterruption();
  return status;
}
