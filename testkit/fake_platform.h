// A recording platform for tests: scripted input bytes, one log of what was
// written and slept in the order it happened, a clock the test sets, and
// files held in memory with switches that make their operations fail.

#ifndef ILOCZYNEK_TESTKIT_FAKE_PLATFORM_H_
#define ILOCZYNEK_TESTKIT_FAKE_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/entry_gate.h"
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
  void Abandon() override;
  std::optional<std::uint64_t> Offset() const override;
  bool SeekTo(std::uint64_t offset) override;

  // How many bytes have been consumed so far.
  std::size_t consumed() const { return position_; }

  // More bytes after the last, as if they had just arrived.
  void Append(std::string_view bytes) { bytes_.append(bytes); }

  // Called, with the number of bytes consumed, whenever a reader wants more
  // bytes than the last chunk held: where a real read would wait. If it
  // returns true, that read gives nothing (it reads as the end without
  // ending the source). Chunks end at every position in `stops`, so that
  // the call comes exactly there.
  std::function<bool(std::size_t)> on_wait;
  std::set<std::size_t> stops;
  // Called once, when the source fails.
  std::function<void()> on_failure;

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

// Thrown when a hang-up arrives that the program did not ask to catch: the
// real process ends at once by the signal.
struct HungUp : std::runtime_error {
  HungUp() : std::runtime_error("hung up") {}
};

// Thrown when a write fails in a program that did not call CatchHangUp():
// the real process ends at once with status 1.
struct OutputFailed : std::runtime_error {
  OutputFailed() : std::runtime_error("standard output failed") {}
};

// Reads the source to its end and returns all it gave.
std::string ReadAll(ByteSource& source);

class FakePlatform : public Platform {
 public:
  struct Event {
    // kEntry: BeginEntry() was called; kInterruption: one arrived.
    enum Kind { kWrite, kSleep, kEntry, kInterruption } kind;
    std::string bytes;                                // kWrite
    std::uint32_t ms = 0;                             // kSleep
    Interruption interruption = Interruption::kNone;  // kInterruption
  };

  explicit FakePlatform(std::string input = "", std::size_t chunk = 4096);

  // --- Script -------------------------------------------------------------
  void SetInput(std::string input, std::size_t chunk = 4096,
                bool fail_at_end = false);
  // Clock reads give start, start + step, start + 2 * step, ...
  void SetClock(std::uint32_t start, std::uint32_t step = 0);
  // The interruption arrives during the pause with this number (1 for the
  // first SleepMs call of the run); that pause then ends at once.
  void InterruptAtPause(std::size_t pause,
                        Interruption kind = Interruption::kInterrupt);
  // The interruption arrives while a read of standard input waits for more
  // after the first `offset` input bytes have been consumed; several at one
  // offset arrive at successive waits there.
  void InterruptAtInput(std::size_t offset,
                        Interruption kind = Interruption::kInterrupt);
  // A read of standard input that waits for more after the first `offset`
  // input bytes have been consumed, while a bound set by SetEntryDeadline()
  // holds, waits until that bound: the clock moves on to it and the read
  // gives nothing. Without a bound the offset is a wait like any other.
  void TimeOutAtInput(std::size_t offset);
  // The interruption arrives now.
  void InterruptNow(Interruption kind) { Arrive(kind); }
  // More bytes arrive on standard input, after those given so far.
  void AppendInput(std::string_view bytes) { input_->Append(bytes); }
  // Holding the line that standard input is at when `offset` bytes have
  // been consumed runs out of memory (std::bad_alloc).
  void RunOutOfMemoryAtInput(std::size_t offset);
  // The interruption arrives while the file `name` is read for the
  // `opening`-th time (1 for the first), once its first `offset` bytes have
  // been taken.
  void InterruptInFile(const std::string& name, int opening, std::size_t offset,
                       Interruption kind = Interruption::kInterrupt);
  // Standard input is a terminal where Ctrl-D ends the input
  // (TypedEndLeavesLineOpen()).
  bool terminal_input = false;

