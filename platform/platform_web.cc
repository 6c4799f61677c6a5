// The platform in a web page (WebAssembly). The page hands every run a host
// object (Module.iloHost) that owns the page's view and input, the clock and
// the browser's storage; this file turns the Platform calls into calls of that
// host. Reads and pauses wait for the host's promises through Asyncify, so the
// drill's code stays as it is and the page stays responsive while it waits.
//
// The host, in JavaScript terms:
//   write(bytes)            standard output, shown at once
//   writeError(bytes)       one line of standard error, without its line end
//   read(max, deadlineMs) -> Promise<Uint8Array, null or false>   the next
//                           bytes sent, at most max; an empty array is the
//                           end of input (Ctrl-D), null when an interruption
//                           came while the read waited (the entry gate
//                           decides what that ends), false when the
//                           deadline on now() came first (0: no deadline)
//   now() -> ms             a monotonic clock with sub-millisecond resolution
//   clockNs() -> ns         optional: the high-resolution counter in ns; now()
//                           in ns where it is missing
//   sleepUntil(deadlineMs, ms) -> Promise   resolves at the deadline on now()
//                           or at once after an interruption
//   interrupted() -> 0, 1 or 2   none yet, the Stop control (or Ctrl-C), the
//                           page going away after catchHangUp()
//   interruptions() -> n    how many interruptions have come so far; the
//                           host only counts them, and the module's entry
//                           gate (entry_gate.h) decides which reads they end
//   catchHangUp()           the program has a report to save when the page
//                           goes away
//   beginEntry()            a prompt (or the closing pause) is about to be
//                           written
//   exitForInterruption()   the run ends because of the interruption
//   judged(left, right, range, correct)   optional: an entry was judged
//                           (the pair, factors drawn from 0..range-1)
//   fileExists(name) -> bool
//   readFile(name) -> Uint8Array, or a string: the reason it cannot be read
//   writeFile(name, bytes) -> "" on success, or the reason it failed
// Bytes pass as they are: no character set conversion on either side.

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/buffered_source.h"
#include "platform/cadence.h"
#include "platform/entry_gate.h"
#include "platform/memory_source.h"
#include "platform/platform.h"

// clang-format off
EM_JS(void, ilo_host_write, (const char* bytes, std::size_t size), {
  Module.iloHost.write(HEAPU8.slice(bytes, bytes + size));
});

EM_JS(void, ilo_host_write_error, (const char* bytes, std::size_t size), {
  Module.iloHost.writeError(HEAPU8.slice(bytes, bytes + size));
});

// The number of bytes read; 0 at the end of input, -1 for a read that an
// interruption ended, -2 for one that its deadline (ms on now(), 0 for
// none) ended.
EM_ASYNC_JS(int, ilo_host_read, (char* buffer, int capacity,
                                 double deadline_ms), {
  const chunk = await Module.iloHost.read(capacity, deadline_ms);
  if (chunk === null) return -1;
  if (chunk === false) return -2;
  const size = Math.min(chunk.length, capacity);
  HEAPU8.set(chunk.subarray(0, size), buffer);
  return size;
});

EM_JS(double, ilo_host_now_ms, (), {
  return Module.iloHost.now();
});

EM_JS(double, ilo_host_clock_ns, (), {
  const host = Module.iloHost;
  return host.clockNs ? host.clockNs() : Math.floor(host.now() * 1e6);
});

EM_ASYNC_JS(void, ilo_host_sleep_until, (double deadline_ms, int ms), {
  await Module.iloHost.sleepUntil(deadline_ms, ms);
});

EM_JS(int, ilo_host_interrupted, (), {
  return Module.iloHost.interrupted();
});

EM_JS(double, ilo_host_interruptions, (), {
  return Module.iloHost.interruptions();
});

EM_JS(void, ilo_host_catch_hang_up, (), {
  Module.iloHost.catchHangUp();
});

EM_JS(void, ilo_host_begin_entry, (), {
  Module.iloHost.beginEntry();
});

