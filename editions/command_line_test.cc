#include "editions/command_line.h"

#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testkit/edition_test_util.h"
#include "testkit/fake_platform.h"

namespace ilo {
namespace {

std::optional<int> Answer(FakePlatform& platform, Program program,
                          std::vector<const char*> args) {
  args.insert(args.begin(), "ilo");
  return AnswerOptions(platform, program, static_cast<int>(args.size()),
                       args.data());
}

TEST(CommandLineTest, TheFirstOptionDecides) {
  struct Case {
    std::vector<const char*> args;
    const char* answer;  // "help", "version", "unknown <option>" or "" for
                         // the drill
  };
  const Case cases[] = {
      {{}, ""},
      {{"help"}, ""},
      {{"koniec", "x", ""}, ""},
      {{"-"}, ""},
      {{"--"}, ""},
      {{"--", "-x", "--help"}, ""},
      {{"-", "--", "x"}, ""},
      {{"-h"}, "help"},
      {{"--help"}, "help"},
      {{"--version"}, "version"},
      {{"x", "--help"}, "help"},
      {{"x", "-h", "-x"}, "help"},
      {{"--help", "--version"}, "help"},
      {{"koniec", "--version", "--help"}, "version"},
      {{"-x"}, "unknown -x"},
      {{"-V"}, "unknown -V"},
      {{"-hx"}, "unknown -hx"},
      {{"--Help"}, "unknown --Help"},
      {{"--help=1"}, "unknown --help=1"},
      {{"--hlep"}, "unknown --hlep"},
      {{"x", "---", "--help"}, "unknown ---"},
      {{"-x", "--help"}, "unknown -x"},
      {{"-", "-1"}, "unknown -1"},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    const std::optional<int> status = Answer(platform, Program::kIlo10, c.args);
    const std::string answer = c.answer;
    std::string what;
    for (const char* arg : c.args) what += std::string(" '") + arg + "'";
    if (answer.empty()) {
      EXPECT_FALSE(status.has_value()) << what;
      EXPECT_EQ("", platform.Output()) << what;
      EXPECT_TRUE(platform.error_lines().empty()) << what;
    } else if (answer.compare(0, 8, "unknown ") == 0) {
      EXPECT_EQ(std::optional<int>(2), status) << what;
      EXPECT_EQ("", platform.Output()) << what;
      EXPECT_EQ(std::vector<std::string>{"ilo_10: nieznana opcja " +
                                         answer.substr(8) +
                                         " (opis opcji: ilo_10 --help)"},
                platform.error_lines())
          << what;
    } else {
      EXPECT_EQ(std::optional<int>(0), status) << what;
      EXPECT_TRUE(platform.error_lines().empty()) << what;
      // The texts themselves are checked below; here, which one came.
      const std::string first_line =
          answer == "help" ? "Uzycie: ilo_10 [-h | --help | --version]\r\n"
                           : "ilo_10 (Iloczynek - wersja 10.0)\r\n";
      EXPECT_EQ(first_line, platform.Output().substr(0, first_line.size()))
          << what;
      EXPECT_EQ(std::string::npos, platform.Output().find(first_line, 1))
          << what << ": written once";
    }
    // Nothing is read before the drill: the input stays for it.
    EXPECT_EQ(0u, platform.input_consumed()) << what;
  }
}

// An unknown option is shown as typed, but for bytes a terminal would take
// as commands.
TEST(CommandLineTest, UnknownOptionShowsOnlyPrintableBytes) {
  EXPECT_EQ("ilo_04: nieznana opcja -?[2J?? (opis opcji: ilo_04 --help)",
            UnknownOptionLine(Program::kIlo04, "-\x1b[2J\n\xc5"));
}

// The edition --version names is the one the program's banner shows, and
// the help names the program, its files and its manual.
TEST(CommandLineTest, EveryProgramDescribesItself) {
  // Program follows the order of the build's list, as the table does.
  const std::vector<testing::Edition>& editions = testing::Editions();
  ASSERT_EQ(kConsoleProgramCount, editions.size());
  for (std::size_t i = 0; i < editions.size(); ++i) {
    const testing::Edition& e = editions[i];
    const auto program = static_cast<Program>(i);
    const std::string name = e.name;
    FakePlatform drill(testing::QuitInput(e));
    EXPECT_EQ(0, e.main(drill));
    const std::string banner =
        drill.Output().substr(0, drill.Output().find('\r'));
    EXPECT_EQ("--== Iloczynek - wersja " + std::string(e.version) + " ==--",
              banner);
    // The four 6.0 builds show one banner; --version tells them apart.
    std::string edition = e.version;
    if (name.compare(0, 6, "ilo_06") == 0) {
      edition += std::string(" ") + name.back();
    }

    const std::string version = VersionText(program);
    EXPECT_EQ(0u, version.find(name + " (Iloczynek - wersja " + edition +
                               ")\r\nIloczynek " ILO_TEST_PROJECT_VERSION))
        << version;

    const std::string help = HelpText(program);
    EXPECT_EQ(0u,
              help.find("Uzycie: " + name + " [-h | --help | --version]\r\n"))
        << help;
    EXPECT_NE(std::string::npos,
              help.find(name + " - Iloczynek - wersja " + edition + ":"))
        << help;
    // The files it describes are those of its row in the table, and a
    // program whose verdicts come from the message files names them.
    const std::string files = " " + std::string(FactsOf(program).files) + " ";
    for (const std::string file : {"kpoz.txt", "kneg.txt", "raport.txt"}) {
      const bool described =
          help.find("\r\n  " + file + " ") != std::string::npos;
      EXPECT_EQ(files.find(" " + file + " ") != std::string::npos, described)
          << file << " in " << help;
      if (e.verdicts == testing::Verdicts::kFiles && file != "raport.txt") {
        EXPECT_TRUE(described) << file << " in " << help;
      }
    }
    EXPECT_EQ(files == "  ",
              help.find("\r\nProgram nie czyta i nie zapisuje zadnych "
                        "plikow.\r\n") != std::string::npos)
        << help;
    EXPECT_NE(std::string::npos, help.find("\r\nPodrecznik: ")) << help;
    // Plain ASCII with CR LF line ends, as everything the programs write.
    for (std::size_t k = 0; k < help.size(); ++k) {
      const unsigned char c = static_cast<unsigned char>(help[k]);
      if (c == '\n') {
        EXPECT_TRUE(k > 0 && help[k - 1] == '\r') << name << " at " << k;
      } else if (c != '\r') {
        EXPECT_TRUE(c >= 32 && c < 127) << name << " at " << k;
      }
    }
    EXPECT_EQ("\r\n", help.substr(help.size() - 2));
  }
}

}  // namespace
}  // namespace ilo
