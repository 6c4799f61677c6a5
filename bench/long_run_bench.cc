// Long runs: 100,000 questions answered through an edition's main routine
// over a scripted pupil with instant sleeps, with the time per question
// and the memory in use after 10,000 questions and at the end.
//
//   ilo_bench_long_run [Google Benchmark flags]
//
// The pupil is a platform that reads each prompt the routine writes and
// answers it (every fourth answer wrong, so that corrections are made and
// pairs repeat), then gives the quit signal and ENTER. Unlike the recording
// fake of the tests it keeps no log, so the only memory that can grow is
// the routine's and the kernel's own. Edition 10.0 gets two message files
// of five lines, held in memory, so that every verdict reads a file.

#include <malloc.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "bench/bench_util.h"
#include "benchmark/benchmark.h"
#include "editions/editions.h"
#include "platform/memory_source.h"
#include "platform/platform.h"

namespace {

// Heap bytes in use and resident memory, at one moment.
struct Memory {
  double heap_bytes = 0;
  double rss_kb = 0;
};

Memory MemoryNow() {
  Memory m;
  m.heap_bytes = static_cast<double>(mallinfo2().uordblks);
  // statm: total pages, then resident pages, ...
  std::int64_t pages = 0;
  std::int64_t resident = 0;
  if (FILE* f = fopen("/proc/self/statm", "r")) {
    std::array<char, 256> line{};
    std::string_view rest;
    if (fgets(line.data(), static_cast<int>(line.size()), f) != nullptr) {
      rest = line.data();
    }
    if (!ilo_bench::TakeInt(&rest, &pages) ||
        !ilo_bench::TakeInt(&rest, &resident)) {
      resident = 0;
    }
    (void)fclose(f);
  }
  m.rss_kb = static_cast<double>(resident) *
             static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
  return m;
}

class PupilPlatform : public ilo::Platform {
 public:
  PupilPlatform(int questions, std::string quit, int sample_at)
      : questions_(questions), quit_(std::move(quit)), sample_at_(sample_at) {
    files_["kpoz.txt"] =
        "Brawo!\r\nSwietnie\r\nZnakomicie\r\nTak trzymaj\r\nDoskonale\r\n";
    files_["kneg.txt"] =
        "Niestety nie\r\nPomylka\r\nSprobuj jeszcze\r\nTo nie to\r\nZle\r\n";
    MemoryNow();  // whatever stdio keeps after its first use is no growth
  }

  void Write(std::string_view bytes) override {
    written_ += bytes.size();
    int question = 0;
    int left = 0;
    int right = 0;
    if (bytes.size() > 2 && bytes.substr(0, 2) == "\r\n" &&
        bytes.substr(bytes.size() - 3) == " = " &&
        ilo_bench::ParsePrompt(bytes.substr(2), &question, &left, &right)) {
      OnPrompt(question, left * right);
    } else if (bytes.size() >= 13 &&
               bytes.substr(bytes.size() - 13) == "rozszerzony: ") {
      input_ = ilo::MemorySource("1\n");
    } else if (bytes.size() >= 8 &&
               bytes.substr(bytes.size() - 8) == "ENTER...") {
      input_ = ilo::MemorySource("\n");
    }
  }
  void WriteError(std::string_view /*line*/) override { ++errors_; }
  ilo::ByteSource& Input() override { return input_; }
  void SleepMs(std::uint32_t ms) override { slept_ms_ += ms; }
  std::uint32_t ClockCounter() override { return clock_ += 2654435761u; }
  bool IsPresentFile(const std::string& name) override {
    return files_.count(name) != 0;
  }
  std::unique_ptr<ilo::ByteSource> OpenForReading(
      const std::string& name, std::string* /*error*/) override {
    return std::make_unique<ilo::MemorySource>(files_.at(name));
  }
  void ResetAttributes(const std::string& /*name*/) override {}
  bool ReplaceFile(const std::string& name, std::string_view contents,
                   std::string* /*error*/) override {
    files_[name] = std::string(contents);
    return true;
  }

  int answered() const { return answered_; }
  int errors() const { return errors_; }
  std::uint64_t written() const { return written_; }
  std::uint64_t slept_ms() const { return slept_ms_; }
  const Memory& at_sample() const { return at_sample_; }
  const Memory& at_end() const { return at_end_; }

 private:
  void OnPrompt(int question, int product) {
    if (question == sample_at_ + 1) at_sample_ = MemoryNow();
    if (question > questions_) {
      at_end_ = MemoryNow();
      input_ = ilo::MemorySource(quit_ + "\n");
      return;
    }
    ++answered_;
    const bool wrong = question % 4 == 0;
    input_ =
        ilo::MemorySource(std::to_string(product + (wrong ? 1 : 0)) + "\n");
  }

  const int questions_;
  const std::string quit_;
  const int sample_at_;
  ilo::MemorySource input_;
  std::map<std::string, std::string> files_;
  int answered_ = 0;
  int errors_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t slept_ms_ = 0;
  std::uint32_t clock_ = 12345;
  Memory at_sample_, at_end_;
};

constexpr int kSampleAt = 10000;

void BM_LongRun(benchmark::State& state,
                const std::function<int(ilo::Platform&)>& routine,
                const std::string& quit) {
  const int questions = static_cast<int>(state.range(0));
  double heap_growth = 0;
  double rss_growth = 0;
  double heap_end = 0;
  double rss_end = 0;
  double bytes = 0;
  double slept_s = 0;
  // The analyzer takes the loop variable of Google Benchmark's timing loop
  // for a dead store; it is unused by design.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    PupilPlatform pupil(questions, quit, kSampleAt);
    const int status = routine(pupil);
    if (status != 0 || pupil.answered() != questions || pupil.errors() != 0) {
      state.SkipWithError("the run did not answer every question");
      return;
    }
    heap_growth = std::max(
        heap_growth, pupil.at_end().heap_bytes - pupil.at_sample().heap_bytes);
    rss_growth =
        std::max(rss_growth, pupil.at_end().rss_kb - pupil.at_sample().rss_kb);
    heap_end = pupil.at_end().heap_bytes;
    rss_end = pupil.at_end().rss_kb;
    bytes = static_cast<double>(pupil.written());
    slept_s = static_cast<double>(pupil.slept_ms()) / 1000.0;
  }
  state.counters["per_question"] = benchmark::Counter(
      questions, benchmark::Counter::kIsIterationInvariantRate |
                     benchmark::Counter::kInvert);
  state.counters["heap_growth_B"] = heap_growth;
  state.counters["rss_growth_kB"] = rss_growth;
  state.counters["heap_end_B"] = heap_end;
  state.counters["rss_end_kB"] = rss_end;
  state.counters["out_MB"] = bytes / 1e6;
  state.counters["typing_h"] = slept_s / 3600.0;  // what the pauses would take
}

BENCHMARK_CAPTURE(BM_LongRun, ilo_10, ilo::Ilo10Main, "koniec")
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongRun, ilo_08, ilo::Ilo08Main, "koniec")
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongRun, ilo_07, ilo::Ilo07Main, "koniec")
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    BM_LongRun, ilo_06d,
    [](ilo::Platform& p) { return ilo::Ilo06Main(p, ilo::Build6::kD); }, "-1")
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongRun, ilo_04, ilo::Ilo04Main, "-1")
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
