// The platform on POSIX systems: unbuffered file-descriptor I/O, so that a
// flush hands every byte to the kernel at once whatever standard output is.

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif
#include <termios.h>
#include <time.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/fs.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/buffered_source.h"
#include "platform/cadence.h"
#include "platform/entry_gate.h"
#include "platform/error_reasons.h"
#include "platform/file_source.h"
#include "platform/output_loss.h"
#include "platform/platform.h"
#include "platform/replace_by_temporary.h"
#include "platform/report_access.h"
#include "platform/signals_posix.h"
#include "platform/sources_posix.h"
#include "platform/system_calls.h"

namespace ilo {
namespace posix {
namespace {

// True iff the current directory refuses to lose an entry whatever the
// permissions say (append-only or immutable): a temporary file made there
// could never be removed again. statx() tells without opening the
// directory, which a directory that cannot be listed would refuse; the
// flags ioctl is for systems without it.
bool DirectoryKeepsEveryName() {
#if defined(__linux__) && defined(STATX_ATTR_APPEND)
  struct statx info {};
  if (::statx(AT_FDCWD, ".", 0, 0, &info) == 0) {
    constexpr std::uint64_t kKeeps = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
    if ((info.stx_attributes & kKeeps) != 0) return true;
    // Both attributes known, and neither set.
    if ((info.stx_attributes_mask & kKeeps) == kKeeps) return false;
  }
#endif
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
  const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  int flags = 0;
  const bool known = ::ioctl(dir, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(dir);
  return known && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
#else
  return false;
#endif
}

bool IsPermissionError(int err) { return err == EACCES || err == EPERM; }

// The line on standard error when a report is written in place because a
// new file could not keep who may read the old one.
std::string KeptInPlaceLine(const std::string& name, int err) {
  return "nie mozna zachowac wlasciciela ani praw dostepu (ACL) pliku " + name +
         " w nowym pliku, zapisuje go w miejscu starego: " + ErrnoText(err);
}

// The old report as read: what decides who may read and write it
// (report_access.h), and its access ACL, the extended attribute that holds
// the entries beyond the permission bits (a teacher allowed to read a
// pupil's private report).
struct ReadReport {
  OldReport facts;
  // The attribute's bytes, when facts.acl is kPresent (read and written on
  // Linux only, which cppcheck does not see).
  // cppcheck-suppress unusedStructMember
  std::string acl;
};

#if defined(__linux__)
constexpr const char* kAccessAcl = "system.posix_acl_access";
#endif

// Nothing when there is no such regular file (a new file gets 0666 less
// the umask, as any other).
std::optional<ReadReport> ReadOldReport(const std::string& name) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  ReadReport old;
  old.facts.mode = info.st_mode & 0777;
  old.facts.uid = info.st_uid;
  old.facts.gid = info.st_gid;
  old.facts.acl = AclKind::kNone;
#if defined(__linux__)
  int error = ERANGE;
  for (int attempt = 0; attempt < 3 && error == ERANGE; ++attempt) {
    const ssize_t size = ::lgetxattr(name.c_str(), kAccessAcl, nullptr, 0);
    error = size < 0 ? errno : 0;
    if (error != 0) break;
    old.acl.resize(static_cast<std::size_t>(size));
    const ssize_t got =
        ::lgetxattr(name.c_str(), kAccessAcl, old.acl.data(), old.acl.size());
    error = got < 0 ? errno : 0;  // ERANGE: it grew meanwhile
    if (got >= 0) old.acl.resize(static_cast<std::size_t>(got));
  }
  old.facts.acl = AclFromRead(error);
  if (old.facts.acl != AclKind::kPresent) old.acl.clear();
#endif
  return old;
}

// Gives the new file `fd` what it keeps of the old one (PlanKeeping).
// Returns 0, or the errno of the step that failed; *cannot_keep then tells
// that the file could not be given what decides who may read and write it
// (so that the old file is better written in place), rather than failing
// as any write may.
int GiveWhatIsKept(int fd, const ReadReport& old, bool* cannot_keep) {
  *cannot_keep = false;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  const KeepPlan plan = PlanKeeping(old.facts, info.st_uid, info.st_gid);
  GivenFile given{info.st_uid, info.st_gid, false};
  int failed = EPERM;  // the reason said when nothing else failed
  if (plan.give_owner) {
    if (::fchown(fd, old.facts.uid, static_cast<gid_t>(-1)) == 0) {
      given.uid = old.facts.uid;
    } else {
      failed = errno;
    }
  }
  if (plan.give_group) {
    if (::fchown(fd, static_cast<uid_t>(-1), old.facts.gid) == 0) {
      given.gid = old.facts.gid;
    } else {
      failed = errno;
    }
  }
#if defined(__linux__)
  if (plan.copy_acl) {
    given.acl_kept =
        ::fsetxattr(fd, kAccessAcl, old.acl.data(), old.acl.size(), 0) == 0;
    if (!given.acl_kept) failed = errno;
  } else {
    // Entries the folder's default ACL gave the new file.
    const int removed = ::fremovexattr(fd, kAccessAcl) == 0 ? 0 : errno;
    given.acl_kept = AclRemovalLeftNone(removed);
    if (!given.acl_kept) failed = removed;
  }
#else
  given.acl_kept = !plan.copy_acl;
#endif
  if (!KeepsWhoMayReadAndWrite(old.facts, given)) {
    *cannot_keep = true;
    return failed;
  }
  // After the ACL, whose owner, group and other entries this sets.
  if (::fchmod(fd, static_cast<mode_t>(plan.mode)) != 0) return errno;
  return 0;
}

// The result of a report's file operation (ReportFileOps) that returned
// `result`: 0, or the errno of its failure.
ReportFileOps::Error Done(int result) {
  if (result == 0) return 0;
  return errno != 0 ? static_cast<ReportFileOps::Error>(errno) : EIO;
}

// Writes `contents` under a fresh temporary name beside `name`, flushes it
// to the disk and renames it over `name` (ReplaceByTemporary), giving it
// first what it keeps of the old file `old`. On failure the temporary file
// is gone and *err holds the reason; *cannot_keep tells that it failed
// because the new file could not keep who may read and write the old one.
bool ReplaceByRename(const ReportFileOps& ops, const std::string& name,
                     std::string_view contents,
                     const std::optional<ReadReport>& old, int* err,
                     bool* cannot_keep) {
  *cannot_keep = false;
  *err = static_cast<int>(ReplaceByTemporary(
      ops, name, contents, TemporaryMode(old.has_value()),
      [&old, cannot_keep](ReportFileOps::File file) {
        return static_cast<ReportFileOps::Error>(
            old ? GiveWhatIsKept(static_cast<int>(file), *old, cannot_keep)
                : 0);
      }));
  return *err == 0;
}

// Overwrites the existing regular file `name` itself: for a directory where
// no temporary file can be made or renamed. A symbolic link is not
// followed, and a file with other names (hard links) is refused, since its
// contents are those of the other names too (EMLINK). *opened tells whether
// the file could be opened for it.
bool OverwriteInPlace(const ReportFileOps& ops, const std::string& name,
                      std::string_view contents, bool* opened, int* err) {
  *opened = false;
  // O_NONBLOCK keeps the open of a FIFO from waiting for a reader.
  const int fd = ::open(
      name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    *err = errno;
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *err = EPERM;
    ::close(fd);
    return false;
  }
  *opened = true;
  if (info.st_nlink > 1) {
    *err = EMLINK;
    ::close(fd);
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  ReportFileOps::Error error = WriteWhole(ops, fd, contents);
  if (error == 0) {
    error = Done(::ftruncate(fd, static_cast<off_t>(contents.size())));
  }
  if (error == 0) error = ops.flush(fd);
  const ReportFileOps::Error closed = ops.close(fd);
  if (error == 0) error = closed;
  if (error != 0) *err = static_cast<int>(error);
  return error == 0;
}

class PosixPlatform : public Platform {
 public:
  explicit PosixPlatform(SystemCalls calls) : calls_(std::move(calls)) {
    // A write into a broken pipe fails with EPIPE instead of killing the
    // process: standard output then ends the run with status 1 as any other
    // failed write, and a warning lost on standard error ends nothing.
    (void)::signal(SIGPIPE, SIG_IGN);
    // Likewise a write beyond the file size limit fails with EFBIG, as on a
    // full disk, instead of killing the process.
    (void)::signal(SIGXFSZ, SIG_IGN);
    if (g_wake[0] < 0) MakeWakePipe();
    stdout_terminal_ = ::isatty(STDOUT_FILENO) != 0;
    // Without SA_RESTART, so that a read of a file that blocks ends on the
    // interrupt key (every other call that it can cut short is retried).
    if (!InheritedIgnored(SIGINT)) {
      Handle(SIGINT, OnInterruption, /*restart=*/false);
    }
    // Recorded before SetUpTerminal() installs handlers of its own.
    sighup_ignored_ = InheritedIgnored(SIGHUP);
    sigterm_ignored_ = InheritedIgnored(SIGTERM);
    SetUpTerminal();
  }

  ~PosixPlatform() override {
    WriteHeldOutput();
    RestoreTerminal();
    g_terminal = 0;
  }
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  // A failed write follows the rule of output_loss.h. A terminal that has
  // gone away (hung up) fails writes with EIO; the interrupt key ends every
  // program of a pipeline, so the reader may be gone because of it; a
  // caught hang-up during the write abandons it.
  //
  // Once the run is interrupted in a program that has a record to save, a
  // write that would wait is held back instead (WriteOrHold), with every
  // write after it, until the program waits for input or ends; the record
  // is saved meanwhile.
  void Write(std::string_view bytes) override {
    if (IsHangUp(g_signal) || g_output_lost != 0) return;
    if (!held_.empty()) {
      held_.append(bytes);
      return;
    }
    if (WriteOrHold(bytes, catch_hang_up_, &held_) != Written::kFailed) return;
    OutputFailed(errno);
  }

  // Writes what was held back, waiting for the output as long as it takes,
  // unless a hang-up or another interruption comes meanwhile: what is left
  // is then dropped, so that a second interrupt key ends the wait.
  void WriteHeldOutput() {
    if (held_.empty()) return;
    const std::string bytes = std::move(held_);
    held_.clear();
    const EntryGate::Count arrivals = g_interruptions.Count();
    std::string_view rest = bytes;
    while (!rest.empty() && !IsHangUp(g_signal) && g_output_lost == 0 &&
           g_interruptions.Count() == arrivals) {
      const ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
      if (n >= 0) {
        rest.remove_prefix(static_cast<std::size_t>(n));
      } else if (errno == EINTR) {
        continue;
      } else if (!IsNotNow(errno) || !AwaitReady(STDOUT_FILENO, POLLOUT)) {
        if (!IsHangUp(g_signal)) OutputFailed(errno);
        return;
      }
    }
  }

  // What a failed write to standard output leads to.
  void OutputFailed(int err) {
    class Steps final : public OutputLossSteps {
     public:
      Steps(PosixPlatform& platform, int err)
          : platform_(platform), err_(err) {}
      void TakeAsCaughtHangUp() override {
        if (!IsHangUp(g_signal)) g_signal = SIGHUP;
        g_interruptions.Arrive();
      }
      void EndAsByHangUp() override { DieBy(SIGHUP); }
      void LoseOutput() override { g_output_lost = 1; }
      void SayOutputFailed() override {
        platform_.WriteError(OutputError(err_));
      }
      void EndByInterruption() override { DieBy(g_signal); }
      void ExitFailing() override {
        RestoreTerminal();
        ::_exit(1);
      }

     private:
      PosixPlatform& platform_;
      int err_;
    };
    Steps steps(*this, err);
    CarryOut(WhenOutputFails(catch_hang_up_, g_signal != 0,
                             err == EIO && stdout_terminal_),
             steps);
  }

  bool OutputLost() override { return g_output_lost != 0; }

  void WriteError(std::string_view line) override { ErrorLine(line); }

  ByteSource& Input() override { return input_; }

  // Sleeps until an absolute deadline on the monotonic clock; a run of
  // pauses keeps its cadence (cadence.h), so a typed line of n characters
  // takes n pauses and not n pauses plus n wake-ups.
  void SleepMs(std::uint32_t ms) override {
    if (g_signal != 0 || g_output_lost != 0) return;
    timespec now{};
    if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
      SleepRelative(ms);
      return;
    }
    const std::uint64_t deadline =
        CadenceDeadlineNs(Nanoseconds(now), last_deadline_ns_, ms);
    last_deadline_ns_ = deadline;
    const timespec until{
        static_cast<time_t>(deadline / 1000000000u),
        static_cast<decltype(timespec::tv_nsec)>(deadline % 1000000000u)};
    int err = 0;
    while (g_signal == 0 &&
           (err = ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until,
                                    nullptr)) == EINTR) {
    }
    if (err != 0 && err != EINTR) SleepRelative(ms);
  }

