// The command iloczynek as built, in a scratch home: it makes the pupil's
// folder, copies the samples there once and starts the program there.

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testkit/program_run.h"
#include "testkit/scratch_dir.h"

#ifndef ILO_BUILD_SAMPLES_DIR
#error "ILO_BUILD_SAMPLES_DIR must name the samples the command copies"
#endif

namespace ilo::testing {
namespace {

// Gives each test a fresh home inside its own scratch directory and runs the built command against
// it. The tests set the environment of their own process and rely on the command inheriting it,
// then judge the run by its status, its output and the files left under the home.
class LauncherRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = scratch_ / "home";
    std::filesystem::create_directory(home_);
    ASSERT_EQ(0, ::setenv("HOME", home_.c_str(), 1));
    // The environment outlives a test in the same process, so a value set by another test must go,
    // or the folder would be looked for through that test's config directory.
    ASSERT_EQ(0, ::unsetenv("XDG_CONFIG_HOME"));
  }

  Result Launch(std::vector<std::string> args,
                std::vector<std::string> script = {}) {
    Session run;
    run.program = "iloczynek";
    // This is neither the home nor the pupil's folder, so files that turn up in the folder show
    // that the command changed directory itself.
    run.cwd = scratch_.path().string();
    run.args = std::move(args);
    run.script = std::move(script);
    Result result = RunBuiltProgram(BuiltProgram("iloczynek"), run);
    EXPECT_FALSE(result.hung) << "iloczynek did not end";
    return result;
  }

  static std::string Sample(const std::string& name) {
    return ReadBytes(std::string(ILO_BUILD_SAMPLES_DIR) + "/" + name);
  }

  ScratchDir scratch_;
  std::string home_;
};

TEST_F(LauncherRunTest, StartsTheProgramInThePupilsFolderWithTheSamples) {
  // An empty sample would make the comparisons with the copies below prove little.
  ASSERT_NE("", Sample("kpoz.txt"));
  const std::string folder = home_ + "/Iloczynek";
  Result r = Launch({"ilo_10"}, {"1\n", kAnswerRight, "koniec\n", "\n"});
  // The command writes nothing of its own on success and is replaced by the program, so the status
  // and output are the program's.
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);
  EXPECT_EQ(0u, r.out.find("--== Iloczynek - wersja 10.0 ==--\r\n")) << r.out;
  // The report lands in the folder: the program ran there.
  EXPECT_EQ((std::set<std::string>{"kpoz.txt", "kneg.txt", "raport.txt"}),
            Names(folder));
  EXPECT_EQ(kReportOneRight, ReadBytes(folder + "/raport.txt"));
  EXPECT_EQ(Sample("kpoz.txt"), ReadBytes(folder + "/kpoz.txt"));
  EXPECT_EQ(Sample("kneg.txt"), ReadBytes(folder + "/kneg.txt"));
  // The praise typed is a line of the copied sample.
  // (The answer is not echoed: the verdict's indent follows the prompt.)
  const std::string indent = " =      ";
  const std::size_t verdict = r.out.find(indent);
  ASSERT_NE(std::string::npos, verdict) << r.out;
  const std::size_t from = verdict + indent.size();
  // Takes the text between the indent and the carriage return; the newline added to the search
  // requires it to end a line of the sample.
  const std::string praise = r.out.substr(from, r.out.find('\r', from) - from);
  EXPECT_NE(std::string::npos, Sample("kpoz.txt").find(praise + "\n"))
      << praise;

  // A teacher's edited texts stay; a deleted sample comes back.
  ASSERT_TRUE(WriteBytes(folder + "/kpoz.txt", "Super\n"));
  std::filesystem::remove(folder + "/kneg.txt");
  r = Launch({"ilo_04"}, {"-1\n"});
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);
  EXPECT_EQ(0u, r.out.find("--== Iloczynek - wersja 4.0 ==--\r\n")) << r.out;
  EXPECT_EQ("Super\n", ReadBytes(folder + "/kpoz.txt"));
  EXPECT_EQ(Sample("kneg.txt"), ReadBytes(folder + "/kneg.txt"));
  EXPECT_EQ(kReportOneRight, ReadBytes(folder + "/raport.txt"));
}

TEST_F(LauncherRunTest, TheFolderIsInTheDocumentsThatUserDirsName) {
  const std::string config = scratch_ / "config";
  std::filesystem::create_directory(config);
  ASSERT_TRUE(WriteBytes(config + "/user-dirs.dirs",
                         "# written by xdg-user-dirs-update\n"
                         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\n"));
  ASSERT_EQ(0, ::setenv("XDG_CONFIG_HOME", config.c_str(), 1));
  const Result r = Launch({"ilo_04"}, {"-1\n"});
  EXPECT_EQ(0, r.status) << r.err;
  // The documents directory did not exist yet: both are made.
  EXPECT_EQ((std::set<std::string>{"kpoz.txt", "kneg.txt"}),
            Names(home_ + "/Dokumenty/Iloczynek"));
  // The exact set also shows that no Iloczynek was made directly in the home. The config directory
  // lies beside the home, so it is not listed.
  EXPECT_EQ(std::set<std::string>{"Dokumenty"}, Names(home_));
}

TEST_F(LauncherRunTest, ListsOrRefusesWithoutMakingTheFolder) {
  Result r = Launch({});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(0u, r.out.find("Uzycie: iloczynek PROGRAM\n")) << r.out;
  // The listing works out the folder and names it, but main returns before the step that makes it.
  EXPECT_NE(std::string::npos, r.out.find("\n  " + home_ + "/Iloczynek\n"))
      << r.out;
  EXPECT_NE(std::string::npos, r.out.find("\n  ilo_10   ")) << r.out;

  r = Launch({"practice"});
  EXPECT_EQ(2, r.status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ(
      "iloczynek: nie ma programu practice; lista programow: iloczynek "
      "--help\n",
      r.err);
  EXPECT_EQ(std::set<std::string>{}, Names(home_));
}

TEST_F(LauncherRunTest, AFileInTheFoldersPlaceStartsNothing) {
  ASSERT_TRUE(WriteBytes(home_ + "/Iloczynek", "notatki\n"));
  const Result r = Launch({"ilo_04"}, {"-1\n"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("", r.out);
  // mkdir reports EEXIST for a file as for a directory, so this message comes from the later check
  // of the file type. The exact match also shows that no ENTER prompt was written, which appears
  // only where standard input is a terminal.
  EXPECT_EQ("iloczynek: nie mozna utworzyc katalogu " + home_ +
                "/Iloczynek: jest tam plik o tej nazwie\n",
            r.err);
  EXPECT_EQ("notatki\n", ReadBytes(home_ + "/Iloczynek"));
}

}  // namespace
}  // namespace ilo::testing