  // Files of the current directory.
  std::map<std::string, std::string> files;
  std::set<std::string> directories;
  std::set<std::string> unopenable;     // present, but opening fails
  std::set<std::string> failing_reads;  // opening works, reading fails
  std::set<std::string> failing_seeks;  // reading works, going back fails
  bool replace_fails = false;
  // The reader of standard output has gone: every write from now on fails.
  // Only a program that called CatchHangUp() outlives that (OutputLost());
  // for any other the write throws OutputFailed, as the real process ends.
  bool output_broken = false;
  // The reader of standard output takes this many bytes and goes, as
  // `head -c` does: a write that starts at or past them breaks the output
  // (output_broken is then set); one that starts before them is taken.
  std::size_t output_breaks_after = static_cast<std::size_t>(-1);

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
  // How far into each file a reader has asked for bytes, at most.
  std::map<std::string, std::size_t> files_read_to;
  std::vector<std::string> attribute_resets;
  // Each text announced through WillType, with how many writes to standard
  // output came before it.
  struct Announcement {
    std::string text;
    std::size_t writes_before = 0;
  };
  std::vector<Announcement> announced;
  // The fake clock in milliseconds: the sum of the pauses so far and of
  // the bounded waits that ran out (TimeOutAtInput).
  std::uint64_t now_ms() const { return now_ms_; }
  // Each bound set through SetEntryDeadline, in milliseconds, in order.
  std::vector<std::uint32_t> deadlines;
  // Each judgement announced through Judged, in order.
  std::vector<Judgement> judgements;
  // Bytes of input consumed so far.
  std::size_t input_consumed() const { return input_->consumed(); }
  // The transcript with "{entry}" where BeginEntry() was called and "{^C}"
  // or "{HUP}" where an interruption arrived.
  std::string MarkedTranscript() const;
  bool hang_up_caught() const { return hang_up_caught_; }

  // --- Platform -----------------------------------------------------------
  void Write(std::string_view bytes) override;
  void WriteError(std::string_view line) override;
  ByteSource& Input() override { return *input_; }
  void SleepMs(std::uint32_t ms) override;
  void WillType(std::string_view text) override;
  void Judged(const Judgement& judgement) override {
    judgements.push_back(judgement);
  }
  std::uint32_t ClockCounter() override;
  bool IsPresentFile(const std::string& name) override;
  std::unique_ptr<ByteSource> OpenForReading(const std::string& name,
                                             std::string* error) override;
  void ResetAttributes(const std::string& name) override;
  bool ReplaceFile(const std::string& name, std::string_view contents,
                   std::string* error) override;
  bool TypedEndLeavesLineOpen() override { return terminal_input; }
  Interruption Interrupted() override { return interrupted_; }
  void CatchHangUp() override { hang_up_caught_ = true; }
  void BeginEntry() override;
  bool InterruptedSinceEntry() override {
    return gate_.InterruptedSinceEntry(arrivals_);
  }
  bool OutputLost() override { return output_lost_; }
  bool SetEntryDeadline(std::uint32_t ms) override;
  bool EntryDeadlinePassed() override { return deadline_passed_; }

 private:
  void Arrive(Interruption kind);
  bool InputWait(std::size_t position);
  void WireInput();

  std::unique_ptr<StringSource> input_;
  Interruption interrupted_ = Interruption::kNone;
  bool hang_up_caught_ = false;
  bool output_lost_ = false;
  EntryGate::Count arrivals_ = 0;
  EntryGate gate_;
  std::size_t sleeps_ = 0;
  std::map<std::size_t, Interruption> pause_interruptions_;
  std::multimap<std::size_t, Interruption> input_interruptions_;
  struct FileInterruption {
    int opening;
    std::size_t offset;
    Interruption kind;
  };
  std::map<std::string, int> file_opens_;
  std::map<std::string, FileInterruption> file_interruptions_;
  std::size_t out_of_memory_at_ = static_cast<std::size_t>(-1);
  std::vector<Event> events_;
  std::size_t writes_made_ = 0;    // kWrite events so far
  std::size_t bytes_written_ = 0;  // in those events
  std::vector<std::string> error_lines_;
  std::uint32_t clock_next_ = 0;
  std::uint32_t clock_step_ = 0;
  int clock_reads_ = 0;
  std::uint64_t now_ms_ = 0;
  std::optional<std::uint64_t> deadline_ms_;  // the bound of this entry
  bool deadline_passed_ = false;
  std::multiset<std::size_t> time_outs_;
  int opens_ = 0;
};

}  // namespace ilo

#endif  // ILOCZYNEK_TESTKIT_FAKE_PLATFORM_H_
