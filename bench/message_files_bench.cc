// Message files at scale: CountLines on a 1 GB file of 14 million lines and
// PickLine of its last line, each timed against `wc -l` on the same file in
// the same run, with warm cache; peak resident memory of each; and the
// memory that PickLine needs to return a 100 MB line.
//
//   ilo_bench_message_files [--dir DIR] [--rounds N]
//
// The files are made under DIR (default /tmp) and removed at the end. Each
// measurement runs this program again as a child in one of its two worker
// modes, so that its peak memory is its own:
//
//   ilo_bench_message_files count FILE
//   ilo_bench_message_files pick FILE LINE_COUNT INDEX

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/generator_model.h"
#include "kernel/iloczynek.h"
#include "platform/platform.h"
#include "platform/platform_wrapper.h"

namespace {

using ilo_bench::Median;
using ilo_bench::Report;
using ilo_bench::RunProgram;

constexpr std::int64_t kBigLines = 14000000;
constexpr std::int64_t kBigBytes = 1000000000;
constexpr std::int64_t kLongLine = 100000000;
constexpr std::int64_t kRssLimitKb = std::int64_t{8} * 1024;

// The system platform with a clock that always reads `clock`, so that the
// draw after PickLine's reseed picks the line the benchmark asks for.
class FixedClockPlatform : public ilo::PlatformWrapper {
 public:
  FixedClockPlatform(ilo::Platform& system, std::uint32_t clock)
      : PlatformWrapper(system), clock_(clock) {}
  std::uint32_t ClockCounter() override { return clock_; }

 private:
  std::uint32_t clock_;
};

// Text of line i of the big file: 69 or 70 characters, so that 14 million
// lines with CR LF make exactly 1 GB.
std::string BigLine(std::int64_t i) {
  std::string text = "Swietnie, linia " + std::to_string(i) + " ";
  const size_t length = 69 + (i % 7 < 3 ? 1 : 0);
  while (text.size() < length) {
    text += static_cast<char>('a' + text.size() % 26);
  }
  return text;
}

bool MakeBigFile(const std::string& path) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::string block;
  std::int64_t total = 0;
  bool ok = true;
  for (std::int64_t i = 0; i < kBigLines && ok; ++i) {
    block += BigLine(i);
    block += "\r\n";
    if (block.size() >= (1u << 22) || i + 1 == kBigLines) {
      ok = fwrite(block.data(), 1, block.size(), f) == block.size();
      total += static_cast<std::int64_t>(block.size());
      block.clear();
    }
  }
  ok = fclose(f) == 0 && ok;
  if (ok && total != kBigBytes) {
    (void)fprintf(stderr, "big file has %" PRId64 " bytes\n", total);
  }
  return ok;
}

bool MakeLongLineFile(const std::string& path) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = fputs("first\r\n", f) >= 0;
  std::string block(1 << 20, 'x');
  for (std::int64_t left = kLongLine; left > 0 && ok;) {
    const auto n = static_cast<size_t>(
        std::min(left, static_cast<std::int64_t>(block.size())));
    ok = fwrite(block.data(), 1, n, f) == n;
    left -= static_cast<std::int64_t>(n);
  }
  ok = ok && fputs("\r\nlast\r\n", f) >= 0;
  return fclose(f) == 0 && ok;
}

// Peak resident memory of this process since its exec, in KiB. (The
// rusage of a child also holds the parent's resident memory at the time of
// the fork, so each worker reports its own.)
std::int64_t PeakRssKb() {
  FILE* f = fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  std::array<char, 256> line{};
  std::int64_t kb = -1;
  while (fgets(line.data(), static_cast<int>(line.size()), f) != nullptr) {
    std::string_view rest = line.data();
    if (rest.substr(0, 6) == "VmHWM:") {
      rest.remove_prefix(6);
      if (!ilo_bench::TakeInt(&rest, &kb)) kb = -1;
    }
  }
  (void)fclose(f);
  return kb;
}

int CountMode(const std::string& file) {
  auto platform = ilo::MakeSystemPlatform();
  ilo::FileTrouble trouble;
  const std::int32_t count = ilo::CountLines(*platform, file, &trouble);
  if (trouble.failed) {
    (void)fprintf(stderr, "%s: %s\n", file.c_str(), trouble.reason.c_str());
    return 1;
  }
  printf("%d\n", count);
  printf("peak_rss_kb %" PRId64 "\n", PeakRssKb());
  return 0;
}

