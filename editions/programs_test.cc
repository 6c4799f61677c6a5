// End-to-end runs of the real programs over pipes. They sleep for real while
// typing, so the sessions are short.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// A program started with its standard input and output on pipes.
class Child {
 public:
  Child(const std::string& program, const std::string& cwd,
        bool close_stdout = false, std::vector<std::string> args = {}) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      if (close_stdout) {
        ::close(1);
      } else {
        ::dup2(out[1], 1);
      }
      ::close(in[0]);
      ::close(in[1]);
      ::close(out[0]);
      ::close(out[1]);
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      const std::string path = std::string(ILO_BIN_DIR) + "/" + program;
      args.insert(args.begin(), path);
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(path.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_child_ = in[1];
    from_child_ = out[0];
  }
  ~Child() {
    CloseInput();
    ::close(from_child_);
  }

  void Send(const std::string& bytes) {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()),
              ::write(to_child_, bytes.data(), bytes.size()));
  }
  void CloseInput() {
    if (to_child_ >= 0) ::close(to_child_);
    to_child_ = -1;
  }
  // Reads until the output ends with `suffix` or the child closes it.
  std::string ReadUntil(const std::string& suffix) {
    char c;
    while (!(output_.size() >= suffix.size() &&
             output_.compare(output_.size() - suffix.size(), suffix.size(),
                             suffix) == 0) &&
           ::read(from_child_, &c, 1) == 1) {
      output_ += c;
    }
    return output_;
  }
  std::string ReadAll() { return ReadUntil(std::string(1, '\0') + "never"); }
  // The exit status, or 128 + the signal that ended the child.
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  std::string output_;
};

class ProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A child that has ended must not take the test down with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    char path[] = "/tmp/iloczynek-e2e-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(path));
    dir_ = path;
  }
  void TearDown() override {
    ASSERT_EQ(0, std::system(("rm -rf '" + dir_ + "'").c_str()));
  }
  std::string dir_;
};

struct Program {
  const char* name;
  const char* version;
  const char* quit;
};

TEST_F(ProgramsTest, EveryProgramQuitsAtTheFirstPrompt) {
  const Program programs[] = {
      {"ilo_04", "4.0", "-1\n"},         {"ilo_05b", "5.0", "-1\n"},
      {"ilo_06a", "6.0", "-1\n"},        {"ilo_06b", "6.0", "-1\n"},
      {"ilo_06c", "6.0", "-1\n"},        {"ilo_06d", "6.0", "-1\n"},
      {"ilo_07", "7.0", "koniec\n"},     {"ilo_08", "8.0", "koniec\n"},
      {"ilo_10", "10.0", "1\nkoniec\n"},
  };
  // Arguments other than --help and --version change nothing.
  const std::vector<std::string> ignored[] = {
      {}, {"-h"}, {"--helpme", "koniec"}, {"-", "--", "x"}};
  for (const Program& p : programs) {
    for (const std::vector<std::string>& args : ignored) {
      Child child(p.name, dir_, /*close_stdout=*/false, args);
      child.Send(p.quit);
      child.CloseInput();
      const std::string out = child.ReadAll();
      EXPECT_EQ(0, child.Wait()) << p.name;
      const std::string level =
          std::string(p.name) == "ilo_10"
              ? "\r\nKtory poziom wybierasz: 1 - podstawowy, 2 - "
                "rozszerzony: "
              : "";
      const std::regex expected(
          std::string("--== Iloczynek - wersja ") + p.version +
          " ==--\r\n[ -~]+\r\n" +
          std::regex_replace(level, std::regex("[-]"), "\\-") +
          "\r\n1\\) (10|[0-9]) x (10|[0-9]) = ");
      EXPECT_TRUE(std::regex_match(out, expected))
          << p.name << " " << args.size() << " arguments: " << out;
    }
  }
}

