// Which program the launcher iloczynek.exe starts for its arguments: a rule
// of its own, free of the system, so that it is tested on every build.

#ifndef ILOCZYNEK_LAUNCHER_PROGRAM_CHOICE_H_
#define ILOCZYNEK_LAUNCHER_PROGRAM_CHOICE_H_

#include <string>
#include <string_view>
#include <vector>

#include "editions/program_table.h"

namespace ilo {

// True iff `argument` is `name` code unit for code unit (a name of the
// table is ASCII).
inline bool IsExactly(std::u16string_view argument, std::string_view name) {
  if (argument.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (argument[i] != static_cast<unsigned char>(name[i])) return false;
  }
  return true;
}

// The program that the launcher's arguments choose (as the system hands
// them over, in UTF-16, the launcher's own name left out): exactly one
// argument, the name of a console program of the table as it stands there.
// Nothing for anything else: no argument or more than one, a drill of the
// page alone, the name in capitals or in full-width letters, a look-alike
// letter (a dotless i, an l with a stroke).
inline const ProgramFacts* ChooseProgram(
    const std::vector<std::u16string>& arguments) {
  if (arguments.size() != 1) return nullptr;
  for (const ProgramFacts& facts : kPrograms) {
    if (facts.console && IsExactly(arguments[0], facts.name)) return &facts;
  }
  return nullptr;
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
