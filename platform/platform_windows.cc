// The platform on Windows: the console and files through Win32 handles, so
// every byte passes unchanged and every write reaches the system at once.
//
// Where this layer differs from the POSIX one (platform_posix.cc), and why:
// - Standard streams: the C run-time starts them in text mode, which would
//   turn "\r\n" into "\r\r\n" and stop reading at a Ctrl-Z byte; they are
//   switched to binary mode at start, and the console is written and read
//   with WriteFile/ReadFile, which translate nothing. (POSIX: read/write on
//   the descriptors; a descriptor left non-blocking is waited out, a state
//   Windows handles do not have.)
// - End of input: a read of 0 bytes, the broken pipe of a writer that has
//   gone, or a failing read (a closed or invalid standard input); only a
//   real error sets Failed(). (POSIX: a read of 0 bytes; a failing read.)
// - The pause: the same cadence (cadence.h) on QueryPerformanceCounter
//   instead of CLOCK_MONOTONIC, waited with a waitable timer instead of
//   clock_nanosleep to an absolute time. The timer is a high-resolution one
//   (Windows 10 1803 and later) or, where that is refused, an ordinary one
//   with the system's timer resolution raised to 1 ms for the run; its due
//   time is relative, since absolute due times follow the wall clock.
// - The clock value for reseeding: the low 32 bits of the performance
//   counter. (POSIX: of CLOCK_MONOTONIC in nanoseconds.)
// - The console's code page: a well-formed UTF-8 message text switches the
//   console's output code page to UTF-8 (65001) for the rest of the run,
//   only when standard output is a console, and the old code page comes
//   back on the way out (end of the run, a failed write). While switched,
//   the start of a character is held until its rest is written, since a
//   console that decodes each write alone (wine's, Windows' before 10 1903)
//   would show a part of a character as a replacement mark; such a start is
//   written on the way out if its rest never comes. (POSIX: nothing; a
//   terminal takes the bytes as they stand.)
// - Message files: opened for shared reading and read only if they are
//   files on disk (GetFileType), never a device or a pipe of that name; a
//   long line is measured, sought back to and read into storage of its own
//   size, as on POSIX. (POSIX: opened non-blocking, read only if regular.)
// - Attributes: after ResetAttributes, the next ReplaceFile of that name
//   sets the archive attribute alone (0x20) on the old file just before the
//   new one is moved over it, and puts the old attributes back if the move
//   fails; a replacement that fails earlier leaves them as they were.
//   (POSIX files have no such attributes: nothing to do.)
// - The report: a fresh temporary file in the same directory, flushed with
//   FlushFileBuffers and moved over the old one with MoveFileExA, which
//   fails on a read-only file (hence the attributes above).
//   (POSIX: fsync and rename, which replace any file.)
// - Error texts of the common causes are Polish (error_reasons.h), others
//   come from FormatMessage, in the system's language. (POSIX: strerror.)
// - Interruptions come through a console control handler, not signals:
//   Ctrl-C and Ctrl-Break are the interrupt; closing the console window,
//   logoff and shutdown are the hang-up. The handler runs on a thread of
//   its own, and the system ends the process when it returns, so for a
//   caught hang-up it holds the process until the run has written its
//   report and ended the process itself (the system still ends it after its
//   own time limit, 5 s for a closed window). A Ctrl-C that the program
//   inherited as ignored never reaches the handler; Ctrl-Break cannot be
//   ignored that way. (POSIX: SIGINT; SIGHUP and SIGTERM.)
// - The status of an interrupted run: ExitForInterruption ends the process
//   with STATUS_CONTROL_C_EXIT (0xC000013A), the status the system's own
//   handler gives a program that Ctrl-C or a closed console ends, for
//   either kind (a POSIX shell running it under wine sees its low byte,
//   58). A console that fails a write ends the process the same way, or
//   counts as a caught hang-up. (POSIX: ended by the signal itself, 130 for
//   SIGINT, 128 + n for the others.)
// - Waiting reads: standard input, a console or a pipe, is read on a thread
//   of its own, so that an interruption can end the wait while the read
//   stays under way; its bytes go to the first read after the next
//   BeginEntry, and until then reads read as ended. A console read that
//   Ctrl-C cuts short returns no bytes a moment before the handler runs:
//   that is taken for the interruption, not for the end of input.
// - Type-ahead: the console's echo is off (the input mode without
//   ENABLE_ECHO_INPUT) while the program types; BeginEntry empties the
//   console's input buffer (FlushConsoleInputBuffer) and turns the echo
//   back on. The input mode and code page are put back on every way out.
//   (POSIX: the terminal's ECHO flag and tcflush.)

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// <windows.h> maps ReplaceFile to ReplaceFileA; the name is ours here.
#undef ReplaceFile
#include <timeapi.h>

