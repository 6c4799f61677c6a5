// Which program the launcher iloczynek.exe starts for its arguments: a rule
// of its own, free of the system, so that it is tested on every build.

#ifndef ILOCZYNEK_LAUNCHER_PROGRAM_CHOICE_H_
#define ILOCZYNEK_LAUNCHER_PROGRAM_CHOICE_H_

#include <string>
#include <string_view>
#include <vector>

#include "editions/program_table.h"
#include "launcher/launch_rules.h"

namespace ilo {

// The program that the launcher's arguments choose (as the system hands
// them over, in UTF-16, the launcher's own name left out): exactly one
// argument, the name of a console program of the table as it stands there
// (ConsoleProgramNamed), code unit for code unit. Nothing for anything
// else: no argument or more than one, a drill of the page alone, the name
// in capitals or in full-width letters, a look-alike letter (a dotless i,
// an l with a stroke).
inline const ProgramFacts* ChooseProgram(
    const std::vector<std::u16string>& arguments) {
  if (arguments.size() != 1) return nullptr;
  std::string name;
  for (const char16_t unit : arguments[0]) {
    if (unit >= 0x80) return nullptr;  // the table's names are ASCII
    name += static_cast<char>(unit);
  }
  return launcher::ConsoleProgramNamed(name);
}

// The names the launcher offers: the console programs, in the table's
// order, separated by ", ".
inline std::string ConsoleProgramNames() {
  std::string names;
  for (const ProgramFacts& facts : kPrograms) {
    if (!facts.console) continue;
    names += names.empty() ? "" : ", ";
    names += facts.name;
  }
  return names;
}

}  // namespace ilo

#endif  // ILOCZYNEK_LAUNCHER_PROGRAM_CHOICE_H_
