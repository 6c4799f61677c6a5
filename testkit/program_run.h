// Runs a real program as a child process over pipes, for the tests of the
// built programs: standard input from a script (or a fault of it),
// standard output and error collected, a watchdog, and optionally the
// unprivileged user "nobody".

#ifndef ILOCZYNEK_TESTKIT_PROGRAM_RUN_H_
#define ILOCZYNEK_TESTKIT_PROGRAM_RUN_H_

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "testkit/scratch_dir.h"

namespace ilo::testing {

// The report of a run with one right answer.
inline const std::string kReportOneRight =
    "Ilosc zadanych pytan: 1\r\n"
    "  Odpowiedzi poprawnych : 1 (100%)\r\n"
    "  Odpowiedzi negatywnych: 0 (0%)\r\n"
    "\r\n"
    "Otrzymana ocena to: Bardzo dobry (5.0)\r\n";

// In a script, stands for the product of the first prompt, sent once that
// prompt has been read.
inline const std::string kAnswerRight = "<right answer>";

enum class In {
  kScript,
  kNonBlocking,
  kClosed,
  kDirectory,
  kWriteOnly,
  kFile  // Session::input_file
};
enum class Out { kPipe, kClosed, kBrokenPipe };

// How to run a program: its directory, its standard streams, its user.
struct Session {
  std::string program = "ilo_10";  // a name of the build's program list
  std::string cwd;
  std::vector<std::string> args;  // the command line after the program
  // Standard input: the script below, or a fault.
  In in = In::kScript;
  std::vector<std::string> script;
  Out out = Out::kPipe;
  bool close_stderr = false;
  bool broken_stderr = false;  // nobody reads standard error
  bool unprivileged = false;
  // Another user the program runs as (its user, its group and any groups
  // beside it), when this process is root; numbers need no entry in
  // /etc/passwd.
  struct User {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups = {};
  };
  std::optional<User> user;
  bool ignore_sigpipe = false;
  std::string input_file;  // read as standard input with In::kFile
  // Every pause of the program ends at once (a library loaded with it), for
  // a run that types a long text; the bytes it writes are the same.
  bool instant_pauses = false;
  // Resource limits the program starts under (setrlimit: resource, value).
  std::vector<std::pair<int, rlim_t>> limits;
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
Result RunBuiltProgram(const std::string& binary, const Session& run);

// A scratch directory with a copy of the programs beside the directory
// "work" the program runs in, so that both can be handed to "nobody".
class CopiedProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // The program, copied where "nobody" can run it.
  std::string Binary(const std::string& program);

  // Runs the copy of run.program, in work_ unless run.cwd says otherwise,
  // and fails the test if it hung or its child could not be arranged.
  Result Go(Session run);

  // The files "kpoz.txt" and "kneg.txt" in `dir` with a one-character
  // praise, so that a right answer is typed in 99 ms.
  static void ShortTexts(const std::string& dir);
  void ShortTexts() { ShortTexts(work_); }

  // The first level, one right answer, "koniec", and the closing pause.
  static Session OneRightAnswer();

  ScratchDir scratch_;
  std::string root_;
  std::string work_;
};

}  // namespace ilo::testing

#endif  // ILOCZYNEK_TESTKIT_PROGRAM_RUN_H_
