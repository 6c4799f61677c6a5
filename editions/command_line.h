// The two options every program answers before its drill: "--help" and
// "--version". Any other argument is ignored, so that a program started
// with arguments runs its drill exactly as one started without them.

#ifndef ILOCZYNEK_EDITIONS_COMMAND_LINE_H_
#define ILOCZYNEK_EDITIONS_COMMAND_LINE_H_

#include <optional>
#include <string>

#include "editions/program_table.h"
#include "platform/platform.h"

namespace ilo {

// The usage text of --help: what the program is, its files and where its
// manual is. Lines end with CR LF, as everything the programs write.
std::string HelpText(Program program);

// The text of --version: the program's edition and the project's version.
std::string VersionText(Program program);

// Looks for "--help" or "--version" among the arguments (argv[1] on); the
// first of the two found is answered on standard output, and the exit
// status 0 returned. Returns nothing when neither is there.
std::optional<int> AnswerOptions(Platform& platform, Program program, int argc,
                                 const char* const* argv);

// The whole of a program's main(): makes the system platform, answers
// --help and --version, and otherwise runs `routine` on it. Returns the
// exit status; a run ended by an interruption ends the process as the
// interruption would have (Platform::ExitForInterruption).
int ProgramMain(int argc, char** argv, Program program,
                int (*routine)(Platform& platform));

}  // namespace ilo

#endif  // ILOCZYNEK_EDITIONS_COMMAND_LINE_H_