EM_JS(void, ilo_host_exit_for_interruption, (), {
  Module.iloHost.exitForInterruption();
});

EM_JS(void, ilo_host_judged, (int left, int right, unsigned range,
                              int correct), {
  const host = Module.iloHost;
  if (host.judged) host.judged(left, right, range >>> 0, correct !== 0);
});

EM_JS(int, ilo_host_file_exists, (const char* name), {
  return Module.iloHost.fileExists(UTF8ToString(name)) ? 1 : 0;
});

// Opens a file of the page's storage: its size, or -1 with the reason kept
// for ilo_host_take_reason. The bytes stay with the host until
// ilo_host_take_file copies them.
EM_JS(int, ilo_host_open_file, (const char* name), {
  const file = Module.iloHost.readFile(UTF8ToString(name));
  Module.iloOpenedFile = file;
  return typeof file === "string" ? -1 : file.length;
});

EM_JS(void, ilo_host_take_file, (char* data), {
  HEAPU8.set(Module.iloOpenedFile, data);
  Module.iloOpenedFile = null;
});

EM_JS(void, ilo_host_take_reason, (char* reason, int capacity), {
  stringToUTF8(String(Module.iloOpenedFile), reason, capacity);
  Module.iloOpenedFile = null;
});

EM_JS(int, ilo_host_write_file, (const char* name, const char* bytes,
                                 std::size_t size, char* reason,
                                 int reason_capacity), {
  const failure = Module.iloHost.writeFile(UTF8ToString(name),
                                           HEAPU8.slice(bytes, bytes + size));
  if (!failure) return 1;
  stringToUTF8(String(failure), reason, reason_capacity);
  return 0;
});
// clang-format on

namespace ilo {
namespace {

constexpr int kReadBufferSize = 64 * 1024;

std::uint64_t NowNs() {
  const double ms = ilo_host_now_ms();
  return ms > 0 ? static_cast<std::uint64_t>(ms * 1e6) : 0;
}

Interruption HostInterruption() {
  switch (ilo_host_interrupted()) {
    case 0:
      return Interruption::kNone;
    case 1:
      return Interruption::kInterrupt;
    default:
      return Interruption::kHangUp;
  }
}

// Standard input: the lines the page's input sends. As on a console, the
// end of input (Ctrl-D) is final once it has been read, and a caught
// hang-up ends it. An interruption since the last entry ends a wait and
// every read until the next entry (the entry gate), so a reader that looks
// at its input more than once before it returns (a line reader peeks
// twice) sees the same end every time and never waits again for that
// entry.
//
// Reading from the page's input cannot fail; only a reader that gives the
// stream up makes it count as failed.
class TerminalSource : public BufferedSource {
 public:
  TerminalSource() : BufferedSource(kReadBufferSize) { BeginEntry(); }

  void BeginEntry() {
    interruptions_.BeginEntry();
    deadline_ms_ = 0;
    deadline_passed_ = false;
  }

  // A bound on the waits of this entry, as a deadline on the host's clock.
  void SetDeadline(double deadline_ms) {
    deadline_ms_ = deadline_ms;
    deadline_passed_ = false;
  }

  bool DeadlinePassed() const { return deadline_passed_; }

  bool InterruptedSinceEntry() const { return interruptions_.SinceEntry(); }

 private:
  // The interruptions the page's host has heard so far (its Stop control,
  // Ctrl-C, the hang-up), gated for entries as on a console.
  struct HostCount {
    EntryGate::Count Count() const {
      return static_cast<EntryGate::Count>(ilo_host_interruptions());
    }
  };

  // A read that an interruption woke (-1) asks the gate again; one that
  // its deadline ended (-2) gives nothing, and so does every read after it
  // until the next entry.
  void Refill() override {
    for (;;) {
      if (HostInterruption() == Interruption::kHangUp) {
        End();
        return;
      }
      if (InterruptedSinceEntry() || deadline_passed_) return;
      const int size =
          ilo_host_read(Space(), static_cast<int>(Capacity()), deadline_ms_);
      if (size == -2) {
        deadline_passed_ = true;
        return;
      }
      if (size == 0) End();
      if (size > 0) Filled(static_cast<std::size_t>(size));
      if (size >= 0) return;
    }
  }

