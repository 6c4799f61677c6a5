// The POSIX platform's signals and terminal: what the signal handlers
// share with the program, the handlers, the terminal's settings, and the
// writes and waits that hear the signals.

#include "platform/signals_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/error_reasons.h"

namespace ilo::posix {
namespace {

// Empties the self-pipe.
void DrainWake() {
  std::array<char, 64> bytes{};
  while (::read(g_wake[0], bytes.data(), bytes.size()) > 0) {
  }
}

// Every signal that can be caught and is not raised by a fault of the
// program itself.
sigset_t CatchableSignals() {
  sigset_t set;
  ::sigfillset(&set);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
    ::sigdelset(&set, sig);
  }
  return set;
}

// True iff a write to `fd` would not wait now (or would fail at once).
bool WritableNow(int fd) {
  pollfd entry{fd, POLLOUT, 0};
  return ::poll(&entry, 1, 0) > 0 && entry.revents != 0;
}

}  // namespace

volatile sig_atomic_t g_signal = 0;
Interruptions g_interruptions;
std::array<int, 2> g_wake = {-1, -1};
const char* volatile g_dropped_output = nullptr;
volatile sig_atomic_t g_drop_errors_on_hang_up = 0;
volatile sig_atomic_t g_output_lost = 0;
volatile sig_atomic_t g_terminal = 0;
volatile sig_atomic_t g_quiet = 0;
termios g_original{};
termios g_quiet_mode{};

bool IsHangUp(int sig) { return sig != 0 && sig != SIGINT; }

bool ArrivedSinceEntry() { return g_interruptions.SinceEntry(); }

bool InForeground() {
  const pid_t group = ::tcgetpgrp(STDIN_FILENO);
  return group != -1 && group == ::getpgrp();
}

void ApplyTerminal() {
  if (g_terminal == 0 || !InForeground()) return;
  (void)::tcsetattr(STDIN_FILENO, TCSANOW,
                    g_quiet != 0 ? &g_quiet_mode : &g_original);
}

void RestoreTerminal() {
  if (g_terminal == 0 || !InForeground()) return;
  (void)::tcsetattr(STDIN_FILENO, TCSANOW, &g_original);
}

void DieBy(int sig) {
  RestoreTerminal();
  g_terminal = 0;
  (void)::signal(sig, SIG_DFL);
  sigset_t set;
  ::sigemptyset(&set);
  ::sigaddset(&set, sig);
  (void)::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  (void)::raise(sig);
  // raise() returns when the signal is ignored or held (cppcheck takes it
  // for a function that never returns).
  // cppcheck-suppress unreachableCode
  ::_exit(128 + sig);
}

extern "C" void OnInterruption(int sig) {
  const int saved = errno;
  if (IsHangUp(sig) && g_dropped_output != nullptr) {
    // open, dup2 and close are async-signal-safe. Where no descriptor is
    // free the write that waits still ends, as the handler restarts none.
    const int null = ::open(g_dropped_output, O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      const bool errors = g_drop_errors_on_hang_up != 0;
      (void)::dup2(null, STDOUT_FILENO);
      if (errors) (void)::dup2(null, STDERR_FILENO);
      // One of the standard three that was closed at start stays closed.
      if (null != STDOUT_FILENO && !(errors && null == STDERR_FILENO)) {
        ::close(null);
      }
    }
  }
  if (IsHangUp(sig) || g_signal == 0) g_signal = sig;
  g_interruptions.Arrive();
  if (g_wake[1] >= 0) {
    const ssize_t ignored = ::write(g_wake[1], "!", 1);
    (void)ignored;
  }
  errno = saved;
}

// A signal that ends the process by its default action: the terminal gets
// its settings back first.
extern "C" void OnFatal(int sig) {
  RestoreTerminal();
  (void)::signal(sig, SIG_DFL);
  (void)::raise(sig);  // delivered when the handler returns
}

extern "C" void OnContinue(int /*sig*/) {
  const int saved = errno;
  ApplyTerminal();
  errno = saved;
}

// The stop key: the shell gets the terminal as it was, and the program's
// settings come back when it continues.
extern "C" void OnStop(int sig) {
  const int saved = errno;
  RestoreTerminal();
  (void)::signal(sig, SIG_DFL);
  sigset_t set;
  ::sigemptyset(&set);
  ::sigaddset(&set, sig);
  (void)::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  (void)::raise(sig);  // stops here until SIGCONT
  // Here once continued (cppcheck takes raise() for one that never
  // returns).
  // cppcheck-suppress unreachableCode
  Handle(sig, OnStop);
  ApplyTerminal();
  errno = saved;
}

