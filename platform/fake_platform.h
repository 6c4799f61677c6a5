// A recording platform for tests: scripted input bytes, one log of what was
// written and slept in the order it happened, a clock the test sets, and
// files held in memory with switches that make their operations fail.

#ifndef ILOCZYNEK_PLATFORM_FAKE_PLATFORM_H_
#define ILOCZYNEK_PLATFORM_FAKE_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace ilo {

// Bytes handed out in chunks of a chosen size, so that readers meet every
// chunk boundary. With fail_at_end the end reads as a read error. A
// seekable source can go back like a file; with fail_seeks every SeekTo
// fails.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string bytes, std::size_t chunk = 4096,
                        bool fail_at_end = false, bool seekable = false,
                        bool fail_seeks = false);

  std::string_view Peek() override;
  void Consume(std::size_t n) override;
  bool Failed() const override { return failed_; }
  std::optional<std::uint64_t> Offset() const override;
  bool SeekTo(std::uint64_t offset) override;

  // How many bytes have been consumed so far.
  std::size_t consumed() const { return position_; }

 private:
  std::string bytes_;
  std::size_t chunk_;
  bool fail_at_end_;
  bool seekable_;
  bool fail_seeks_;
  bool failed_ = false;
  std::size_t position_ = 0;
  std::size_t chunk_end_ = 0;
};

// Thrown by FakePlatform::Write when the test made writes fail; the real
// platform ends the process instead.
struct WriteFailed : std::runtime_error {
  WriteFailed() : std::runtime_error("write failed") {}
};

class FakePlatform : public Platform {
 public:
  struct Event {
    enum Kind { kWrite, kSleep } kind;
    std::string bytes;     // kWrite
    std::uint32_t ms = 0;  // kSleep
  };

  explicit FakePlatform(std::string input = "", std::size_t chunk = 4096);

  // --- Script -------------------------------------------------------------
  void SetInput(std::string input, std::size_t chunk = 4096,
                bool fail_at_end = false);
  // Clock reads give start, start + step, start + 2 * step, ...
  void SetClock(std::uint32_t start, std::uint32_t step = 0);
  // The write with this index (0-based) and all after it fail.
  void FailWritesFrom(std::size_t index) { fail_writes_from_ = index; }

  // Files of the current directory.
  std::map<std::string, std::string> files;
  std::set<std::string> directories;
  std::set<std::string> unopenable;     // present, but opening fails
  std::set<std::string> failing_reads;  // opening works, reading fails
  std::set<std::string> failing_seeks;  // reading works, going back fails
  bool replace_fails = false;

  // --- Record -------------------------------------------------------------
  const std::vector<Event>& events() const { return events_; }
  // Every byte written to standard output.
  std::string Output() const;
  // The output with each pause shown as "{ms}" where it happened.
  std::string Transcript() const;
  // The separate writes, in order.
  std::vector<std::string> Writes() const;
  std::uint32_t TotalSleepMs() const;
  const std::vector<std::string>& error_lines() const { return error_lines_; }
  int clock_reads() const { return clock_reads_; }
  int opens() const { return opens_; }
  std::vector<std::string> attribute_resets;
  // Each text announced through WillType, with how many writes to standard
  // output came before it.
  struct Announcement {
    std::string text;
    std::size_t writes_before = 0;
  };
  std::vector<Announcement> announced;
  // Bytes of input not consumed.
  std::size_t input_consumed() const { return input_->consumed(); }

  // --- Platform -----------------------------------------------------------
  void Write(std::string_view bytes) override;
  void WriteError(std::string_view line) override;
  ByteSource& Input() override { return *input_; }
  void SleepMs(std::uint32_t ms) override;
  void WillType(std::string_view text) override;
  std::uint32_t ClockCounter() override;
  bool IsPresentFile(const std::string& name) override;
  std::unique_ptr<ByteSource> OpenForReading(const std::string& name,
                                             std::string* error) override;
  void ResetAttributes(const std::string& name) override;
  bool ReplaceFile(const std::string& name, std::string_view contents,
                   std::string* error) override;

 private:
  std::unique_ptr<StringSource> input_;
  std::vector<Event> events_;
  std::vector<std::string> error_lines_;
  std::uint32_t clock_next_ = 0;
  std::uint32_t clock_step_ = 0;
  int clock_reads_ = 0;
  int opens_ = 0;
  std::size_t writes_ = 0;
  std::size_t fail_writes_from_ = static_cast<std::size_t>(-1);
};

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_FAKE_PLATFORM_H_