  GatedCount<HostCount> interruptions_;
  double deadline_ms_ = 0;  // 0: the waits have no bound
  bool deadline_passed_ = false;
};

// Room for a reason the host gives, as a C string.
constexpr int kReasonSize = 256;

class WebPlatform : public Platform {
 public:
  // After a caught hang-up there is no page to write to.
  void Write(std::string_view bytes) override {
    if (HostInterruption() == Interruption::kHangUp) return;
    ilo_host_write(bytes.data(), bytes.size());
  }

  void WriteError(std::string_view line) override {
    ilo_host_write_error(line.data(), line.size());
  }

  ByteSource& Input() override { return input_; }

  // The same cadence as the console platforms: a run of pauses is counted
  // from deadline to deadline, so a typed line does not drift by the time
  // each wake-up takes.
  void SleepMs(std::uint32_t ms) override {
    if (Interrupted() != Interruption::kNone) return;
    const std::uint64_t deadline =
        CadenceDeadlineNs(NowNs(), last_deadline_ns_, ms);
    last_deadline_ns_ = deadline;
    ilo_host_sleep_until(static_cast<double>(deadline) / 1e6,
                         static_cast<int>(ms));
  }

  void Judged(const Judgement& judgement) override {
    ilo_host_judged(judgement.left, judgement.right, judgement.range,
                    judgement.correct ? 1 : 0);
  }

  std::uint32_t ClockCounter() override {
    return static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(ilo_host_clock_ns()));
  }

  bool IsPresentFile(const std::string& name) override {
    return ilo_host_file_exists(name.c_str()) != 0;
  }

  std::unique_ptr<ByteSource> OpenForReading(const std::string& name,
                                             std::string* error) override {
    const int size = ilo_host_open_file(name.c_str());
    if (size < 0) {
      std::vector<char> reason(kReasonSize, '\0');
      ilo_host_take_reason(reason.data(), kReasonSize);
      *error = reason.data();
      return nullptr;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ilo_host_take_file(bytes.data());
    // A file of the browser's storage is copied whole when it is opened.
    return std::make_unique<MemorySource>(std::move(bytes));
  }

  // Browser storage has no file attributes.
  void ResetAttributes(const std::string& /*name*/) override {}

  bool ReplaceFile(const std::string& name, std::string_view contents,
                   std::string* error) override {
    std::vector<char> reason(kReasonSize, '\0');
    if (ilo_host_write_file(name.c_str(), contents.data(), contents.size(),
                            reason.data(), kReasonSize) != 0) {
      return true;
    }
    *error = reason.data();
    return false;
  }

  Interruption Interrupted() override { return HostInterruption(); }

  // The page going away (its tab closed, another page opened in it) is the
  // hang-up: writes are then dropped and the input ends (the host ends the
  // pauses), so that the run closes (and saves its report) before the page
  // is gone.
  void CatchHangUp() override { ilo_host_catch_hang_up(); }

  void BeginEntry() override {
    input_.BeginEntry();
    ilo_host_begin_entry();
  }

  bool InterruptedSinceEntry() override {
    return input_.InterruptedSinceEntry();
  }

  bool SetEntryDeadline(std::uint32_t ms) override {
    input_.SetDeadline(ilo_host_now_ms() + ms);
    return true;
  }

  bool EntryDeadlinePassed() override { return input_.DeadlinePassed(); }

  // The page ends the run: nothing after this point runs, as a console
  // program ends at Ctrl-C.
  void ExitForInterruption() override {
    if (Interrupted() != Interruption::kNone) ilo_host_exit_for_interruption();
  }

 private:
  TerminalSource input_;
  std::uint64_t last_deadline_ns_ = 0;  // of the last pause, 0 before any
};

}  // namespace

std::unique_ptr<Platform> MakeSystemPlatform() {
  return std::make_unique<WebPlatform>();
}

}  // namespace ilo
