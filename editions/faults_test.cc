// Faults of the file system and the console, tried on the real programs in
// a real scratch directory: what the user sees, the exit status, and that
// no report or message file is lost or corrupted.
//
// Where permissions matter the program runs as the unprivileged user
// "nobody" (the test drops to it between fork and exec when it runs as
// root, as CI does); a test that cannot arrange that, or cannot mount the
// small tmpfs for the full file system, is skipped and says why. Every run
// has a watchdog, so a program that hangs fails its test instead of
// stalling the suite.

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

constexpr char kAnswerRight[] = "<right answer>";

enum class In { kScript, kNonBlocking, kClosed, kDirectory, kWriteOnly };
enum class Out { kPipe, kClosed, kBrokenPipe };

struct Session {
  std::string program = "ilo_10";
  std::string cwd;
  // Standard input: the script below, or a fault. In the script,
  // kAnswerRight stands for the product of the first prompt, sent once
  // that prompt has been read.
  In in = In::kScript;
  std::vector<std::string> script;
  Out out = Out::kPipe;
  bool close_stderr = false;
  bool broken_stderr = false;  // nobody reads standard error
  bool unprivileged = false;
  bool ignore_sigpipe = false;
  // Called once the first prompt has been read, before it is answered.
  std::function<void()> at_first_prompt;
};

struct Result {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal
  bool hung = false;
};

// The user the permission cases run as, when this process is root.
bool NobodyIds(uid_t* uid, gid_t* gid) {
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return false;
  *uid = nobody->pw_uid;
  *gid = nobody->pw_gid;
  return true;
}

// Starts the program, talks to it as the script says, and waits at most
// 60 seconds for it to end.
Result Start(const std::string& binary, const Session& run) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) std::abort();
  uid_t nobody_uid = 0;
  gid_t nobody_gid = 0;
  const bool drop = run.unprivileged && ::geteuid() == 0 &&
                    NobodyIds(&nobody_uid, &nobody_gid);
  const pid_t pid = ::fork();
  if (pid == 0) {
    switch (run.in) {
      case In::kScript:
        ::dup2(in[0], 0);
        break;
      case In::kNonBlocking:  // as some shells and tools leave a pipe
        ::dup2(in[0], 0);
        ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
        break;
      case In::kClosed:
        ::close(0);
        break;
      case In::kDirectory:
        ::dup2(::open(".", O_RDONLY | O_DIRECTORY), 0);
        break;
      case In::kWriteOnly:
        ::dup2(in[1], 0);  // the write end: every read fails
        break;
    }
    if (run.out == Out::kClosed) {
      ::close(1);
    } else {
      ::dup2(out[1], 1);
    }
    if (run.close_stderr) {
      ::close(2);
    } else {
      ::dup2(err[1], 2);
    }
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      if (fd > 2) ::close(fd);
    }
    ::signal(SIGPIPE, run.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    ::umask(022);
    if (::chdir(run.cwd.c_str()) != 0) ::_exit(126);
    if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(nobody_gid) != 0 ||
                 ::setuid(nobody_uid) != 0)) {
      ::_exit(125);
    }
    ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  int to_child = in[1];
  if (run.in != In::kScript && run.in != In::kNonBlocking) {
    ::close(to_child);
    to_child = -1;
  }
  if (run.out == Out::kBrokenPipe) {
    ::close(out[0]);
    out[0] = -1;
  }
  if (run.broken_stderr) {
    ::close(err[0]);
    err[0] = -1;
  }

  // A child that died must not take this process with it.
  ::signal(SIGPIPE, SIG_IGN);
  Result result;
  std::size_t next = 0;  // the next script line to send
  auto send_ready = [&]() {
    while (to_child >= 0 && next < run.script.size()) {
      std::string line = run.script[next];
      if (line == kAnswerRight) {
        std::smatch m;
        static const std::regex kPrompt("1\\) ([0-9]+) x ([0-9]+) = ");
        if (!std::regex_search(result.out, m, kPrompt)) return;
        if (run.at_first_prompt) run.at_first_prompt();
        line = std::to_string(std::stoi(m[1]) * std::stoi(m[2])) + "\n";
      }
      if (::write(to_child, line.data(), line.size()) < 0) break;
      ++next;
    }
    if (to_child >= 0 && next == run.script.size()) {
      ::close(to_child);
      to_child = -1;
    }
  };
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int fds[2] = {out[0], err[0]};
  std::string* sinks[2] = {&result.out, &result.err};
  send_ready();
  while (fds[0] >= 0 || fds[1] >= 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      result.hung = true;
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd polls[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    if (::poll(polls, 2, 100) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0 || polls[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i], buffer, sizeof buffer);
      if (n <= 0) {
        ::close(fds[i]);
        fds[i] = -1;
      } else {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      }
    }
    send_ready();
  }
  for (int fd : fds) {
    if (fd >= 0) ::close(fd);
  }
  if (to_child >= 0) ::close(to_child);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  ::closedir(d);
  return names;
}