// --help and --version answer at once, on standard output, with status 0,
// whatever else stands on the command line and without reading the input;
// the edition --version gives is the one the banner shows.
TEST_F(ProgramsTest, EveryProgramAnswersHelpAndVersion) {
  const Program programs[] = {
      {"ilo_04", "4.0", ""},    {"ilo_05b", "5.0", ""},
      {"ilo_06a", "6.0 a", ""}, {"ilo_06b", "6.0 b", ""},
      {"ilo_06c", "6.0 c", ""}, {"ilo_06d", "6.0 d", ""},
      {"ilo_07", "7.0", ""},    {"ilo_08", "8.0", ""},
      {"ilo_10", "10.0", ""},
  };
  for (const Program& p : programs) {
    const std::string name = p.name;
    {
      Child child(name, dir_, false, {"x", "--help", "--version"});
      child.CloseInput();
      const std::string out = child.ReadAll();
      EXPECT_EQ(0, child.Wait()) << name;
      EXPECT_EQ(0u, out.find("Uzycie: " + name + " [--help | --version]\r\n"))
          << out;
      EXPECT_NE(std::string::npos, out.find("Podrecznik: man " + name + "\r\n"))
          << out;
    }
    {
      Child child(name, dir_, false, {"--version", "--help"});
      child.CloseInput();
      const std::string out = child.ReadAll();
      EXPECT_EQ(0, child.Wait()) << name;
      EXPECT_EQ(name + " (Iloczynek - wersja " + p.version + ")\r\n",
                out.substr(0, out.find('\n') + 1));
    }
  }
  // No file is read or written, not even by ilo_10.
  EXPECT_EQ(0, std::system(("test -z \"$(ls -A '" + dir_ + "')\"").c_str()));
}

TEST_F(ProgramsTest, Ilo10AnswersRightWritesTheReport) {
  Child child("ilo_10", dir_);
  child.Send("1\n");
  const std::string prompt = child.ReadUntil(" = ");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(prompt, match,
                                std::regex("1\\) ([0-9]+) x ([0-9]+) = $")));
  const int product = std::stoi(match[1]) * std::stoi(match[2]);
  child.Send(std::to_string(product) + "\n");
  child.ReadUntil("2) ");
  child.ReadUntil(" = ");
  child.Send("koniec\n");
  const std::string out = child.ReadUntil("Nacisnij klawisz ENTER...");
  child.Send("\n");
  EXPECT_EQ(0, child.Wait());
  EXPECT_NE(std::string::npos, out.find(" =      Bardzo dobrze\r\n\r\n2) "))
      << out;
  std::ifstream report(dir_ + "/raport.txt", std::ios::binary);
  std::stringstream bytes;
  bytes << report.rdbuf();
  EXPECT_EQ(
      "Ilosc zadanych pytan: 1\r\n"
      "  Odpowiedzi poprawnych : 1 (100%)\r\n"
      "  Odpowiedzi negatywnych: 0 (0%)\r\n"
      "\r\n"
      "Otrzymana ocena to: Bardzo dobry (5.0)\r\n",
      bytes.str());
}

TEST_F(ProgramsTest, EndOfInputEndsTheRun) {
  for (const char* name : {"ilo_04", "ilo_06d", "ilo_07", "ilo_08"}) {
    Child child(name, dir_);
    child.CloseInput();
    const std::string out = child.ReadAll();
    EXPECT_EQ(0, child.Wait()) << name;
    EXPECT_TRUE(
        std::regex_search(out, std::regex("\r\n1\\) [0-9]+ x [0-9]+ = \r\n$")))
        << name << ": " << out;
  }
}

TEST_F(ProgramsTest, ClosedStandardOutputEndsWithStatusOne) {
  // The banner is the first write; it fails before any input is read.
  Child child("ilo_07", dir_, /*close_stdout=*/true);
  child.CloseInput();
  EXPECT_EQ(1, child.Wait());
}

}  // namespace