// Prints the length of the picked line and its last 70 bytes.
int PickMode(const std::string& file, std::int32_t count, std::int32_t index) {
  const auto system = ilo::MakeSystemPlatform();
  FixedClockPlatform platform(
      *system,
      ilo::testing::ClockForDraws({{static_cast<std::uint32_t>(count),
                                    static_cast<std::uint32_t>(index)}}));
  ilo::FileTrouble trouble;
  const std::string line =
      ilo::PickLine(platform, file, "(default)", count, &trouble);
  if (trouble.failed) {
    (void)fprintf(stderr, "%s: %s\n", file.c_str(), trouble.reason.c_str());
    return 1;
  }
  const size_t tail = line.size() > 70 ? line.size() - 70 : 0;
  printf("%zu %s\n", line.size(), line.c_str() + tail);
  printf("peak_rss_kb %" PRId64 "\n", PeakRssKb());
  return 0;
}

// Splits a worker's output into its answer and its peak memory in KiB.
std::string Answer(const ilo_bench::Run& run, std::int64_t* rss_kb) {
  const size_t at = run.out.rfind("peak_rss_kb ");
  if (at == std::string::npos) {
    *rss_kb = -1;
    return run.out;
  }
  std::string_view rest = run.out;
  rest.remove_prefix(at + 12);
  if (!ilo_bench::TakeInt(&rest, rss_kb)) *rss_kb = -1;
  return run.out.substr(0, at);
}

// One timed round: wc -l, CountLines and PickLine of the last line, in an
// order that changes from round to round.
struct Round {
  ilo_bench::Run wc, count, pick;
};