mode_t Mode(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

const char kReportOneRight[] =
    "Ilosc zadanych pytan: 1\r\n"
    "  Odpowiedzi poprawnych : 1 (100%)\r\n"
    "  Odpowiedzi negatywnych: 0 (0%)\r\n"
    "\r\n"
    "Otrzymana ocena to: Bardzo dobry (5.0)\r\n";
const char kOldReport[] = "old report\r\n";
// The end of the console dialogue of one right answer and "koniec".
const char kDialogueEnd[] =
    "Otrzymana ocena to: Bardzo dobry (5.0)\r\n\r\nNacisnij klawisz ENTER...";

// A scratch directory with a copy of the programs beside the directory the
// program runs in, so that both can be handed to "nobody".
class FaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char path[] = "/tmp/iloczynek-faults-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(path));
    root_ = path;
    ASSERT_EQ(0, ::chmod(root_.c_str(), 0755));
    work_ = root_ + "/work";
    ASSERT_EQ(0, ::mkdir(work_.c_str(), 0755));
  }
  void TearDown() override {
    if (mounted_) ::umount2(work_.c_str(), MNT_DETACH);
    const std::string command =
        "chmod -R u+rwx '" + root_ + "' && rm -rf '" + root_ + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
  }

  // The program, copied where "nobody" can run it.
  std::string Binary(const std::string& program) {
    const std::string copy = root_ + "/" + program;
    if (Mode(copy) == 0) {
      Write(copy, Read(std::string(ILO_BIN_DIR) + "/" + program));
      EXPECT_EQ(0, ::chmod(copy.c_str(), 0755));
    }
    return copy;
  }

  Result Go(Session run) {
    if (run.cwd.empty()) run.cwd = work_;
    Result result = Start(Binary(run.program), run);
    EXPECT_FALSE(result.hung) << run.program << " did not end";
    EXPECT_NE(125, result.status) << "could not become nobody";
    EXPECT_NE(127, result.status) << "could not start " << run.program;
    return result;
  }

  // Skips the test unless the program can run without privileges: as
  // "nobody" when this process is root, or as this user otherwise.
  void NeedUnprivileged(const std::string& dir) {
    if (::geteuid() != 0) return;
    uid_t uid = 0;
    gid_t gid = 0;
    if (!NobodyIds(&uid, &gid)) GTEST_SKIP() << "no user 'nobody'";
    ASSERT_EQ(0, ::chown(dir.c_str(), uid, gid));
  }

  // The file "kpoz.txt" (and "kneg.txt") with a one-character praise, so
  // that a right answer is typed in 99 ms.
  void ShortTexts() {
    Write(work_ + "/kpoz.txt", "!\n");
    Write(work_ + "/kneg.txt", "?\n");
  }

  static Session OneRightAnswer() {
    Session run;
    run.script = {"1\n", kAnswerRight, "koniec\n", "\n"};
    return run;
  }

  std::string root_;
  std::string work_;
  bool mounted_ = false;
};

// --- The report file ---------------------------------------------------------