  bool TypedEndLeavesLineOpen() override { return g_terminal != 0; }

  std::uint32_t ClockCounter() override {
    timespec now{};
    if (::clock_gettime(CLOCK_MONOTONIC, &now) == 0) {
      return static_cast<std::uint32_t>(Nanoseconds(now));
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
  }

  // A name that is there but cannot be followed (a dangling symbolic link,
  // a loop, a target behind a directory that cannot be searched) counts as
  // present, so that opening it reports why it cannot be read.
  bool IsPresentFile(const std::string& name) override {
    struct stat info {};
    if (::stat(name.c_str(), &info) == 0) return !S_ISDIR(info.st_mode);
    if (errno == ENOENT || errno == ENOTDIR) {
      return ::lstat(name.c_str(), &info) == 0;
    }
    return true;
  }

  std::unique_ptr<ByteSource> OpenForReading(const std::string& name,
                                             std::string* error) override {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; only
    // regular files are read.
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      *error = ErrnoText(errno);
      return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      *error = "to nie jest zwykly plik";
      ::close(fd);
      return nullptr;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::make_unique<FileSource<RegularFile>>(kReadBufferSize, fd,
                                                     calls_.read_file);
  }

  // POSIX files carry no such attributes: replacing the name below already
  // leaves an ordinary new file whatever the old one was.
  void ResetAttributes(const std::string& /*name*/) override {}

  // The rename form wherever it works. Where the directory refuses the
  // temporary file or its rename for lack of permission, or the new file
  // could not keep the owner, group or ACL that decide who may read the old
  // one (it would let others read the report, or shut its readers out), the
  // existing regular file is written in place instead; the latter is said
  // on standard error. No catchable signal is delivered until the file is
  // complete or the attempt has failed and its temporary file is gone.
  bool ReplaceFile(const std::string& name, std::string_view contents,
                   std::string* error) override {
    bool cannot_keep = false;
    int err = EPERM;
    bool ok = false;
    {
      SignalsHeld held;
      ok = Replace(calls_.report, name, contents, error, &cannot_keep, &err);
    }
    // Written once signals are heard again: a terminal held by XOFF must
    // not keep a hang-up from ending the program.
    if (cannot_keep) {
      ErrorLine(KeptInPlaceLine(name, err));
    }
    return ok;
  }

  // The body of ReplaceFile; *err is the reason the rename form failed.
  static bool Replace(const ReportFileOps& ops, const std::string& name,
                      std::string_view contents, std::string* error,
                      bool* cannot_keep, int* err) {
    const std::optional<ReadReport> old = ReadOldReport(name);
    std::optional<OldReport> facts;
    if (old) facts = old->facts;
    // Always false where the flags cannot be read (cppcheck sees that
    // branch only).
    const FirstStep first = FirstWay(DirectoryKeepsEveryName(), facts);
    *cannot_keep = first.cannot_keep;
    if (first.cannot_keep) *err = ENOTSUP;
    if (first.way == ReportWay::kReplace) {
      if (ReplaceByRename(ops, name, contents, old, err, cannot_keep)) {
        return true;
      }
      if (AfterReplaceFailed(IsPermissionError(*err), *cannot_keep) ==
          ReportWay::kRefuse) {
        *error = ErrnoText(*err);
        return false;
      }
    }
    bool opened = false;
    int in_place_err = 0;
    if (OverwriteInPlace(ops, name, contents, &opened, &in_place_err)) {
      return true;
    }
    *error = ErrnoText(InPlaceReasonWins(opened, *cannot_keep) ? in_place_err
                                                               : *err);
    return false;
  }

  Interruption Interrupted() override {
    const int sig = g_signal;
    if (sig == 0) return Interruption::kNone;
    return IsHangUp(sig) ? Interruption::kHangUp : Interruption::kInterrupt;
  }

  // A caught hang-up ends a write to standard output that waits (for a
  // terminal stopped by XOFF, a pipe nobody reads): the handler interrupts
  // it (no SA_RESTART) and the write is abandoned (WriteUnlessHungUp), as
  // every later one is. The handler also points standard output at the
  // null device, so that a write about to start when the signal comes ends
  // there at once instead of waiting; where the device cannot be opened
  // (or no descriptor is free then), that moment is the one left open. Standard
  // error goes there too when it is a terminal, which nobody reads after a
  // hang-up and which XOFF may hold; elsewhere (a log file, a pipe) a line
  // written after the hang-up still arrives, and one that a signal cuts short
  // is abandoned.
  void CatchHangUp() override {
    catch_hang_up_ = true;
    g_drop_errors_on_hang_up = ::isatty(STDERR_FILENO) != 0 ? 1 : 0;
    g_dropped_output = calls_.null_device;
    if (!sighup_ignored_) Handle(SIGHUP, OnInterruption, /*restart=*/false);
    if (!sigterm_ignored_) Handle(SIGTERM, OnInterruption, /*restart=*/false);
  }

  bool InterruptedSinceEntry() override { return ArrivedSinceEntry(); }

  void BeginEntry() override {
    g_interruptions.BeginEntry();
    if (g_terminal == 0 || IsHangUp(g_signal)) return;
    g_quiet = 0;
    if (!InForeground()) return;
    // Echo on and what was typed ahead dropped, before the prompt shows:
    // a key pressed once it shows is kept. Waiting for the output to drain
    // may be cut short by a signal: the interrupt key waits on, a hang-up
    // does not.
    while (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_original) != 0 &&
           errno == EINTR && !IsHangUp(g_signal)) {
    }
  }

