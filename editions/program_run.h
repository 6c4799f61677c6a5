// Runs a real program as a child process over pipes, for the tests of the
// built programs: standard input from a script (or a fault of it),
// standard output and error collected, a watchdog, and optionally the
// unprivileged user "nobody".

#ifndef ILOCZYNEK_EDITIONS_PROGRAM_RUN_H_
#define ILOCZYNEK_EDITIONS_PROGRAM_RUN_H_

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace ilo::testing {

// In a script, stands for the product of the first prompt, sent once that
// prompt has been read.
inline const std::string kAnswerRight = "<right answer>";

enum class In { kScript, kNonBlocking, kClosed, kDirectory, kWriteOnly };
enum class Out { kPipe, kClosed, kBrokenPipe };

// How to run a program: its directory, its standard streams, its user.
struct Session {
  std::string program = "ilo_10";  // a name of the build's program list
  std::string cwd;
  // Standard input: the script below, or a fault.
  In in = In::kScript;
  std::vector<std::string> script;
  Out out = Out::kPipe;
  bool close_stderr = false;
  bool broken_stderr = false;  // nobody reads standard error
  bool unprivileged = false;
  bool ignore_sigpipe = false;
  // Called once the first prompt has been read, before it is answered.
  std::function<void()> at_first_prompt;
};

struct Result {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal
  bool hung = false;
};

// The path of a program of the build.
std::string BuiltProgram(const std::string& name);

// The user the permission cases run as, when this process is root.
bool NobodyIds(uid_t* uid, gid_t* gid);

// Starts the program at `binary` (run.program names it in messages), talks
// to it as the script says, and waits at most 60 seconds for it to end;
// then kills it and sets Result::hung.
Result RunProgram(const std::string& binary, const Session& run);

}  // namespace ilo::testing

#endif  // ILOCZYNEK_EDITIONS_PROGRAM_RUN_H_