TEST_F(FaultsTest, DirectoryNamedLikeTheReport) {
  ShortTexts();
  ASSERT_EQ(0, ::mkdir((work_ + "/raport.txt").c_str(), 0755));
  Write(work_ + "/raport.txt/inside.txt", "keep");
  for (bool close_stderr : {false, true}) {
    Session run = OneRightAnswer();
    run.close_stderr = close_stderr;
    const Result r = Go(run);
    EXPECT_EQ(1, r.status);
    EXPECT_TRUE(r.out.size() >= std::strlen(kDialogueEnd) &&
                r.out.compare(r.out.size() - std::strlen(kDialogueEnd),
                              std::string::npos, kDialogueEnd) == 0)
        << r.out;
    EXPECT_EQ(close_stderr ? "" : "cannot write raport.txt: Is a directory\n",
              r.err);
    EXPECT_TRUE(S_ISDIR(Mode(work_ + "/raport.txt")));
    EXPECT_EQ("keep", Read(work_ + "/raport.txt/inside.txt"));
    EXPECT_EQ((std::set<std::string>{"inside.txt"}),
              Names(work_ + "/raport.txt"));
    // No temporary file left behind, and no stray text in the files.
    EXPECT_EQ((std::set<std::string>{"kneg.txt", "kpoz.txt", "raport.txt"}),
              Names(work_));
    EXPECT_EQ("!\n", Read(work_ + "/kpoz.txt"));
    EXPECT_EQ("?\n", Read(work_ + "/kneg.txt"));
  }
}

TEST_F(FaultsTest, ReadOnlyDirectoryKeepsTheOldReport) {
  ShortTexts();
  Write(work_ + "/raport.txt", kOldReport);
  NeedUnprivileged(work_);
  if (IsSkipped()) return;
  ASSERT_EQ(0, ::chmod(work_.c_str(), 0555));
  Session run = OneRightAnswer();
  run.unprivileged = true;
  const Result r = Go(run);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("cannot write raport.txt: Permission denied\n", r.err);
  EXPECT_NE(std::string::npos, r.out.find(kDialogueEnd)) << r.out;
  EXPECT_EQ(kOldReport, Read(work_ + "/raport.txt"));
  EXPECT_EQ((std::set<std::string>{"kneg.txt", "kpoz.txt", "raport.txt"}),
            Names(work_));
}

TEST_F(FaultsTest, ReadOnlyOldReportIsReplacedByAnOrdinaryFile) {
  ShortTexts();
  Write(work_ + "/raport.txt", kOldReport);
  NeedUnprivileged(work_);
  if (IsSkipped()) return;
  ASSERT_EQ(0, ::chmod((work_ + "/raport.txt").c_str(), 0444));
  Session run = OneRightAnswer();
  run.unprivileged = true;
  const Result r = Go(run);
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_NE(std::string::npos, r.out.find(kDialogueEnd)) << r.out;
  EXPECT_EQ(kReportOneRight, Read(work_ + "/raport.txt"));
  EXPECT_EQ(S_IFREG | 0644, Mode(work_ + "/raport.txt"));  // umask 022
  EXPECT_EQ((std::set<std::string>{"kneg.txt", "kpoz.txt", "raport.txt"}),
            Names(work_));
}

TEST_F(FaultsTest, SymbolicLinkIsReplacedAndItsTargetKept) {
  ShortTexts();
  Write(root_ + "/outside.txt", kOldReport);
  ASSERT_EQ(0, ::symlink("../outside.txt", (work_ + "/raport.txt").c_str()));
  const Result r = Go(OneRightAnswer());
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_TRUE(S_ISREG(Mode(work_ + "/raport.txt")));
  EXPECT_EQ(kReportOneRight, Read(work_ + "/raport.txt"));
  EXPECT_EQ(kOldReport, Read(root_ + "/outside.txt"));
}

