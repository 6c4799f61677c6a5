/*
 * Runs edition 4.0 on the system platform and returns its status.
 */
#include "editions/editions.h"
#include "platform/platform.h"

int main() {
  auto platform = ilo::MakeSystemPlatform();
  const int status = ilo::Ilo04Main(*platform);
  platform->ExitForInterruption();
  return status;
}