  void ExitForInterruption() override {
    WriteHeldOutput();
    const int sig = g_signal;
    if (sig != 0) DieBy(sig);
  }

 private:
  // Takes over the terminal on standard input: the echo goes off while the
  // program types, and every way out puts the settings back (the handlers
  // of HandleTerminalSignals).
  static void SetUpTerminal() {
    if (::tcgetattr(STDIN_FILENO, &g_original) != 0) return;
    g_quiet_mode = g_original;
    g_quiet_mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    HandleTerminalSignals();
    g_quiet = 1;
    g_terminal = 1;
    ApplyTerminal();
  }

  // Every signal that would end the process with the echo off puts the
  // settings back first; one that is ignored or has a handler (the
  // interrupt key's, a sanitizer's) is left as it is. Continuing applies the
  // program's settings again; a stop key inherited as ignored stays ignored.
  static void HandleTerminalSignals() {
    for (int sig = 1; sig < NSIG; ++sig) {
      if (EndsTheProcessByDefault(sig) && HasDefaultAction(sig)) {
        Handle(sig, OnFatal);
      }
    }
    if (!InheritedIgnored(SIGTSTP)) Handle(SIGTSTP, OnStop);
    Handle(SIGCONT, OnContinue);
  }

  static std::string OutputError(int err) {
    return std::string(kOutputFailure) + ErrnoText(err);
  }