// Windows 10 1803 and later; older headers do not name it.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/buffered_source.h"
#include "platform/cadence.h"
#include "platform/console_control_windows.h"
#include "platform/console_text.h"
#include "platform/entry_gate.h"
#include "platform/error_reasons.h"
#include "platform/file_source.h"
#include "platform/output_loss.h"
#include "platform/platform.h"
#include "platform/replace_by_temporary.h"
#include "platform/system_calls.h"

namespace ilo {
namespace {

// Console reads and writes are kept below the sizes that older consoles
// refuse; files are read in larger pieces.
constexpr DWORD kConsoleChunk = 16 * 1024;
constexpr DWORD kFileChunk = 64 * 1024;

bool IsOpen(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// Writes all bytes to the handle, in pieces a console accepts.
bool WriteAll(HANDLE handle, std::string_view bytes) {
  if (!IsOpen(handle)) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  while (!bytes.empty()) {
    DWORD piece =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kConsoleChunk));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), piece, &written, nullptr)) {
      return false;
    }
    if (written == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// --- Interruptions and the console's state --------------------------------
// The console control handler runs on a thread that the system starts for
// each event; what it shares with the run lives here, for the whole process
// (never destroyed, since the handler may run while the process ends).
struct Controls {
  std::atomic<int> interruption{static_cast<int>(Interruption::kNone)};
  Interruptions interruptions;  // so far, with the entry gate over them
  std::atomic<bool> catch_hang_up{false};
  // A write to standard output failed in a run that has a record to save
  // (Platform::OutputLost()).
  std::atomic<bool> output_lost{false};
  // Manual-reset events: set at the first interruption, at a hang-up, and
  // at each interruption (BeginEntry resets it; the entry gate decides).
  HANDLE interrupted = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE hung_up = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE entry_woken = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The console's state at start, put back on every way out: the output
  // code page once WillType has switched it (0 while it has not), and the
  // input mode of a console standard input.
  std::atomic<UINT> saved_code_page{0};
  std::atomic<HANDLE> console_input{nullptr};
  std::atomic<DWORD> saved_input_mode{0};
};

Controls& TheControls() {
  static Controls* const controls = new Controls;
  return *controls;
}

Interruption CurrentInterruption() {
  return static_cast<Interruption>(TheControls().interruption.load());
}

void RestoreConsoleState() {
  Controls& c = TheControls();
  if (const UINT saved = c.saved_code_page.exchange(0); saved != 0) {
    (void)::SetConsoleOutputCP(saved);
  }
  if (HANDLE input = c.console_input.load(); input != nullptr) {
    (void)::SetConsoleMode(input, c.saved_input_mode.load());
  }
}

void Raise(Interruption which) {
  Controls& c = TheControls();
  if (which == Interruption::kHangUp) {
    c.interruption = static_cast<int>(Interruption::kHangUp);
  } else {
    int none = static_cast<int>(Interruption::kNone);
    c.interruption.compare_exchange_strong(none, static_cast<int>(which));
  }
  c.interruptions.Arrive();
  (void)::SetEvent(c.interrupted);
  if (which == Interruption::kHangUp) (void)::SetEvent(c.hung_up);
  (void)::SetEvent(c.entry_woken);
}

}  // namespace

