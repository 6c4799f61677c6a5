// What the Linux command iloczynek decides before it touches the system:
// which program a name chooses, where the pupil's own folder is, and the
// texts it writes. launcher_posix.cc carries the decisions out.

#ifndef ILOCZYNEK_LAUNCHER_LAUNCH_RULES_H_
#define ILOCZYNEK_LAUNCHER_LAUNCH_RULES_H_

#include <string>
#include <string_view>

#include "editions/program_table.h"

namespace ilo::launcher {

// The name of the pupil's folder, in the documents directory or the home.
inline constexpr std::string_view kFolderName = "Iloczynek";

// The sample message files copied into the pupil's folder.
inline constexpr std::string_view kSamples[] = {"kpoz.txt", "kneg.txt"};

// The console program of that name in the build's table, or nullptr: only
// those names start anything (the drills only the web page runs have no
// program to start).
const ProgramFacts* ConsoleProgramNamed(std::string_view name);

// What the command line asks for.
enum class Request { kList, kStart, kUnknown };
struct Choice {
  Request request = Request::kList;
  const ProgramFacts* program = nullptr;  // for kStart
};

// No argument, or -h or --help: the list; one argument that names a
// console program: that program; anything else is unknown.
Choice ChooseRequest(int argc, const char* const* argv);

// The file of the user's directories (xdg-user-dirs): user-dirs.dirs in
// $XDG_CONFIG_HOME where that is an absolute path, else in ~/.config.
// `xdg_config_home` may be null (not set).
std::string UserDirsFile(const char* xdg_config_home, std::string_view home);

// The documents directory that the text of user-dirs.dirs sets with
// XDG_DOCUMENTS_DIR ("$HOME/..." or an absolute path, in double quotes,
// the last such line counting), or "" where it sets none.
std::string DocumentsDir(std::string_view user_dirs, std::string_view home);

// The pupil's folder: Iloczynek in the documents directory where there is
// one, else in the home directory.
std::string PupilFolder(std::string_view documents, std::string_view home);

// The usage text and the list of the console programs with their titles,
// for standard output. `folder` is the pupil's folder the programs would
// start in.
std::string ListingText(std::string_view folder);

// The message for arguments that choose no program, to stand after
// "iloczynek: ".
std::string UnknownMessage(int argc, const char* const* argv);

// `text` (an argument, a path) as a message shows it: control characters,
// which a terminal would take as commands, as "?"; other bytes as they
// stand (a path may be UTF-8).
std::string Shown(std::string_view text);

}  // namespace ilo::launcher

#endif  // ILOCZYNEK_LAUNCHER_LAUNCH_RULES_H_