TEST_F(FaultsTest, FullFileSystemKeepsTheOldReport) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  // A mount namespace of this test process alone: the tmpfs vanishes with
  // it whatever happens.
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    GTEST_SKIP() << "no mount namespace: " << std::strerror(errno);
  }
  if (::mount("tmpfs", work_.c_str(), "tmpfs", 0, "size=32k,mode=0755") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
  }
  mounted_ = true;
  ShortTexts();
  Write(work_ + "/raport.txt", kOldReport);
  // Fill every remaining block.
  const int fd = ::open((work_ + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_LE(0, fd);
  const std::string block(4096, 'x');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  EXPECT_EQ(ENOSPC, errno);
  while (::write(fd, block.data(), 1) > 0) {
  }
  ::close(fd);

  const Result r = Go(OneRightAnswer());
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("cannot write raport.txt: No space left on device\n", r.err);
  EXPECT_NE(std::string::npos, r.out.find(kDialogueEnd)) << r.out;
  EXPECT_EQ(kOldReport, Read(work_ + "/raport.txt"));
  EXPECT_EQ("!\n", Read(work_ + "/kpoz.txt"));
  EXPECT_EQ(
      (std::set<std::string>{"filler", "kneg.txt", "kpoz.txt", "raport.txt"}),
      Names(work_));
}

// --- The message files -------------------------------------------------------

TEST_F(FaultsTest, UnreadableMessageFileWarnsOnceAndIsKept) {
  Write(work_ + "/kpoz.txt", "Super\n");
  Write(work_ + "/kneg.txt", "Pudlo\n");
  NeedUnprivileged(work_);
  if (IsSkipped()) return;
  ASSERT_EQ(0, ::chmod((work_ + "/kpoz.txt").c_str(), 0));
  // The count and the pick both meet the unreadable file; one warning.
  Session run = OneRightAnswer();
  run.unprivileged = true;
  const Result r = Go(run);
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "cannot read kpoz.txt: Permission denied; using the built-in texts\n",
      r.err);
  EXPECT_NE(std::string::npos, r.out.find(" =      Bardzo dobrze\r\n"))
      << r.out;
  EXPECT_EQ(S_IFREG | 0, Mode(work_ + "/kpoz.txt"));
  ASSERT_EQ(0, ::chmod((work_ + "/kpoz.txt").c_str(), 0644));
  EXPECT_EQ("Super\n", Read(work_ + "/kpoz.txt"));
  EXPECT_EQ("Pudlo\n", Read(work_ + "/kneg.txt"));
}

TEST_F(FaultsTest, MessageFileRemovedDuringTheRunGivesTheDefault) {
  Write(work_ + "/kpoz.txt", "Super\n");
  Write(work_ + "/kneg.txt", "Pudlo\n");
  Session run = OneRightAnswer();
  // Counted at the start (one line each); gone before the pick.
  const std::string praise = work_ + "/kpoz.txt";
  run.at_first_prompt = [&praise] { ::unlink(praise.c_str()); };
  const Result r = Go(run);
  EXPECT_EQ(0, r.status);
  // An absent file is no error: the default text, nothing reported.
  EXPECT_NE(std::string::npos, r.out.find(" =      Bardzo dobrze\r\n"))
      << r.out;
  EXPECT_EQ("", r.err);
  EXPECT_EQ(kReportOneRight, Read(work_ + "/raport.txt"));
  EXPECT_EQ("Pudlo\n", Read(work_ + "/kneg.txt"));
}

TEST_F(FaultsTest, FifoMessageFilesDoNotHang) {
  ASSERT_EQ(0, ::mkfifo((work_ + "/kpoz.txt").c_str(), 0644));
  ASSERT_EQ(0, ::mkfifo((work_ + "/kneg.txt").c_str(), 0644));
  const Result r = Go(OneRightAnswer());
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "cannot read kpoz.txt: not a regular file; using the built-in texts\n"
      "cannot read kneg.txt: not a regular file; using the built-in texts\n",
      r.err);
  EXPECT_NE(std::string::npos, r.out.find(" =      Bardzo dobrze\r\n"))
      << r.out;
  EXPECT_TRUE(S_ISFIFO(Mode(work_ + "/kpoz.txt")));
  EXPECT_TRUE(S_ISFIFO(Mode(work_ + "/kneg.txt")));
}

TEST_F(FaultsTest, WarningIntoABrokenPipeIsLostButTheRunGoesOn) {
  ASSERT_EQ(0, ::mkfifo((work_ + "/kpoz.txt").c_str(), 0644));
  Session run = OneRightAnswer();
  run.broken_stderr = true;
  const Result r = Go(run);
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos, r.out.find("Nacisnij klawisz ENTER..."))
      << r.out;
  EXPECT_EQ(kReportOneRight, Read(work_ + "/raport.txt"));
}

// --- The console
// ---------------------------------------------------------------