// Ctrl-C and Ctrl-Break interrupt the run. Closing the console window,
// logging off and shutting down are a hang-up: unless the run catches it,
// the console is put back and the system's own handler ends the process.
// A caught one is handed to the run, and this thread holds the process
// (the system ends it when a handler returns) until the run has saved what
// it must and ended the process itself, or the system's time runs out.
BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      Raise(Interruption::kInterrupt);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      if (!TheControls().catch_hang_up) {
        RestoreConsoleState();
        return FALSE;
      }
      Raise(Interruption::kHangUp);
      ::Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

namespace {

// A read of standard input (a console or a pipe) done on a thread of its
// own, so that the run can stop waiting for it when an interruption comes
// and take its bytes at a later read.
struct PendingRead {
  HANDLE handle = nullptr;
  std::vector<char> buffer;
  HANDLE start = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD got = 0;
  bool ok = false;
  DWORD error = 0;

  static void Loop(const std::shared_ptr<PendingRead>& read) {
    while (::WaitForSingleObject(read->start, INFINITE) == WAIT_OBJECT_0) {
      read->got = 0;
      read->ok = ::ReadFile(read->handle, read->buffer.data(),
                            static_cast<DWORD>(read->buffer.size()), &read->got,
                            nullptr);
      read->error = read->ok ? ERROR_SUCCESS : ::GetLastError();
      (void)::SetEvent(read->done);
    }
  }
};

// A handle read through the buffer with ReadFile.
class HandleSource : public BufferedSource {
 protected:
  HandleSource(HANDLE handle, DWORD chunk)
      : BufferedSource(chunk), handle_(handle) {}

  HANDLE handle() const { return handle_; }

  // One ReadFile into the empty buffer: bytes, or the end of the stream for
  // a read of 0 bytes. Returns the error of a read that failed (the stream
  // then stays as it was), ERROR_SUCCESS otherwise.
  DWORD ReadOnce() {
    if (!IsOpen(handle_)) return ERROR_INVALID_HANDLE;
    DWORD got = 0;
    if (!::ReadFile(handle_, Space(), static_cast<DWORD>(Capacity()), &got,
                    nullptr)) {
      return ::GetLastError();
    }
    Filled(got);
    if (got == 0) End();
    return ERROR_SUCCESS;
  }

  // Ends the stream after a failed read: a pipe whose writer has closed it
  // ends like a file; anything else is a read error, which sets Failed().
  // Returns true for a read error.
  bool EndAfter(DWORD error) {
    const bool read_error =
        error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF;
    if (read_error) {
      EndWithFailure();
    } else {
      End();
    }
    return read_error;
  }

 private:
  HANDLE handle_;
};

// A file on disk opened for reading (FileSource), which owns the handle. A
// read that fails as at the end of a stream ends the file; any other
// failure is a read error.
class DiskFile {
 public:
  explicit DiskFile(HANDLE handle) : handle_(handle) {}
  ~DiskFile() { ::CloseHandle(handle_); }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  std::int64_t Read(char* bytes, std::size_t size) {
    DWORD got = 0;
    if (::ReadFile(handle_, bytes, static_cast<DWORD>(size), &got, nullptr)) {
      return got;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : -1;
  }

  bool Seek(std::uint64_t offset) const {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    return offset <= static_cast<std::uint64_t>(INT64_MAX) &&
           ::SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN);
  }

 private:
  HANDLE handle_;
};

// Standard input, which the process does not own. A console or a pipe is
// read on a thread of its own, so that an interruption can end the wait
// (see Platform::BeginEntry); a file on disk is read directly. Once
// standard output is lost it reads as ended, and a failed read is reported
// once on standard error.
class StandardInputSource : public HandleSource {
 public:
  StandardInputSource()
      : HandleSource(::GetStdHandle(STD_INPUT_HANDLE), kConsoleChunk) {
    DWORD mode = 0;
    console_ = IsOpen(handle()) && ::GetConsoleMode(handle(), &mode);
    waitable_ = IsOpen(handle()) && ::GetFileType(handle()) != FILE_TYPE_DISK;
    TheControls().interruptions.BeginEntry();  // the run's start
  }