  static std::uint64_t Nanoseconds(const timespec& t) {
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(t.tv_nsec);
  }

  static void SleepRelative(std::uint32_t ms) {
    timespec request{
        static_cast<time_t>(ms / 1000),
        static_cast<decltype(timespec::tv_nsec)>(ms % 1000) * 1000000};
    timespec remaining{};
    while (::nanosleep(&request, &remaining) != 0 && errno == EINTR) {
      request = remaining;
    }
  }

  StandardInputSource input_{[this] { WriteHeldOutput(); }};
  // Standard output held back after an interruption (Write).
  std::string held_;
  const SystemCalls calls_;
  std::uint64_t last_deadline_ns_ = 0;  // of the last pause, 0 before any
  bool stdout_terminal_ = false;
  bool catch_hang_up_ = false;
  // SIGHUP and SIGTERM were ignored when the program started.
  bool sighup_ignored_ = false;
  bool sigterm_ignored_ = false;
};

}  // namespace
}  // namespace posix

SystemCalls RealSystemCalls() {
  using File = ReportFileOps::File;
  using posix::Done;
  using posix::ErrnoText;
  using posix::WriteAll;
  SystemCalls calls;
  calls.report = ReportFileOps{
      [](const std::string& name, std::uint32_t mode, File* file, bool* taken) {
        const int fd = ::open(
            name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
            static_cast<mode_t>(mode));
        *taken = fd < 0 && errno == EEXIST;
        *file = fd;
        return Done(fd < 0 ? -1 : 0);
      },
      [](File file, std::string_view bytes, std::size_t* written) {
        *written = bytes.size();  // all of them, or a failure
        return Done(WriteAll(static_cast<int>(file), bytes) ? 0 : -1);
      },
      [](File file) { return Done(::fsync(static_cast<int>(file))); },
      [](File file) { return Done(::close(static_cast<int>(file))); },
      [](const std::string& from, const std::string& to) {
        return Done(::rename(from.c_str(), to.c_str()));
      },
      [](const std::string& name) { return Done(::unlink(name.c_str())); },
      [](ReportFileOps::Error error) {
        return ErrnoText(static_cast<int>(error));
      }};
  calls.read_file = ::read;
  calls.null_device = "/dev/null";
  return calls;
}

std::unique_ptr<Platform> MakeSystemPlatform(const SystemCalls& calls) {
  return std::make_unique<posix::PosixPlatform>(calls);
}

std::unique_ptr<Platform> MakeSystemPlatform() {
  return MakeSystemPlatform(RealSystemCalls());
}

}  // namespace ilo