int Driver(const std::string& self, const std::string& base, int rounds) {
  struct statvfs fs {};
  if (statvfs(base.c_str(), &fs) != 0) {
    perror(base.c_str());
    return 1;
  }
  const double free_bytes =
      static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize);
  if (free_bytes < 1.5e9) {
    (void)fprintf(stderr, "%s has %.0f MB free; 1500 MB are needed\n",
                  base.c_str(), free_bytes / 1e6);
    return 1;
  }
  const std::string dir = ilo_bench::MakeTempDir(base, "ilo-bench-files-");
  if (dir.empty()) {
    perror("mkdtemp");
    return 1;
  }
  const std::string big = dir + "/kpoz.txt";
  const std::string longline = dir + "/kneg.txt";
  const std::string wc = "/usr/bin/wc";
  bool all_met = true;
  int status = 1;
  do {
    printf("making %s (14 million lines, 1 GB) ...\n", big.c_str());
    (void)fflush(stdout);
    if (!MakeBigFile(big) || !MakeLongLineFile(longline)) {
      (void)fprintf(stderr, "cannot write the files under %s\n", dir.c_str());
      break;
    }
    const std::string lines = std::to_string(kBigLines);
    const std::string last = std::to_string(kBigLines - 1);
    // Warm the cache, and check every worker's answer once.
    ilo_bench::Run warm_wc = RunProgram({wc, "-l", big}, "/dev/null", true);
    ilo_bench::Run warm_count =
        RunProgram({self, "count", big}, "/dev/null", true);
    ilo_bench::Run warm_pick =
        RunProgram({self, "pick", big, lines, last}, "/dev/null", true);
    const std::string expected_last = BigLine(kBigLines - 1);
    std::int64_t rss = 0;
    if (warm_wc.out.rfind(lines + " ", 0) != 0 ||
        Answer(warm_count, &rss) != lines + "\n" ||
        Answer(warm_pick, &rss) !=
            std::to_string(expected_last.size()) + " " + expected_last + "\n") {
      (void)fprintf(stderr, "wrong answers: wc '%s', count '%s', pick '%s'\n",
                    warm_wc.out.c_str(), warm_count.out.c_str(),
                    warm_pick.out.c_str());
      break;
    }
    std::vector<double> wc_ms;
    std::vector<double> count_ms;
    std::vector<double> pick_ms;
    std::vector<double> count_ratio;
    std::vector<double> pick_ratio;
    std::int64_t count_rss = 0;
    std::int64_t pick_rss = 0;
    bool round_failed = false;
    for (int r = 0; r < rounds; ++r) {
      Round round;
      auto run_wc = [&] {
        round.wc = RunProgram({wc, "-l", big}, "/dev/null", true);
      };
      auto run_count = [&] {
        round.count = RunProgram({self, "count", big}, "/dev/null", true);
      };
      auto run_pick = [&] {
        round.pick =
            RunProgram({self, "pick", big, lines, last}, "/dev/null", true);
      };
      switch (r % 3) {
        case 0:
          run_wc();
          run_count();
          run_pick();
          break;
        case 1:
          run_count();
          run_pick();
          run_wc();
          break;
        default:
          run_pick();
          run_wc();
          run_count();
          break;
      }
      if (round.wc.exit_status != 0 || round.count.exit_status != 0 ||
          round.pick.exit_status != 0) {
        (void)fprintf(stderr, "a run failed in round %d\n", r);
        round_failed = true;
        break;
      }
      printf("round %d: wc -l %.1f ms, CountLines %.1f ms, PickLine %.1f ms\n",
             r + 1, round.wc.wall_ms, round.count.wall_ms, round.pick.wall_ms);
      wc_ms.push_back(round.wc.wall_ms);
      count_ms.push_back(round.count.wall_ms);
      pick_ms.push_back(round.pick.wall_ms);
      count_ratio.push_back(round.count.wall_ms / round.wc.wall_ms);
      pick_ratio.push_back(round.pick.wall_ms / round.wc.wall_ms);
      Answer(round.count, &rss);
      count_rss = std::max(count_rss, rss);
      Answer(round.pick, &rss);
      pick_rss = std::max(pick_rss, rss);
    }
    if (round_failed) break;  // and remove the files
    printf("\n%d rounds, medians:\n", rounds);
    Report("wc -l, 1 GB / 14M lines", Median(wc_ms), "ms");
    Report("CountLines, 1 GB / 14M lines", Median(count_ms), "ms");
    Report("PickLine of the last line", Median(pick_ms), "ms");
    all_met &=
        Report("CountLines / wc -l (median of ratios)", Median(count_ratio),
               "x", "<= 1.5", Median(count_ratio) <= 1.5);
    all_met &=
        Report("PickLine last / wc -l (median of ratios)", Median(pick_ratio),
               "x", "<= 1.5", Median(pick_ratio) <= 1.5);
    all_met &= Report("peak RSS of CountLines",
                      static_cast<double>(count_rss) / 1024.0, "MiB", "< 8",
                      count_rss < kRssLimitKb);
    all_met &=
        Report("peak RSS of PickLine", static_cast<double>(pick_rss) / 1024.0,
               "MiB", "< 8", pick_rss < kRssLimitKb);

    // The long line: the baseline is the same pick on a file of 3 short
    // lines, so the difference is what the line itself costs.
    const std::string small = dir + "/small.txt";
    if (!ilo_bench::WriteFile(small, "first\r\nsecond\r\nlast\r\n")) {
      (void)fprintf(stderr, "cannot write %s\n", small.c_str());
      break;
    }
    ilo_bench::Run base_run =
        RunProgram({self, "pick", small, "3", "1"}, "/dev/null", true);
    ilo_bench::Run long_run =
        RunProgram({self, "pick", longline, "3", "1"}, "/dev/null", true);
    const std::string expected =
        std::to_string(kLongLine) + " " + std::string(70, 'x') + "\n";
    std::int64_t base_rss = 0;
    std::int64_t long_rss = 0;
    Answer(base_run, &base_rss);
    if (base_run.exit_status != 0 || base_rss < 0) {
      (void)fprintf(stderr, "the pick on %s failed: '%.80s'\n", small.c_str(),
                    base_run.out.c_str());
      break;
    }
    if (long_run.exit_status != 0 || Answer(long_run, &long_rss) != expected) {
      (void)fprintf(stderr, "the 100 MB line was not returned whole: '%.80s'\n",
                    long_run.out.c_str());
      break;
    }
    const double line_mb = static_cast<double>(kLongLine) / 1048576.0;
    const double extra_mb = static_cast<double>(long_rss - base_rss) / 1024.0;
    Report("100 MB line: size", line_mb, "MiB");
    Report("100 MB line: peak RSS", static_cast<double>(long_rss) / 1024.0,
           "MiB");
    Report("100 MB line: peak RSS of a short pick",
           static_cast<double>(base_rss) / 1024.0, "MiB");
    Report("100 MB line: time of the pick", long_run.wall_ms, "ms");
    all_met &=
        Report("100 MB line: (peak - short pick) / size", extra_mb / line_mb,
               "x", "near 1 (<= 1.1)", extra_mb / line_mb <= 1.1);
    status = all_met ? 0 : 2;
  } while (false);
  ilo_bench::RemoveTree(dir);
  printf("removed %s\n", dir.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "count") return CountMode(args[1]);
  int count = 0;
  int index = 0;
  if (args.size() == 4 && args[0] == "pick" &&
      ilo_bench::ParseInt(args[2], &count) &&
      ilo_bench::ParseInt(args[3], &index)) {
    return PickMode(args[1], count, index);
  }
  std::string base = "/tmp";
  int rounds = 7;
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--dir") {
      base = args[i + 1];
    } else if (args[i] == "--rounds") {
      if (!ilo_bench::ParseInt(args[i + 1], &rounds)) rounds = 0;
    } else {
      (void)fprintf(stderr, "unknown option %s\n", args[i].c_str());
      return 1;
    }
  }
  if (args.size() % 2 != 0 || rounds < 1) {
    (void)fprintf(stderr,
                  "usage: %s [--dir DIR] [--rounds N]\n"
                  "       %s count FILE\n"
                  "       %s pick FILE LINE_COUNT INDEX\n",
                  argv[0], argv[0], argv[0]);
    return 1;
  }
  const std::string self = ilo_bench::ExecutablePath("/proc/self/exe");
  return Driver(self, base, rounds);
}