  // An entry begins: from now on a waiting read ends when an interruption
  // comes, and reads read as ended until the next entry.
  void BeginEntry() {
    TheControls().interruptions.BeginEntry();
    (void)::ResetEvent(TheControls().entry_woken);
  }

  // Whether an interruption has come since the last entry (entry_gate.h).
  bool InterruptedSinceEntry() const {
    return TheControls().interruptions.SinceEntry();
  }

 private:
  void Refill() override {
    if (TheControls().output_lost) {
      End();
      return;
    }
    if (waitable_) {
      RefillWaiting();
      return;
    }
    const DWORD error = ReadOnce();
    if (error != ERROR_SUCCESS) Failure(error);
  }

  void Failure(DWORD error) {
    const bool first = !Failed();
    if (EndAfter(error) && first) {
      (void)WriteAll(
          ::GetStdHandle(STD_ERROR_HANDLE),
          std::string(kInputFailure) + WindowsErrorText(error) + "\r\n");
    }
  }

  // Waits for the reading thread, or for an interruption: a caught hang-up
  // ends the input; one since the last entry ends this read and every read
  // until the next entry (Peek gives nothing meanwhile, and the read under
  // way is taken after that entry begins): a reader that peeks twice must
  // not wait again. An event set by an interruption from before the entry
  // wakes the wait too; it waits again.
  void RefillWaiting() {
    Controls& c = TheControls();
    DWORD woke = WAIT_FAILED;
    while (woke != WAIT_OBJECT_0) {
      if (CurrentInterruption() == Interruption::kHangUp) {
        End();
        return;
      }
      // Bytes that came after the interruption wait for the next entry,
      // even where the read has already taken them.
      if (InterruptedSinceEntry() || !StartRead()) return;
      const HANDLE waits[] = {read_->done, c.hung_up, c.entry_woken};
      woke = ::WaitForMultipleObjects(3, waits, FALSE, INFINITE);
      if (woke == WAIT_FAILED) return;
      if (woke == WAIT_OBJECT_0 + 2 && !InterruptedSinceEntry()) {
        (void)::ResetEvent(c.entry_woken);
      }
    }
    pending_ = false;
    if (console_) {
      (void)::SetConsoleMode(handle(),
                             c.saved_input_mode.load() & ~ENABLE_ECHO_INPUT);
    }
    if (read_->ok && read_->got > 0) {
      std::copy_n(read_->buffer.data(), read_->got, Space());
      Filled(read_->got);
      return;
    }
    // Ctrl-C ends a console read with nothing read, a moment before the
    // handler hears of it: that is no end of the input.
    if (console_ && (read_->ok || read_->error == ERROR_OPERATION_ABORTED)) {
      for (int i = 0; i < 10 && c.interruptions.Count() == count_at_start_; ++i)
        ::Sleep(10);
      if (c.interruptions.Count() != count_at_start_) return;
    }
    if (read_->ok) {
      End();
    } else {
      Failure(read_->error);
    }
  }

  // Hands a read to the reading thread unless one is under way. Returns
  // false (and ends the input) if the thread cannot be had.
  bool StartRead() {
    if (pending_) return true;
    if (read_ == nullptr) {
      auto read = std::make_shared<PendingRead>();
      read->handle = handle();
      read->buffer.resize(Capacity());
      if (read->start == nullptr || read->done == nullptr) {
        Failure(ERROR_NOT_ENOUGH_MEMORY);
        return false;
      }
      try {
        std::thread(PendingRead::Loop, read).detach();
      } catch (const std::system_error&) {
        Failure(ERROR_NOT_ENOUGH_MEMORY);
        return false;
      }
      read_ = std::move(read);
    }
    count_at_start_ = TheControls().interruptions.Count();
    (void)::ResetEvent(read_->done);
    (void)::SetEvent(read_->start);
    pending_ = true;
    return true;
  }

