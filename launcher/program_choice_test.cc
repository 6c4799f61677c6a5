// The launcher's choice of a program, on every build.

#include "launcher/program_choice.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace ilo {
namespace {

// The rows go through ChooseProgram's refusals in turn: the argument count, a unit of 0x80 or
// more, then the lookup in the table. An empty argument passes the first two, since it is one
// argument with no unit to refuse, so the lookup itself must find nothing for it.
TEST(ProgramChoiceTest, OnlyAConsoleProgramsExactNameStartsIt) {
  struct Case {
    const char* what;
    std::vector<std::u16string> arguments;
    const char* chosen;  // nullptr: nothing starts
  };
  // The row with a NUL gives its length, 6 + 1 + 1 = 8 units; built from the pointer alone, the
  // string would stop at the NUL and become the valid ilo_10.
  const Case cases[] = {
      {"ilo_10", {u"ilo_10"}, "ilo_10"},
      {"ilo_04", {u"ilo_04"}, "ilo_04"},
      {"ilo_06d", {u"ilo_06d"}, "ilo_06d"},
      {"no argument", {}, nullptr},
      {"two arguments", {u"ilo_10", u"ilo_08"}, nullptr},
      {"an empty argument", {u""}, nullptr},
      {"the page's drill", {u"practice"}, nullptr},
      {"capitals", {u"ILO_10"}, nullptr},
      {"the file's name", {u"ilo_10.exe"}, nullptr},
      {"a path", {u"..\\ilo_10"}, nullptr},
      {"a blank after it", {u"ilo_10 "}, nullptr},
      {"a NUL inside", {std::u16string(u"ilo_10\0x", 8)}, nullptr},
      {"full-width letters",
       {u"\uFF49\uFF4C\uFF4F\uFF3F\uFF11\uFF10"},
       nullptr},
      {"a dotless i", {u"\u0131lo_10"}, nullptr},
      {"an l with a stroke", {u"i\u0142o_10"}, nullptr},
      {"a full-width low line", {u"ilo\uFF3F08"}, nullptr},
      {"a Cyrillic o", {u"il\u043E_10"}, nullptr},
  };
  for (const Case& c : cases) {
    const ProgramFacts* chosen = ChooseProgram(c.arguments);
    if (c.chosen == nullptr) {
      EXPECT_EQ(nullptr, chosen) << c.what;
    } else {
      // A null result must end the test here, since the next line reads through it.
      ASSERT_NE(nullptr, chosen) << c.what;
      EXPECT_EQ(c.chosen, chosen->name) << c.what;
    }
  }
}

// The list offers every console program of the table and nothing else.
TEST(ProgramChoiceTest, TheListIsTheConsolePrograms) {
  // Separators at both ends let the first and last names match like the rest, and only whole: ",
  // ilo_06, " is not found in ", ilo_06d, ".
  const std::string names = ", " + ConsoleProgramNames() + ", ";
  for (const ProgramFacts& facts : kPrograms) {
    // Comparing the two flags catches both a console program left out and another program listed.
    EXPECT_EQ(facts.console, names.find(", " + std::string(facts.name) +
                                        ", ") != std::string::npos)
        << facts.name;
    if (facts.console) {
      EXPECT_NE(
          nullptr,
          ChooseProgram({std::u16string(facts.name.begin(), facts.name.end())}))
          << facts.name;
    }
  }
}

}  // namespace
}  // namespace ilo
