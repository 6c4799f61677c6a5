// The POSIX platform's signals and terminal: what the signal handlers share
// with the program (the handlers touch nothing else and call only
// async-signal-safe functions), the handlers, the terminal's settings, and
// the writes and waits that hear the signals. Only the POSIX platform's own
// files include this.

#ifndef ILOCZYNEK_PLATFORM_SIGNALS_POSIX_H_
#define ILOCZYNEK_PLATFORM_SIGNALS_POSIX_H_

#include <poll.h>
#include <signal.h>
#include <termios.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/entry_gate.h"

namespace ilo::posix {

// 0, SIGINT, or the caught hang-up signal (SIGHUP, SIGTERM), which takes the
// place of an earlier SIGINT.
extern volatile sig_atomic_t g_signal;
// Interruptions so far, which the handler counts; a read that waits asks
// their entry gate, which only the program itself writes, whether one came
// since the last BeginEntry().
extern Interruptions g_interruptions;
// The self-pipe: each interruption writes a byte, so that a wait in poll()
// that starts just after the signal still wakes up.
extern std::array<int, 2> g_wake;
// Once a caught hang-up has come, standard output is the null device at
// this path, opened by the handler: a write that was about to start then
// ends at once instead of waiting for a terminal stopped by XOFF. Opened
// only then, so that it takes no descriptor the run needs (the report's,
// under a low limit of open files). Null while hang-ups are not caught.
extern const char* volatile g_dropped_output;
// Standard error is a terminal: once a caught hang-up has come it too is
// pointed at the null device, so that a warning written after the hang-up
// (the report that cannot be saved) cannot wait for a terminal stopped by
// XOFF, and the process ends at once as it should.
extern volatile sig_atomic_t g_drop_errors_on_hang_up;
// A write to standard output failed in a program that has a record to
// save: the dialogue is over (Platform::OutputLost()).
extern volatile sig_atomic_t g_output_lost;
// Standard input is a terminal whose settings this process changes.
extern volatile sig_atomic_t g_terminal;
// The echo is meant to be off now (the program types, no prompt shows).
extern volatile sig_atomic_t g_quiet;
extern termios g_original;    // the settings found at start
extern termios g_quiet_mode;  // the same without echo

bool IsHangUp(int sig);
bool ArrivedSinceEntry();
bool InForeground();

// Puts the terminal into the settings the program wants now. Only a
// foreground process touches them: in the background tcsetattr would stop
// the process (SIGTTOU) or change a terminal someone else is using.
void ApplyTerminal();
void RestoreTerminal();

// Ends the process by `sig` with its default action.
[[noreturn]] void DieBy(int sig);

// The handlers: an interruption (SIGINT, and a caught SIGHUP or SIGTERM);
// a signal that ends the process by its default action, the terminal
// getting its settings back first; the continue and stop keys.
extern "C" void OnInterruption(int sig);
extern "C" void OnFatal(int sig);
extern "C" void OnContinue(int sig);
extern "C" void OnStop(int sig);

bool InheritedIgnored(int sig);

// Without `restart`, a call that the signal interrupts fails with EINTR
// instead of starting again (signals_posix.cc).
void Handle(int sig, void (*handler)(int), bool restart = true);

// True iff the default action of `sig` ends the process (with or without a
// core dump), rather than ignoring it or stopping or continuing it.
bool EndsTheProcessByDefault(int sig);
bool HasDefaultAction(int sig);

// The self-pipe, on descriptors above the standard three.
void MakeWakePipe();

// Holds the catchable signals back for its lifetime; they are delivered
// when it ends.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_{};
};

// Waits until `fd` is ready for `events` (a descriptor left non-blocking
// by whoever shares it); false if the wait itself fails.
bool AwaitReady(int fd, decltype(pollfd::events) events);

bool IsNotNow(int err);

// Writes all bytes to fd, retrying after signals and short writes.
bool WriteAll(int fd, std::string_view bytes);

// As WriteAll, except that after a caught hang-up a write that a signal
// cuts short, or that would have to wait, is abandoned (false).
bool WriteUnlessHungUp(int fd, std::string_view bytes);

// What a write to standard output came to.
enum class Written { kAll, kHeld, kFailed };

// Writes all bytes to standard output as WriteUnlessHungUp does, except
// that, where `hold` is set, once the run is interrupted what the output
// does not take at once is appended to *held (signals_posix.cc).
Written WriteOrHold(std::string_view bytes, bool hold, std::string* held);

// A line on standard error.
void ErrorLine(std::string_view line);

// The reason for a failure: in Polish where the cause is a common one.
std::string ErrnoText(int err);

// What a wait for standard input ended with.
enum class Wait { kReady, kInterrupted };

// Waits until standard input has bytes (or its end, or an error) to read,
// or an interruption arrives after the last BeginEntry().
Wait AwaitInput();

}  // namespace ilo::posix

#endif  // ILOCZYNEK_PLATFORM_SIGNALS_POSIX_H_