bool InheritedIgnored(int sig) {
  struct sigaction old {};
  return ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

// Without `restart`, a call that the signal interrupts fails with EINTR
// instead of starting again, so that a call that waits hears the signal: a
// read of a message file that blocks (FileSource), a write that a caught
// hang-up abandons (WriteUnlessHungUp). The null device that the handler
// points standard output at would end a restarted write too, but not where
// it cannot be opened, nor on standard error when that is a pipe.
void Handle(int sig, void (*handler)(int), bool restart) {
  struct sigaction action {};
  action.sa_handler = handler;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = restart ? SA_RESTART : 0;
  (void)::sigaction(sig, &action, nullptr);
}

// True iff the default action of `sig` ends the process (with or without a
// core dump), rather than ignoring it or stopping or continuing it.
bool EndsTheProcessByDefault(int sig) {
  switch (sig) {
    case SIGCHLD:
    case SIGCONT:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGURG:
    case SIGWINCH:
    case SIGKILL:
      return false;
    default:
      return true;
  }
}

bool HasDefaultAction(int sig) {
  struct sigaction old {};
  return ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL;
}

// The self-pipe, on descriptors above the standard three: one of those
// that was closed at start must stay closed, or it would read the pipe.
void MakeWakePipe() {
  std::array<int, 2> ends{};
  if (::pipe(ends.data()) != 0) return;
  std::array<int, 2> wake{};
  for (int i = 0; i < 2; ++i) {
    wake[i] = ::fcntl(ends[i], F_DUPFD_CLOEXEC, 3);
    (void)::fcntl(wake[i], F_SETFL, O_NONBLOCK);
  }
  ::close(ends[0]);
  ::close(ends[1]);
  if (wake[0] < 0 || wake[1] < 0) {
    for (int fd : wake) {
      if (fd >= 0) ::close(fd);
    }
    return;
  }
  g_wake[1] = wake[1];
  g_wake[0] = wake[0];
}

// A descriptor may have been left non-blocking by whoever shares it (a
// shell, a terminal after another program): "not now" is then no failure
// and no end of input, so wait until the descriptor is ready. Returns false
// if the wait itself fails.
bool AwaitReady(int fd, decltype(pollfd::events) events) {
  pollfd entry{fd, events, 0};
  for (;;) {
    if (::poll(&entry, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

bool IsNotNow(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

// Writes all bytes to fd, retrying after signals and short writes.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (IsNotNow(errno) && AwaitReady(fd, POLLOUT)) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes all bytes to a standard stream as WriteAll does, except that after
// a caught hang-up a write that a signal cuts short, or that would have to
// wait, is abandoned (false): whatever the stream is (a terminal held by
// XOFF, a pipe nobody reads), the process must be free to end.
bool WriteUnlessHungUp(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (IsHangUp(g_signal)) return false;
      if (errno == EINTR) continue;
      if (IsNotNow(errno) && AwaitReady(fd, POLLOUT)) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes all bytes to standard output as WriteUnlessHungUp does, except
// that, where `hold` is set, once the run is interrupted nothing waits:
// what the output does not take at once (a pipe whose reader has stopped)
// is appended to *held, so that a stalled output cannot keep the record
// from being saved. A pipe that polls as writable takes PIPE_BUF bytes
// without waiting, so the bytes go in pieces of that size then; a signal
// that comes between the test and the write leaves that one write waiting.
Written WriteOrHold(std::string_view bytes, bool hold, std::string* held) {
  while (!bytes.empty()) {
    const bool interrupted = hold && g_signal != 0;
    if (interrupted && !WritableNow(STDOUT_FILENO)) {
      held->append(bytes);
      return Written::kHeld;
    }
    const std::size_t size = interrupted
                                 ? std::min<std::size_t>(bytes.size(), PIPE_BUF)
                                 : bytes.size();
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), size);
    if (n < 0) {
      if (IsHangUp(g_signal)) return Written::kFailed;
      if (errno == EINTR) continue;
      if (IsNotNow(errno)) {
        // Waits for room or for a signal; the loop then looks again.
        std::array<pollfd, 2> entries = {pollfd{STDOUT_FILENO, POLLOUT, 0},
                                         pollfd{g_wake[0], POLLIN, 0}};
        const int ready =
            ::poll(entries.data(), hold && g_wake[0] >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno != EINTR) return Written::kFailed;
        if (ready > 0 && entries[1].revents != 0) DrainWake();
        continue;
      }
      return Written::kFailed;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return Written::kAll;
}

// A line on standard error.
void ErrorLine(std::string_view line) {
  std::string text(line);
  text += '\n';
  (void)WriteUnlessHungUp(STDERR_FILENO, text);
}

// The reason for a failure: in Polish where the cause is a common one.
std::string ErrnoText(int err) {
  const char* polish = ErrnoReason(err);
  return polish != nullptr ? polish : ::strerror(err);
}

// Waits until standard input has bytes (or its end, or an error) to read,
// or an interruption arrives after the last BeginEntry(). The self-pipe is
// polled with it, so an interruption between the test and poll() still
// ends the wait.
Wait AwaitInput() {
  // A descriptor open for writing only would never poll as readable; its
  // read fails at once and says why.
  const int mode = ::fcntl(STDIN_FILENO, F_GETFL);
  if (mode >= 0 && (mode & O_ACCMODE) == O_WRONLY) return Wait::kReady;
  for (;;) {
    if (ArrivedSinceEntry()) return Wait::kInterrupted;
    std::array<pollfd, 2> entries = {pollfd{STDIN_FILENO, POLLIN, 0},
                                     pollfd{g_wake[0], POLLIN, 0}};
    const int ready = ::poll(entries.data(), g_wake[0] >= 0 ? 2 : 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Wait::kReady;  // the read reports what is wrong
    }
    if (entries[1].revents != 0) DrainWake();
    if (ArrivedSinceEntry()) return Wait::kInterrupted;
    if (entries[0].revents != 0) return Wait::kReady;
  }
}

SignalsHeld::SignalsHeld() {
  const sigset_t set = CatchableSignals();
  (void)::sigprocmask(SIG_BLOCK, &set, &old_);
}

SignalsHeld::~SignalsHeld() {
  (void)::sigprocmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace ilo::posix