  bool console_ = false;
  bool waitable_ = false;  // read on the reading thread
  std::shared_ptr<PendingRead> read_;
  bool pending_ = false;  // read_ is reading
  EntryGate::Count count_at_start_ = 0;
};

// The performance counter in nanoseconds, or 0 where it cannot be read.
std::uint64_t CounterNs() {
  static const std::uint64_t frequency = [] {
    LARGE_INTEGER f{};
    return ::QueryPerformanceFrequency(&f) && f.QuadPart > 0
               ? static_cast<std::uint64_t>(f.QuadPart)
               : std::uint64_t{0};
  }();
  LARGE_INTEGER counter{};
  if (frequency == 0 || !::QueryPerformanceCounter(&counter)) return 0;
  const auto ticks = static_cast<std::uint64_t>(counter.QuadPart);
  constexpr std::uint64_t kNsPerS = 1'000'000'000;
  return ticks / frequency * kNsPerS + ticks % frequency * kNsPerS / frequency;
}

// Sleeps to a deadline on the performance counter with a waitable timer.
// Windows 10 1803 and later give a high-resolution timer, which ends the
// wait within about a millisecond whatever the system's timer tick. Where
// that is refused, the tick is raised to 1 ms for the rest of the run and
// an ordinary timer is used; without any timer, Sleep with the wait
// rounded up to whole milliseconds.
class PauseTimer {
 public:
  PauseTimer() = default;
  ~PauseTimer() {
    if (timer_ != nullptr) ::CloseHandle(timer_);
    if (period_raised_) (void)::timeEndPeriod(1);
  }
  PauseTimer(const PauseTimer&) = delete;
  PauseTimer& operator=(const PauseTimer&) = delete;

