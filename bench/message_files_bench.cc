// The message-file routines as programs of their own, so that standard
// tools can time them against `wc -l` (hyperfine) and measure their peak
// memory (/usr/bin/time): bench/README.md has the commands.
//
//   ilo_bench_message_files count FILE
//       CountLines over the real platform; prints the count.
//   ilo_bench_message_files pick FILE LINE_COUNT INDEX
//       PickLine under the shared count LINE_COUNT, with the clock set so
//       that its one draw gives INDEX; prints the picked line's length and
//       its last 70 bytes.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/iloczynek.h"
#include "platform/platform.h"
#include "platform/platform_wrapper.h"
#include "testkit/generator_model.h"

namespace {

// The system platform with a clock that always reads `clock`.
class FixedClockPlatform : public ilo::PlatformWrapper {
 public:
  FixedClockPlatform(ilo::Platform& system, std::uint32_t clock)
      : PlatformWrapper(system), clock_(clock) {}
  std::uint32_t ClockCounter() override { return clock_; }

 private:
  std::uint32_t clock_;
};

int Count(const std::string& file) {
  const auto platform = ilo::MakeSystemPlatform();
  ilo::FileTrouble trouble;
  const std::int32_t count = ilo::CountLines(*platform, file, &trouble);
  if (trouble.failed) {
    (void)std::fprintf(stderr, "%s: %s\n", file.c_str(),
                       trouble.reason.c_str());
    return 1;
  }
  std::printf("%d\n", count);
  return 0;
}

int Pick(const std::string& file, int count, int index) {
  const auto system = ilo::MakeSystemPlatform();
  FixedClockPlatform platform(
      *system,
      ilo::testing::ClockForDraws({{static_cast<std::uint32_t>(count),
                                    static_cast<std::uint32_t>(index)}}));
  ilo::FileTrouble trouble;
  const std::string line =
      ilo::PickLine(platform, file, "(default)", count, &trouble);
  if (trouble.failed) {
    (void)std::fprintf(stderr, "%s: %s\n", file.c_str(),
                       trouble.reason.c_str());
    return 1;
  }
  const std::size_t tail = line.size() > 70 ? line.size() - 70 : 0;
  std::printf("%zu %s\n", line.size(), line.c_str() + tail);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "count") return Count(args[1]);
  int count = 0;
  int index = 0;
  if (args.size() == 4 && args[0] == "pick" &&
      ilo_bench::ParseInt(args[2], &count) &&
      ilo_bench::ParseInt(args[3], &index) && count > 0 && index >= 0 &&
      index < count) {
    return Pick(args[1], count, index);
  }
  (void)std::fprintf(stderr,
                     "usage: %s count FILE\n"
                     "       %s pick FILE LINE_COUNT INDEX "
                     "(0 <= INDEX < LINE_COUNT)\n",
                     argv[0], argv[0]);
  return 1;
}
