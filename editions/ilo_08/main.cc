/*
 * Runs Ilo08Main on the system platform, taking no command-line arguments.
 */
#include "editions/editions.h"
#include "platform/platform.h"

int main() {
  auto platform = ilo::MakeSystemPlatform();
  return ilo::Ilo08Main(*platform);
}