const char* const kPrograms[] = {"ilo_04",  "ilo_05b", "ilo_06a",
                                 "ilo_06b", "ilo_06c", "ilo_06d",
                                 "ilo_07",  "ilo_08",  "ilo_10"};

TEST_F(FaultsTest, ClosedStandardOutputEndsWithStatusOne) {
  Write(work_ + "/raport.txt", kOldReport);
  for (const char* program : kPrograms) {
    Session run;
    run.program = program;
    run.out = Out::kClosed;
    run.script = {"1\n", "koniec\n", "\n"};
    const Result r = Go(run);
    EXPECT_EQ(1, r.status) << program;
    EXPECT_EQ("cannot write to standard output: Bad file descriptor\n", r.err)
        << program;
  }
  EXPECT_EQ(kOldReport, Read(work_ + "/raport.txt"));
  EXPECT_EQ((std::set<std::string>{"raport.txt"}), Names(work_));
}

// The programs ignore SIGPIPE themselves (a warning on a broken standard
// error must not end a run), so a broken standard output is reported and
// ends the program with status 1 whatever disposition they inherit.
TEST_F(FaultsTest, BrokenPipeEndsTheProgram) {
  Write(work_ + "/raport.txt", kOldReport);
  for (bool ignore_sigpipe : {false, true}) {
    for (const char* program : kPrograms) {
      Session run;
      run.program = program;
      run.out = Out::kBrokenPipe;
      run.ignore_sigpipe = ignore_sigpipe;
      run.script = {"1\n", "5\n", "koniec\n", "\n"};
      const Result r = Go(run);
      EXPECT_EQ(1, r.status) << program;
      EXPECT_EQ("cannot write to standard output: Broken pipe\n", r.err)
          << program;
    }
  }
  EXPECT_EQ(kOldReport, Read(work_ + "/raport.txt"));
  EXPECT_EQ((std::set<std::string>{"raport.txt"}), Names(work_));
}

// A read error is not the end of the input: the run ends as there, but it
// says why and fails.
TEST_F(FaultsTest, FailingStandardInputEndsTheRunWithItsReason) {
  Write(work_ + "/raport.txt", kOldReport);
  Write(work_ + "/kpoz.txt", "Super\n");
  const struct {
    In in;
    const char* reason;
  } kCases[] = {{In::kClosed, "Bad file descriptor"},
                {In::kDirectory, "Is a directory"},
                {In::kWriteOnly, "Bad file descriptor"}};
  for (const auto& c : kCases) {
    for (const char* program : kPrograms) {
      Session run;
      run.program = program;
      run.in = c.in;
      const Result r = Go(run);
      EXPECT_EQ(1, r.status) << program << " input " << static_cast<int>(c.in);
      EXPECT_EQ(std::string("nie mozna odczytac standardowego wejscia: ") +
                    c.reason + "\n",
                r.err)
          << program;
      // The first prompt, then the line end that stands in for ENTER.
      EXPECT_TRUE(std::regex_search(
          r.out, std::regex("\r\n1\\) [0-9]+ x [0-9]+ = \r\n$")))
          << program << ": " << r.out;
    }
  }
  EXPECT_EQ(kOldReport, Read(work_ + "/raport.txt"));
  EXPECT_EQ("Super\n", Read(work_ + "/kpoz.txt"));
}

TEST_F(FaultsTest, NonBlockingStandardInputWaitsForTheAnswer) {
  ShortTexts();
  for (const char* program : {"ilo_07", "ilo_10"}) {
    Session run;
    run.program = program;
    run.in = In::kNonBlocking;
    // Nothing is there to read until the prompt has been answered.
    run.script = {kAnswerRight, "koniec\n", "\n"};
    if (std::string(program) == "ilo_10")
      run.script.insert(run.script.begin(), "1\n");
    const Result r = Go(run);
    EXPECT_EQ(0, r.status) << program;
    EXPECT_EQ("", r.err) << program;
    EXPECT_TRUE(std::regex_search(
        r.out,
        std::regex("\r\n1\\) [0-9]+ x [0-9]+ =      [!A-Za-z ]+\r\n\r\n2\\) ")))
        << program << ": " << r.out;
  }
}

}  // namespace
