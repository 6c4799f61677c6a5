// The options every program answers before its drill: "-h" or "--help",
// and "--version". Any other argument that begins with "-" is refused
// (with a line on standard error and the status 2), so that a mistyped
// option never starts a drill; "--" ends the options, and "-" alone is no
// option. The other arguments are ignored, so that a program started with
// them runs its drill exactly as one started without them.

#ifndef ILOCZYNEK_EDITIONS_COMMAND_LINE_H_
#define ILOCZYNEK_EDITIONS_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <string_view>

#include "editions/program_table.h"
#include "platform/platform.h"

namespace ilo {

// The usage text of --help: what the program is, its files and where its
// manual is. Lines end with CR LF, as everything the programs write.
std::string HelpText(Program program);

// The text of --version: the program's edition and the project's version.
std::string VersionText(Program program);

// What the command line asks for, and the argument that decided it.
enum class Request { kDrill, kHelp, kVersion, kUnknownOption };
struct CommandLineChoice {
  Request request = Request::kDrill;
  std::string_view option;  // the option found, empty for the drill
};

// The first option among the arguments (argv[1] on) decides; arguments
// after "--" are no options.
CommandLineChoice ChooseRequest(int argc, const char* const* argv);

// The line on standard error for an unknown option (without its line end);
// bytes other than printable ASCII in the option show as "?".
std::string UnknownOptionLine(Program program, std::string_view option);

// Answers the command line's option: help or version on standard output
// with the status 0, an unknown option on standard error with the status
// 2. Returns nothing when the drill is to run.
std::optional<int> AnswerOptions(Platform& platform, Program program, int argc,
                                 const char* const* argv);

// The whole of a program's main(): makes the system platform, answers
// the options, and otherwise runs `routine` on it. Returns the
// exit status; a run ended by an interruption ends the process as the
// interruption would have (Platform::ExitForInterruption).
int ProgramMain(int argc, char** argv, Program program,
                int (*routine)(Platform& platform));

}  // namespace ilo

#endif  // ILOCZYNEK_EDITIONS_COMMAND_LINE_H_