  // Returns once the counter has reached deadline_ns, or at once when the
  // event `stop` is set (a null one never is).
  void WaitUntil(std::uint64_t deadline_ns, HANDLE stop) {
    const std::uint64_t now = CounterNs();
    if (now >= deadline_ns) return;
    const std::uint64_t wait_ns = deadline_ns - now;
    if (HANDLE timer = Timer(); timer != nullptr) {
      // A negative due time is relative, in units of 100 ns.
      LARGE_INTEGER due{};
      due.QuadPart = -static_cast<LONGLONG>((wait_ns + 99) / 100);
      const HANDLE waits[] = {timer, stop};
      const DWORD count = stop != nullptr ? 2 : 1;
      if (::SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) &&
          ::WaitForMultipleObjects(count, waits, FALSE, INFINITE) !=
              WAIT_FAILED) {
        return;
      }
    }
    const auto ms = static_cast<DWORD>((wait_ns + 999'999) / 1'000'000);
    if (stop == nullptr || ::WaitForSingleObject(stop, ms) == WAIT_FAILED) {
      ::Sleep(ms);
    }
  }

 private:
  HANDLE Timer() {
    if (!created_) {
      created_ = true;
      constexpr DWORD kAccess = SYNCHRONIZE | TIMER_MODIFY_STATE;
      timer_ = ::CreateWaitableTimerExW(
          nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, kAccess);
      if (timer_ == nullptr) {
        period_raised_ = ::timeBeginPeriod(1) == TIMERR_NOERROR;
        timer_ = ::CreateWaitableTimerExW(nullptr, nullptr, 0, kAccess);
      }
    }
    return timer_;
  }

  bool created_ = false;
  HANDLE timer_ = nullptr;
  bool period_raised_ = false;
};

bool IsDirectory(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The result of a report's file operation (ReportFileOps) that returned
// `ok`: 0, or the error code of its failure.
ReportFileOps::Error Done(BOOL ok) {
  if (ok) return ERROR_SUCCESS;
  const DWORD code = ::GetLastError();
  return code != ERROR_SUCCESS ? code : ERROR_GEN_FAILURE;
}

// The file whose read-only, hidden and system attributes go when a new file
// takes its place (ResetAttributes); empty for none.
std::string& AttributesToReset() {
  static std::string name;
  return name;
}

// Moves `from` over `to`. Where `to` is the file named by ResetAttributes,
// its attributes become the archive attribute alone just before, and come
// back if the move fails.
ReportFileOps::Error MoveOver(const std::string& from, const std::string& to) {
  constexpr DWORD kSpecial =
      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  const DWORD old = AttributesToReset() == to ? ::GetFileAttributesA(to.c_str())
                                              : INVALID_FILE_ATTRIBUTES;
  const bool reset = old != INVALID_FILE_ATTRIBUTES && (old & kSpecial) != 0 &&
                     ::SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  const ReportFileOps::Error code =
      Done(::MoveFileExA(from.c_str(), to.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  if (code != ERROR_SUCCESS && reset) {
    (void)::SetFileAttributesA(to.c_str(), old);
  }
  return code;
}

HANDLE AsHandle(ReportFileOps::File file) {
  return reinterpret_cast<HANDLE>(file);
}

class WindowsPlatform : public Platform {
 public:
  explicit WindowsPlatform(SystemCalls calls)
      : calls_(std::move(calls)), output_(::GetStdHandle(STD_OUTPUT_HANDLE)) {
    // Anything that still goes through the C run-time passes bytes unchanged.
    // A closed stream is left alone: the run-time may treat its descriptor
    // as an invalid argument.
    if (IsOpen(::GetStdHandle(STD_INPUT_HANDLE))) {
      (void)::_setmode(::_fileno(stdin), _O_BINARY);
    }
    if (IsOpen(output_)) (void)::_setmode(::_fileno(stdout), _O_BINARY);
    DWORD mode = 0;
    output_is_console_ = IsOpen(output_) && ::GetConsoleMode(output_, &mode);

    // A new run starts with no interruption and remembers the console's
    // input mode, which BeginEntry and the reads of standard input change.
    Controls& c = TheControls();
    c.interruption = static_cast<int>(Interruption::kNone);
    c.catch_hang_up = false;
    c.output_lost = false;
    for (HANDLE event : {c.interrupted, c.hung_up, c.entry_woken}) {
      if (event != nullptr) (void)::ResetEvent(event);
    }
    c.saved_code_page = 0;
    c.console_input = nullptr;
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    if (IsOpen(input) && ::GetConsoleMode(input, &mode)) {
      // The echo is off while the program types; BeginEntry turns it on.
      c.saved_input_mode = mode;
      c.console_input = input;
      input_console_ = input;
      (void)::SetConsoleMode(input, mode & ~ENABLE_ECHO_INPUT);
    }
    (void)::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  }
  ~WindowsPlatform() override {
    WriteHeldBytes();
    RestoreConsoleState();
    (void)::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  }
  WindowsPlatform(const WindowsPlatform&) = delete;
  WindowsPlatform& operator=(const WindowsPlatform&) = delete;

  // On a console switched to UTF-8, the start of a character is held back
  // until the rest of it comes: a console that decodes each write on its
  // own (wine's, and Windows' before 10 1903) would show the parts of a
  // character typed byte by byte as replacement marks. Newer consoles hold
  // such a start themselves, so what shows, and when, is the same.
  void Write(std::string_view bytes) override {
    // After a caught hang-up there is no console to write to.
    if (CurrentInterruption() == Interruption::kHangUp ||
        TheControls().output_lost) {
      return;
    }
    const bool switched = TheControls().saved_code_page != 0;
    if (!switched && held_.empty()) {
      WriteOrExit(bytes);
      return;
    }
    std::string out = std::move(held_);
    held_.clear();
    out.append(bytes);
    if (switched) {
      held_ = out.substr(out.size() - UnfinishedUtf8Tail(out));
      out.resize(out.size() - held_.size());
    }
    if (!out.empty()) WriteOrExit(out);
  }

  // A UTF-8 text shows as written only where the console reads its bytes
  // as UTF-8: the console's output code page is switched for the rest of
  // the run and restored on the way out. Any other text leaves it alone.
  void WillType(std::string_view text) override {
    Controls& c = TheControls();
    if (!output_is_console_ || c.saved_code_page != 0 ||
        !NeedsUtf8Console(text)) {
      return;
    }
    const UINT current = ::GetConsoleOutputCP();
    if (current == 0 || current == CP_UTF8) return;
    if (::SetConsoleOutputCP(CP_UTF8)) c.saved_code_page = current;
  }

  void WriteError(std::string_view line) override {
    std::string text(line);
    text += "\r\n";
    (void)WriteAll(::GetStdHandle(STD_ERROR_HANDLE), text);
  }

  ByteSource& Input() override { return input_; }

  // Sleeps to a deadline kept by the cadence (cadence.h), as the POSIX
  // layer does, so a typed line of n characters takes n pauses and not n
  // pauses plus n wake-ups.
  void SleepMs(std::uint32_t ms) override {
    if (TheControls().output_lost) return;
    const std::uint64_t now = CounterNs();
    if (now == 0) {
      ::Sleep(ms);
      return;
    }
    last_deadline_ns_ = CadenceDeadlineNs(now, last_deadline_ns_, ms);
    if (CurrentInterruption() != Interruption::kNone) return;
    timer_.WaitUntil(last_deadline_ns_, TheControls().interrupted);
  }

  std::uint32_t ClockCounter() override {
    LARGE_INTEGER counter{};
    if (::QueryPerformanceCounter(&counter)) {
      return static_cast<std::uint32_t>(counter.QuadPart);
    }
    return static_cast<std::uint32_t>(::GetTickCount());
  }

  bool IsPresentFile(const std::string& name) override {
    const DWORD attributes = ::GetFileAttributesA(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !IsDirectory(attributes);
  }

  std::unique_ptr<ByteSource> OpenForReading(const std::string& name,
                                             std::string* error) override {
    HANDLE handle =
        ::CreateFileA(name.c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      *error = WindowsErrorText(::GetLastError());
      return nullptr;
    }
    // Only files on disk are read, never a device or a pipe of that name.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
      ::CloseHandle(handle);
      *error = "to nie jest zwykly plik";
      return nullptr;
    }
    return std::make_unique<FileSource<DiskFile>>(kFileChunk, handle);
  }

  // Only noted here: the attributes change when the replacement goes ahead
  // (MoveOver).
  void ResetAttributes(const std::string& name) override {
    AttributesToReset() = name;
  }

  // A read-only `name` makes the move fail (the caller resets its
  // attributes first), and so does a directory.
  bool ReplaceFile(const std::string& name, std::string_view contents,
                   std::string* error) override {
    const ReportFileOps& ops = calls_.report;
    const ReportFileOps::Error code = ReplaceByTemporary(ops, name, contents);
    AttributesToReset().clear();
    if (code != ERROR_SUCCESS) *error = ops.error_text(code);
    return code == ERROR_SUCCESS;
  }

  bool OutputLost() override { return TheControls().output_lost; }

  Interruption Interrupted() override { return CurrentInterruption(); }

  void CatchHangUp() override { TheControls().catch_hang_up = true; }

  bool InterruptedSinceEntry() override {
    return input_.InterruptedSinceEntry();
  }

  // What was typed while no prompt showed is discarded and the console
  // echoes again (the reads turn the echo off; see StandardInputSource).
  void BeginEntry() override {
    input_.BeginEntry();
    if (input_console_ != nullptr) {
      (void)::FlushConsoleInputBuffer(input_console_);
      (void)::SetConsoleMode(input_console_,
                             TheControls().saved_input_mode.load());
    }
  }

  // A Windows program that Ctrl-C or a closed console ends has the status
  // STATUS_CONTROL_C_EXIT, which is what the system's own handler gives.
  void ExitForInterruption() override {
    if (CurrentInterruption() == Interruption::kNone) return;
    WriteHeldBytes();
    RestoreConsoleState();
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
  }

 private:
  // A failed write follows the rule of output_loss.h: a console that fails
  // a write has gone. Any other failed write is ERROR_NO_DATA or
  // ERROR_BROKEN_PIPE once the reader of a pipe has gone, which Ctrl-C on a
  // pipeline also brings about.
  void WriteOrExit(std::string_view bytes) {
    if (WriteAll(output_, bytes)) return;
    const DWORD error = ::GetLastError();
    Controls& c = TheControls();
    // Ctrl-C reaches every program of the pipeline, this one on a thread of
    // the system's that may not have run yet when the reader's end is
    // already gone: a moment is given for it.
    if (!output_is_console_ &&
        (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) &&
        c.interrupted != nullptr) {
      (void)::WaitForSingleObject(c.interrupted, 100);
    }
    class Steps final : public OutputLossSteps {
     public:
      Steps(WindowsPlatform& platform, Controls& controls, DWORD error)
          : platform_(platform), controls_(controls), error_(error) {}
      void TakeAsCaughtHangUp() override { Raise(Interruption::kHangUp); }
      void EndAsByHangUp() override {
        RestoreConsoleState();
        ::ExitProcess(STATUS_CONTROL_C_EXIT);
      }
      void LoseOutput() override { controls_.output_lost = true; }
      void SayOutputFailed() override {
        platform_.WriteError(std::string(kOutputFailure) +
                             WindowsErrorText(error_));
      }
      void EndByInterruption() override { platform_.ExitForInterruption(); }
      void ExitFailing() override {
        RestoreConsoleState();
        ::_exit(1);
      }

     private:
      WindowsPlatform& platform_;
      Controls& controls_;
      DWORD error_;
    };
    Steps steps(*this, c, error);
    CarryOut(WhenOutputFails(c.catch_hang_up,
                             CurrentInterruption() != Interruption::kNone,
                             output_is_console_),
             steps);
  }

  // Writes what Write held back, on the way out.
  void WriteHeldBytes() {
    if (held_.empty()) return;
    const std::string bytes = std::move(held_);
    held_.clear();
    (void)WriteAll(output_, bytes);
  }

  const SystemCalls calls_;
  HANDLE output_;
  StandardInputSource input_;
  bool output_is_console_ = false;
  HANDLE input_console_ = nullptr;  // standard input, if a console
  std::string held_;                // the unfinished start of a UTF-8 character
  PauseTimer timer_;
  std::uint64_t last_deadline_ns_ = 0;  // of the last pause, 0 before any
};

}  // namespace

SystemCalls RealSystemCalls() {
  using File = ReportFileOps::File;
  SystemCalls calls;
  calls.report = ReportFileOps{
      [](const std::string& name, std::uint32_t /*mode*/, File* file,
         bool* taken) {
        HANDLE handle =
            ::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        *file = reinterpret_cast<File>(handle);
        const ReportFileOps::Error code = Done(handle != INVALID_HANDLE_VALUE);
        *taken = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
        return code;
      },
      [](File file, std::string_view bytes, std::size_t* written) {
        *written = bytes.size();  // all of them, or a failure
        return Done(WriteAll(AsHandle(file), bytes));
      },
      [](File file) { return Done(::FlushFileBuffers(AsHandle(file))); },
      [](File file) { return Done(::CloseHandle(AsHandle(file))); },
      MoveOver,
      [](const std::string& name) { return Done(::DeleteFileA(name.c_str())); },
      [](ReportFileOps::Error error) { return WindowsErrorText(error); }};
  return calls;
}

std::unique_ptr<Platform> MakeSystemPlatform(const SystemCalls& calls) {
  return std::make_unique<WindowsPlatform>(calls);
}

std::unique_ptr<Platform> MakeSystemPlatform() {
  return MakeSystemPlatform(RealSystemCalls());
}

}  // namespace ilo
