// Edition 7.0: line entry with the quit word "koniec", a missed pair asked
// again, the typed correction line after a wrong answer.

#include <string>

#include "editions/editions.h"
#include "kernel/iloczynek.h"

namespace ilo {

int Ilo07Main(Platform& platform) {
  WriteBanner(platform, "7.0");
  Tally tally;
  RunLineDrill(
      platform, kBasicRange,
      [](bool right) { return std::string(PickVerdict(right)); }, &tally);
  return RunStatus(platform);
}

}  // namespace ilo
