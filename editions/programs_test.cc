// End-to-end runs of the built programs over pipes. They sleep for real
// while typing, so the sessions are short.

#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testkit/edition_test_util.h"
#include "testkit/program_run.h"
#include "testkit/scratch_dir.h"

namespace ilo::testing {
namespace {

// Every program of the table was built, where the tests look for it.
TEST(ProgramListTest, EveryProgramOfTheTableIsBuilt) {
  for (const Edition& edition : Editions()) {
    EXPECT_EQ(0, ::access(BuiltProgram(edition.name).c_str(), X_OK))
        << edition.name;
  }
}

class ProgramTest : public ::testing::TestWithParam<Edition> {
 protected:
  Result Run(std::vector<std::string> script) {
    Session run;
    run.program = GetParam().name;
    run.cwd = scratch_.path().string();
    run.script = std::move(script);
    run.args = args_;
    Result result = RunBuiltProgram(BuiltProgram(run.program), run);
    EXPECT_FALSE(result.hung) << run.program << " did not end";
    return result;
  }

  ScratchDir scratch_;
  std::vector<std::string> args_;  // the command line of the next Run
};

// The banner, the level question where there is one, and the first prompt.
std::string Opening(const Edition& edition) {
  const std::string level =
      edition.level
          ? "\r\nKtory poziom wybierasz: 1 \\- podstawowy, 2 \\- rozszerzony: "
          : "";
  return std::string("--== Iloczynek - wersja ") + edition.version +
         " ==--\r\n[ -~]+\r\n" + level + "\r\n1\\) (10|[0-9]) x (10|[0-9]) = ";
}

TEST_P(ProgramTest, QuitsAtTheFirstPrompt) {
  const Result r = Run({QuitInput(GetParam())});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_TRUE(std::regex_match(r.out, std::regex(Opening(GetParam()))))
      << r.out;
}

TEST_P(ProgramTest, EndOfInputEndsTheRun) {
  // The line end that stands in for ENTER follows the first prompt.
  const Result r = Run({});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_TRUE(std::regex_match(r.out, std::regex(Opening(GetParam()) + "\r\n")))
      << r.out;
  EXPECT_EQ(std::set<std::string>{}, Names(scratch_.path()));
}

// Arguments that are no options change nothing.
TEST_P(ProgramTest, IgnoresOtherArguments) {
  const std::vector<std::string> ignored[] = {
      {"help"}, {"koniec", "x"}, {"-", "--", "-x", "--help"}};
  for (const std::vector<std::string>& args : ignored) {
    args_ = args;
    const Result r = Run({QuitInput(GetParam())});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_TRUE(std::regex_match(r.out, std::regex(Opening(GetParam()))))
        << args.size() << " arguments: " << r.out;
  }
}

// --help and --version answer at once, on standard output, with status 0,
// whatever else stands on the command line, and touch no file; the edition
// --version gives is the banner's.
TEST_P(ProgramTest, AnswersHelpAndVersion) {
  const std::string name = GetParam().name;
  args_ = {"x", "-h", "--version"};
  Result r = Run({});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(0u,
            r.out.find("Uzycie: " + name + " [-h | --help | --version]\r\n"))
      << r.out;
  EXPECT_NE(std::string::npos, r.out.find("Podrecznik: man " + name + "\r\n"))
      << r.out;

  args_ = {"--version", "--help"};
  r = Run({});
  EXPECT_EQ(0, r.status);
  const std::string build =
      name.size() == 7 && name.compare(0, 6, "ilo_06") == 0
          ? std::string(" ") + name.back()
          : "";
  EXPECT_EQ(
      name + " (Iloczynek - wersja " + GetParam().version + build + ")\r\n",
      r.out.substr(0, r.out.find('\n') + 1));
  EXPECT_EQ(std::set<std::string>{}, Names(scratch_.path()));
}

// An unknown option is refused before the drill starts: one line on
// standard error, the status 2, nothing read or written.
TEST_P(ProgramTest, RefusesAnUnknownOption) {
  const std::string name = GetParam().name;
  args_ = {"x", "--hlep", "--help"};
  const Result r = Run({QuitInput(GetParam())});
  EXPECT_EQ(2, r.status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(
      name + ": nieznana opcja --hlep (opis opcji: " + name + " --help)\n",
      r.err);
  EXPECT_EQ(std::set<std::string>{}, Names(scratch_.path()));
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, ProgramTest,
                         ::testing::ValuesIn(Editions()),
                         [](const ::testing::TestParamInfo<Edition>& info) {
                           return std::string(info.param.name);
                         });

TEST(Ilo10ProgramTest, RightAnswerWritesTheReport) {
  ScratchDir scratch;
  Session run;
  run.cwd = scratch.path().string();
  run.script = {"1\n", kAnswerRight, "koniec\n", "\n"};
  const Result r = RunBuiltProgram(BuiltProgram("ilo_10"), run);
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos, r.out.find(" =      Bardzo dobrze\r\n\r\n2) "))
      << r.out;
  EXPECT_EQ(
      "Ilosc zadanych pytan: 1\r\n"
      "  Odpowiedzi poprawnych : 1 (100%)\r\n"
      "  Odpowiedzi negatywnych: 0 (0%)\r\n"
      "\r\n"
      "Otrzymana ocena to: Bardzo dobry (5.0)\r\n",
      ReadBytes(scratch.path() / "raport.txt"));
}

}  // namespace
}  // namespace ilo::testing
