#include "editions/command_line.h"

#include <optional>
#include <string>
#include <vector>

#include "editions/editions.h"
#include "gtest/gtest.h"
#include "platform/fake_platform.h"

namespace ilo {
namespace {

std::optional<int> Answer(FakePlatform& platform, Program program,
                          std::vector<const char*> args) {
  args.insert(args.begin(), "ilo");
  return AnswerOptions(platform, program, static_cast<int>(args.size()),
                       args.data());
}

TEST(CommandLineTest, OnlyHelpAndVersionAreAnswered) {
  struct Case {
    std::vector<const char*> args;
    const char* answer;  // "help", "version" or "" for the drill
  };
  const Case cases[] = {
      {{}, ""},
      {{"-h"}, ""},
      {{"-V"}, ""},
      {{"--Help"}, ""},
      {{"--help=1"}, ""},
      {{"help"}, ""},
      {{"--", "x", ""}, ""},
      {{"--help"}, "help"},
      {{"--version"}, "version"},
      {{"x", "--help"}, "help"},
      {{"--help", "--version"}, "help"},
      {{"koniec", "--version", "--help"}, "version"},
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
    } else {
      EXPECT_EQ(std::optional<int>(0), status) << what;
      EXPECT_EQ(answer == "help" ? HelpText(Program::kIlo10)
                                 : VersionText(Program::kIlo10),
                platform.Output())
          << what;
    }
    // Nothing is read before the drill: the input stays for it.
    EXPECT_EQ(0u, platform.input_consumed()) << what;
  }
}

struct Edition {
  Program program;
  const char* name;
  const char* edition;  // as --version gives it
  int (*run)(Platform&);
  const char* quit;
};

int Run06a(Platform& p) { return Ilo06Main(p, Build6::kA); }
int Run06b(Platform& p) { return Ilo06Main(p, Build6::kB); }
int Run06c(Platform& p) { return Ilo06Main(p, Build6::kC); }
int Run06d(Platform& p) { return Ilo06Main(p, Build6::kD); }

const Edition kEditions[] = {
    {Program::kIlo04, "ilo_04", "4.0", Ilo04Main, "-1\n"},
    {Program::kIlo05b, "ilo_05b", "5.0", Ilo05bMain, "-1\n"},
    {Program::kIlo06a, "ilo_06a", "6.0 a", Run06a, "-1\n"},
    {Program::kIlo06b, "ilo_06b", "6.0 b", Run06b, "-1\n"},
    {Program::kIlo06c, "ilo_06c", "6.0 c", Run06c, "-1\n"},
    {Program::kIlo06d, "ilo_06d", "6.0 d", Run06d, "-1\n"},
    {Program::kIlo07, "ilo_07", "7.0", Ilo07Main, "koniec\n"},
    {Program::kIlo08, "ilo_08", "8.0", Ilo08Main, "koniec\n"},
    {Program::kIlo10, "ilo_10", "10.0", Ilo10Main, "1\nkoniec\n"},
};

// The edition --version names is the one the program's banner shows, and
// the help names the program, its files and its manual.
TEST(CommandLineTest, EveryProgramDescribesItself) {
  for (const Edition& e : kEditions) {
    const std::string name = e.name;
    FakePlatform drill(e.quit);
    EXPECT_EQ(0, e.run(drill));
    const std::string banner =
        drill.Output().substr(0, drill.Output().find('\r'));
    std::string edition = e.edition;
    edition = edition.substr(0, edition.find(' '));
    EXPECT_EQ("--== Iloczynek - wersja " + edition + " ==--", banner);

    const std::string version = VersionText(e.program);
    EXPECT_EQ(0u, version.find(name + " (Iloczynek - wersja " + e.edition +
                               ")\r\nIloczynek " ILO_TEST_PROJECT_VERSION))
        << version;

    const std::string help = HelpText(e.program);
    EXPECT_EQ(0u, help.find("Uzycie: " + name + " [--help | --version]\r\n"))
        << help;
    EXPECT_NE(std::string::npos,
              help.find(name + " - Iloczynek - wersja " + e.edition + ":"))
        << help;
    const bool files = help.find("kpoz.txt") != std::string::npos &&
                       help.find("kneg.txt") != std::string::npos &&
                       help.find("raport.txt") != std::string::npos;
    EXPECT_EQ(e.program == Program::kIlo10, files) << help;
    EXPECT_NE(std::string::npos, help.find("\r\nPodrecznik: ")) << help;
    // Plain ASCII with CR LF line ends, as everything the programs write.
    for (std::size_t i = 0; i < help.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(help[i]);
      if (c == '\n') {
        EXPECT_TRUE(i > 0 && help[i - 1] == '\r') << name << " at " << i;
      } else if (c != '\r') {
        EXPECT_TRUE(c >= 32 && c < 127) << name << " at " << i;
      }
    }
    EXPECT_EQ("\r\n", help.substr(help.size() - 2));
  }
}

}  // namespace
}  // namespace ilo
