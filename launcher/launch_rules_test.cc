/*
 * Checks the launcher's decisions on literal inputs: command lines, the text of user-dirs.dirs and
 * home paths. Each input is handed over as an argument, so the paths under /home/ala need not
 * exist, and the tests need no setup and share no state. The tests with many cases walk a table
 * and stream the input into the failure message, so that a failing row can be told from the
 * others.
 */
#include "launcher/launch_rules.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace ilo::launcher {
namespace {

// Puts the command's own name in front, as main receives it, so an empty list gives an argc of 1.
// The vector is taken by value, so the insertion leaves the case table alone. Unlike main's argv,
// no null pointer follows the last argument.
Choice Choose(std::vector<const char*> args) {
  args.insert(args.begin(), "iloczynek");
  return ChooseRequest(static_cast<int>(args.size()), args.data());
}

TEST(LaunchRulesTest, OnlyAConsoleProgramsNameStartsIt) {
  struct Case {
    std::vector<const char*> args;
    Request request;
    const char* program;  // for kStart
  };
  // A name must match the table exactly: a suffix, another letter case or a path in front makes it
  // unknown, and so does a second argument, even after --help.
  const Case cases[] = {
      {{}, Request::kList, nullptr},
      {{"-h"}, Request::kList, nullptr},
      {{"--help"}, Request::kList, nullptr},
      {{"ilo_10"}, Request::kStart, "ilo_10"},
      {{"ilo_04"}, Request::kStart, "ilo_04"},
      {{"ilo_06c"}, Request::kStart, "ilo_06c"},
      // The drills only the web page runs have no program.
      {{"practice"}, Request::kUnknown, nullptr},
      {{"ilo_10.exe"}, Request::kUnknown, nullptr},
      {{"ILO_10"}, Request::kUnknown, nullptr},
      {{"../bin/ilo_10"}, Request::kUnknown, nullptr},
      {{"/usr/games/ilo_10"}, Request::kUnknown, nullptr},
      {{""}, Request::kUnknown, nullptr},
      {{"--version"}, Request::kUnknown, nullptr},
      {{"ilo_10", "x"}, Request::kUnknown, nullptr},
      {{"--help", "ilo_10"}, Request::kUnknown, nullptr},
  };
  for (const Case& c : cases) {
    std::string what;
    // The quotes make an empty argument visible: {""} prints '' where {} prints nothing.
    for (const char* arg : c.args) what += std::string(" '") + arg + "'";
    const Choice choice = Choose(c.args);
    EXPECT_EQ(c.request, choice.request) << what;
    if (c.program != nullptr) {
      ASSERT_NE(nullptr, choice.program) << what;
      EXPECT_EQ(c.program, choice.program->name) << what;
    } else {
      EXPECT_EQ(nullptr, choice.program) << what;
    }
  }
}

// Null, an empty string and the relative cfg fall back to .config in the home; an absolute value
// is used as it is, with no .config added.
TEST(LaunchRulesTest, UserDirsFileFollowsXdgConfigHome) {
  EXPECT_EQ("/home/ala/.config/user-dirs.dirs",
            UserDirsFile(nullptr, "/home/ala"));
  EXPECT_EQ("/etc/ala/user-dirs.dirs", UserDirsFile("/etc/ala", "/home/ala"));
  // Only an absolute path counts, as for every XDG variable.
  EXPECT_EQ("/home/ala/.config/user-dirs.dirs", UserDirsFile("", "/home/ala"));
  EXPECT_EQ("/home/ala/.config/user-dirs.dirs",
            UserDirsFile("cfg", "/home/ala"));
}

TEST(LaunchRulesTest, DocumentsDirAsUserDirsSetsIt) {
  const std::string home = "/home/ala";
  struct Case {
    const char* user_dirs;
    const char* documents;
  };
  // With the C++ escapes removed, one row's value reads $HOME/a\"b\\c in the file and gives
  // /home/ala/a"b\c. A trailing slash is dropped, so $HOME/ and $HOME give the same. A malformed
  // line sets nothing rather than clearing what stood before: after $HOME/A, the relative zle
  // leaves /home/ala/A.
  const Case cases[] = {
      {"", ""},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\n", "/home/ala/Dokumenty"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"", "/home/ala/Dokumenty"},
      {"XDG_DOCUMENTS_DIR=\"/srv/szkola/ala\"\n", "/srv/szkola/ala"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/home/ala"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/ala"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Moje dokumenty/\"\n",
       "/home/ala/Moje dokumenty"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\\\\c\"\n", "/home/ala/a\"b\\c"},
      {"  XDG_DOCUMENTS_DIR = \"$HOME/D\"\n", "/home/ala/D"},
      {"# XDG_DOCUMENTS_DIR=\"$HOME/Stary\"\n"
       "XDG_DESKTOP_DIR=\"$HOME/Pulpit\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\n"
       "XDG_MUSIC_DIR=\"$HOME/Muzyka\"\n",
       "/home/ala/Dokumenty"},
      // The last line that sets it counts, as when the shell reads it.
      {"XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n",
       "/home/ala/B"},
      // Other forms are not the file's; they set nothing.
      {"XDG_DOCUMENTS_DIR=\"Dokumenty\"\n", ""},
      {"XDG_DOCUMENTS_DIR=$HOME/Dokumenty\n", ""},
      {"XDG_DOCUMENTS_DIR=\"$HOMEX/Dokumenty\"\n", ""},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\n", ""},
      {"XDG_DOCUMENTS_DIRX=\"$HOME/Dokumenty\"\n", ""},
      {"XDG_DOCUMENTS_DIR=\"\"\n", ""},
      {"XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"zle\"\n",
       "/home/ala/A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.documents, DocumentsDir(c.user_dirs, home)) << c.user_dirs;
  }
}

TEST(LaunchRulesTest, PupilFolderIsIloczynekInTheDocumentsOrTheHome) {
  EXPECT_EQ("/home/ala/Dokumenty/Iloczynek",
            PupilFolder("/home/ala/Dokumenty", "/home/ala"));
  EXPECT_EQ("/home/ala/Iloczynek", PupilFolder("", "/home/ala"));
  // One slash joins the parts whether or not the home ends in one, so / gives /Iloczynek and not
  // //Iloczynek.
  EXPECT_EQ("/home/ala/Iloczynek", PupilFolder("", "/home/ala/"));
  EXPECT_EQ("/Iloczynek", PupilFolder("", "/"));
}

TEST(LaunchRulesTest, ListingNamesEveryConsoleProgramWithItsTitle) {
  const std::string text = ListingText("/home/ala/Iloczynek");
  EXPECT_EQ(0u, text.find("Uzycie: iloczynek PROGRAM\n")) << text;
  EXPECT_NE(std::string::npos, text.find("\n  /home/ala/Iloczynek\n")) << text;
  EXPECT_NE(std::string::npos,
            text.find("\n  ilo_04   Tabliczka do 10 — najprostsza (4.0)\n"))
      << text;
  EXPECT_NE(std::string::npos,
            text.find("\n  ilo_10   Tabliczka do 10 i do 30 — z oceną i "
                      "raportem (10.0)\n"))
      << text;
  // Holds only while the console programs fill the first kConsoleProgramCount entries of
  // kPrograms. The space after the name keeps it from matching a longer name that begins the same
  // way.
  for (std::size_t i = 0; i < kPrograms.size(); ++i) {
    const std::string line = "\n  " + std::string(kPrograms[i].name) + " ";
    EXPECT_EQ(i < kConsoleProgramCount, text.find(line) != std::string::npos)
        << kPrograms[i].name;
  }
  EXPECT_EQ("\n", text.substr(text.size() - 1));
}

TEST(LaunchRulesTest, MessagesShowNoControlCharacters) {
  // The escape byte becomes ? and the [2J after it stays as plain text; c4 85 is one UTF-8 letter
  // and passes unchanged.
  const char* one[] = {"iloczynek", "ilo_1\x1b[2J\xc4\x85"};
  EXPECT_EQ(
      "nie ma programu ilo_1?[2J\xc4\x85; lista programow: "
      "iloczynek --help",
      UnknownMessage(2, one));
  const char* two[] = {"iloczynek", "ilo_10", "ilo_04"};
  EXPECT_EQ("podaj jeden program; lista programow: iloczynek --help",
            UnknownMessage(3, two));
  EXPECT_EQ("/home/a?b/??\xc5\xbc", Shown("/home/a\nb/\x7f\x1f\xc5\xbc"));
}

}  // namespace
}  // namespace ilo::launcher
