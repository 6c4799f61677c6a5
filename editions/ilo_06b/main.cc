#include "editions/editions.h"
#include "platform/platform.h"

int main() {
  auto platform = ilo::MakeSystemPlatform();
  const int status = ilo::Ilo06Main(*platform, ilo::Build6::kB);
  platform->ExitForInterruption();
  return status;
}
