// The POSIX platform against a real scratch directory.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/platform.h"
#include "platform/replace_by_temporary.h"
#include "platform/report_access.h"
#include "platform/system_calls.h"
#include "testkit/fake_platform.h"
#include "testkit/platform_contract.h"
#include "testkit/platform_test_fixture.h"
#include "testkit/report_fault_test.h"
#include "testkit/scratch_dir.h"
#include "testkit/system_platform_under_test.h"

namespace ilo {
namespace {

using testing::PlatformFileContract;
using testing::PlatformInterruptionContract;
using testing::ReportFaultTest;

using testing::Names;
using testing::ReadBytes;
using testing::WriteBytes;

using testing::ScratchDirTest;

// A name that is there but cannot be followed counts as present, so that
// opening it says why it cannot be read.
TEST_F(ScratchDirTest, PresenceFollowsSymbolicLinks) {
  WriteBytes("file.txt", "x");
  ASSERT_EQ(0, ::mkdir("dir.txt", 0755));
  ASSERT_EQ(0, ::symlink("file.txt", "link.txt"));
  ASSERT_EQ(0, ::symlink("dir.txt", "dir-link.txt"));
  ASSERT_EQ(0, ::symlink("missing.txt", "dangling.txt"));
  EXPECT_TRUE(platform_->IsPresentFile("link.txt"));
  EXPECT_FALSE(platform_->IsPresentFile("dir-link.txt"));
  EXPECT_TRUE(platform_->IsPresentFile("dangling.txt"));
}

TEST_F(ScratchDirTest, OpeningFailsWithAReason) {
  std::string error;
  EXPECT_EQ(nullptr, platform_->OpenForReading("missing.txt", &error));
  EXPECT_EQ("nie ma takiego pliku ani katalogu", error);
  ASSERT_EQ(0, ::mkfifo("fifo.txt", 0644));
  error.clear();
  // A FIFO without a writer must neither block the open nor be read.
  EXPECT_EQ(nullptr, platform_->OpenForReading("fifo.txt", &error));
  EXPECT_EQ("to nie jest zwykly plik", error);
}

TEST_F(ScratchDirTest, ReplaceCreatesAnOrdinaryFile) {
  const mode_t old_mask = ::umask(022);
  std::string error;
  EXPECT_TRUE(platform_->ReplaceFile("raport.txt", "abc\r\n", &error)) << error;
  ::umask(old_mask);
  EXPECT_EQ("abc\r\n", ReadBytes("raport.txt"));
  struct stat info {};
  ASSERT_EQ(0, ::stat("raport.txt", &info));
  EXPECT_EQ(0644u, info.st_mode & 07777);
  EXPECT_EQ(std::set<std::string>{"raport.txt"}, Names("."));
}

TEST_F(ScratchDirTest, ReplaceTakesTheNameNotTheOldFile) {
  WriteBytes("readonly.txt", "old");
  ASSERT_EQ(0, ::chmod("readonly.txt", 0444));
  WriteBytes("outside.txt", "keep me");
  ASSERT_EQ(0, ::symlink("outside.txt", "linked.txt"));
  WriteBytes("hard.txt", "shared");
  ASSERT_EQ(0, ::link("hard.txt", "other-name.txt"));
  std::string error;
  for (const char* name : {"readonly.txt", "linked.txt", "hard.txt"}) {
    EXPECT_TRUE(platform_->ReplaceFile(name, "new", &error)) << name << error;
    EXPECT_EQ("new", ReadBytes(name)) << name;
    struct stat info {};
    ASSERT_EQ(0, ::lstat(name, &info));
    EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
  }
  EXPECT_EQ("keep me", ReadBytes("outside.txt"));
  EXPECT_EQ("shared", ReadBytes("other-name.txt"));
}

TEST_F(ScratchDirTest, ReplaceFailureGivesTheSystemsReason) {
  ASSERT_EQ(0, ::mkdir("raport.txt", 0755));
  std::string error;
  EXPECT_FALSE(platform_->ReplaceFile("raport.txt", "new", &error));
  EXPECT_EQ("to jest katalog", error);
  EXPECT_EQ(std::set<std::string>{"raport.txt"}, Names("."));
}

// A temporary file that replaces a report is private until it has what it
// keeps of the old one, so that nobody can open it meanwhile and read the
// contents written later; a new report's gets 0666 less the umask.
TEST_F(ScratchDirTest, ATemporaryFileIsPrivateUntilPrepared) {
  for (const bool replacing : {true, false}) {
    mode_t mode = 0;
    const mode_t old_mask = ::umask(022);
    EXPECT_EQ(0u, ReplaceByTemporary(RealSystemCalls().report, "raport.txt",
                                     "new", TemporaryMode(replacing),
                                     [&mode](ReportFileOps::File file) {
                                       struct stat info {};
                                       (void)::fstat(static_cast<int>(file),
                                                     &info);
                                       mode = info.st_mode & 07777;
                                       return ReportFileOps::Error{0};
                                     }));
    ::umask(old_mask);
    EXPECT_EQ(replacing ? 0600u : 0644u, mode) << replacing;
  }
}

TEST_F(ScratchDirTest, FileRemovedAfterThePresenceTestFailsToOpen) {
  WriteBytes("kpoz.txt", "Super\n");
  EXPECT_TRUE(platform_->IsPresentFile("kpoz.txt"));
  ASSERT_EQ(0, ::unlink("kpoz.txt"));
  std::string error;
  EXPECT_EQ(nullptr, platform_->OpenForReading("kpoz.txt", &error));
  EXPECT_EQ("nie ma takiego pliku ani katalogu", error);
}

// Runs `body` in a child process; gives its exit status, or 128 + the
// signal that ended it.
int InChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Calls `handler` on SIGALRM every `ms` milliseconds (once if not
// `repeat`), interrupting blocking calls.
void EveryMs(int ms, bool repeat, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  ::sigaction(SIGALRM, &action, nullptr);
  const timeval period{0, repeat ? ms * 1000 : 0};
  const itimerval timer{period, timeval{0, ms * 1000}};
  ::setitimer(ITIMER_REAL, &timer, nullptr);
}

// Sends `sig` to this process every 50 ms until `done`, from a thread
// that blocks every signal itself, so that each one lands in the call
// under test; one that arrives just before that call starts to wait is
// followed by another.
std::thread SignalUntil(const std::atomic<bool>& done, int sig) {
  return std::thread([&done, sig] {
    sigset_t all;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ::kill(::getpid(), sig);
    }
  });
}

int peer_fd = -1;  // the other end of the child's stdin or stdout pipe

// Standard input or output may come non-blocking from whoever shares it:
// "no data yet" and "pipe full" must be waited out, not taken for the end
// of input or a failed write.
TEST(SystemPlatformTest, NonBlockingStandardInputIsWaitedFor) {
  EXPECT_EQ(0, InChild([] {
              int pipe_fds[2];
              if (::pipe(pipe_fds) != 0) return 2;
              ::fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
              ::dup2(pipe_fds[0], STDIN_FILENO);
              peer_fd = pipe_fds[1];
              // The entry arrives only after the first read found nothing.
              EveryMs(50, false, [](int) {
                (void)!::write(peer_fd, "42\n", 3);
                ::close(peer_fd);
              });
              auto platform = MakeSystemPlatform();
              const std::string got(platform->Input().Peek());
              return got == "42\n" && !platform->Input().Failed() ? 0 : 1;
            }));
}

TEST(SystemPlatformTest, NonBlockingStandardOutputIsWaitedFor) {
  EXPECT_EQ(0, InChild([] {
              int pipe_fds[2];
              if (::pipe(pipe_fds) != 0) return 2;
              ::fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
              ::fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);
              ::dup2(pipe_fds[1], STDOUT_FILENO);
              while (::write(STDOUT_FILENO, "x", 1) > 0) {
              }  // the pipe is full
              peer_fd = pipe_fds[0];
              // A slow reader empties it now and then.
              EveryMs(10, true, [](int) {
                char buffer[4096];
                while (::read(peer_fd, buffer, sizeof buffer) > 0) {
                }
              });
              auto platform = MakeSystemPlatform();
              platform->Write(std::string(200000, 'y'));  // exits 1 if lost
              return 0;
            }));
}

// --- The contract ------------------------------------------------------------

// The system platform in a process of its own, with standard input a pipe
// the test writes and standard output a file it reads: signals go to that
// process alone, and the terminal the tests were started from is left
// alone. Events that come "later" come from a thread 100 ms on, with every
// signal held there so that it reaches the thread that waits.
class PosixProcessUnderTest : public testing::SystemPlatformUnderTest {
 public:
  PosixProcessUnderTest() {
    std::array<int, 2> in{};
    if (::pipe(in.data()) != 0) ::_exit(3);
    ::dup2(in[0], STDIN_FILENO);
    ::close(in[0]);
    input_ = in[1];
    std::FILE* out = std::tmpfile();
    if (out == nullptr) ::_exit(3);
    output_ = ::fileno(out);
    (void)std::fflush(stdout);
    test_output_ = ::dup(STDOUT_FILENO);
    ::dup2(output_, STDOUT_FILENO);
  }
  ~PosixProcessUnderTest() override {
    for (std::thread& thread : later_) thread.join();
    EndPlatform();
    // Whatever the test printed meanwhile goes where it belongs.
    ::dup2(test_output_, STDOUT_FILENO);
    (void)std::fflush(stdout);
    if (::testing::Test::HasFailure()) {
      std::printf("standard output of the platform: \"%s\"\n",
                  Output().c_str());
    }
  }
  PosixProcessUnderTest(const PosixProcessUnderTest&) = delete;
  PosixProcessUnderTest& operator=(const PosixProcessUnderTest&) = delete;

  std::string Output() override {
    std::string bytes;
    std::array<char, 4096> buffer{};
    for (off_t at = 0;; at += static_cast<off_t>(buffer.size())) {
      const ssize_t n = ::pread(output_, buffer.data(), buffer.size(), at);
      if (n <= 0) break;
      bytes.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return bytes;
  }
  void SendInput(const std::string& bytes) override {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()),
              ::write(input_, bytes.data(), bytes.size()));
  }
  void SendInputLater(const std::string& bytes) override {
    Later(
        [this, bytes] { (void)!::write(input_, bytes.data(), bytes.size()); });
  }
  void InterruptNow(Interruption kind) override { ::raise(Signal(kind)); }
  // Standard output becomes a pipe that nobody reads (its reader closed);
  // what was written before stays in the file that Output() reads.
  void LoseOutput() override {
    std::array<int, 2> pipe_ends{};
    ASSERT_EQ(0, ::pipe(pipe_ends.data()));
    ::close(pipe_ends[0]);
    ASSERT_EQ(STDOUT_FILENO, ::dup2(pipe_ends[1], STDOUT_FILENO));
    ::close(pipe_ends[1]);
  }
  void InterruptDuringNextWait(Interruption kind) override {
    Later([kind] { ::kill(::getpid(), Signal(kind)); });
  }
  void InterruptDuringNextPause(Interruption kind) override {
    InterruptDuringNextWait(kind);
  }

 private:
  static int Signal(Interruption kind) {
    return kind == Interruption::kHangUp ? SIGHUP : SIGINT;
  }
  void Later(std::function<void()> action) {
    later_.emplace_back([action = std::move(action)] {
      sigset_t all;
      ::sigfillset(&all);
      ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      action();
    });
  }

  int input_ = -1;
  int output_ = -1;
  int test_output_ = -1;
  std::vector<std::thread> later_;
};

// Runs `body` in a child process of its own, in a scratch directory, and
// fails the test if the child fails or hangs: a body that broke a rule
// would wait for ever, so the child gets 30 s.
void InScratchProcess(const std::function<void()>& body) {
  (void)std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(30);
    {
      testing::ScratchDir scratch(testing::ScratchDir::kEnter);
      body();
    }
    (void)std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the test's process "
      << (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM
              ? std::string("hung")
              : "ended with status " + std::to_string(status));
}

void InProcessOfItsOwn(const testing::ContractBody& body) {
  InScratchProcess([&body] {
    PosixProcessUnderTest system;
    body(system);
  });
}

testing::PlatformKind PosixKind() {
  return {"Posix", testing::InScratchDirectory};
}
testing::PlatformKind PosixProcessKind() {
  return {"Posix", InProcessOfItsOwn};
}

INSTANTIATE_TEST_SUITE_P(Posix, PlatformFileContract,
                         ::testing::Values(PosixKind()), testing::KindName);
INSTANTIATE_TEST_SUITE_P(Posix, PlatformInterruptionContract,
                         ::testing::Values(PosixProcessKind()),
                         testing::KindName);

// --- The terminal on each way out ----------------------------------------
//
// The body runs as the foreground process group of a new session on a
// fresh pseudo-terminal, with the echo on at start. Its process is a child
// of the session's leader, so that its group is not orphaned and the stop
// key really stops it.

struct WayOut {
  const char* name;
  // Runs in the process on the terminal; returns its exit status.
  int (*body)();
  int status;  // its exit status, or 128 + the signal that ended it
  bool stops;  // it stops on the way (the stop key)
};

// The echo of the terminal on standard input.
bool EchoOn(int fd = STDIN_FILENO) {
  termios settings{};
  return ::tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
}

// The leader of the session: starts the body, checks the echo whenever it
// stops and once it has ended, and exits with 0 if all was as `way` says.
int LeadSession(const std::string& tty_name, const WayOut& way) {
  ::setsid();
  const int tty = ::open(tty_name.c_str(), O_RDWR);
  if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0) return 90;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    while (::tcgetpgrp(tty) != ::getpgrp()) ::usleep(1000);
    ::dup2(tty, STDIN_FILENO);
    ::dup2(tty, STDOUT_FILENO);
    ::close(tty);
    ::_exit(way.body());
  }
  ::setpgid(pid, pid);
  (void)::signal(SIGTTOU, SIG_IGN);
  ::tcsetpgrp(tty, pid);
  int status = 0;
  bool stopped = false;
  for (;;) {
    if (::waitpid(pid, &status, WUNTRACED) != pid) return 91;
    if (!WIFSTOPPED(status)) break;
    stopped = true;
    if (!EchoOn(tty)) return 92;  // not given back while stopped
    ::kill(pid, SIGCONT);
  }
  const int ended =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (ended != way.status) return 93;
  if (stopped != way.stops) return 94;
  if (!EchoOn(tty)) return 95;  // not given back at the end
  return 0;
}

// The platform turns the echo off while the program types.
int ExpectQuiet(Platform& /*platform*/) { return EchoOn() ? 80 : 0; }

const WayOut kWaysOut[] = {
    {"TheEnd",
     [] {
       auto platform = MakeSystemPlatform();
       return ExpectQuiet(*platform);
     },
     0, false},
    {"AnInterruptedRun",
     [] {
       auto platform = MakeSystemPlatform();
       if (const int quiet = ExpectQuiet(*platform)) return quiet;
       ::raise(SIGINT);
       platform->ExitForInterruption();
       return 81;
     },
     128 + SIGINT, false},
    {"ACaughtHangUp",
     [] {
       auto platform = MakeSystemPlatform();
       platform->CatchHangUp();
       if (const int quiet = ExpectQuiet(*platform)) return quiet;
       ::raise(SIGHUP);
       platform->ExitForInterruption();
       return 81;
     },
     128 + SIGHUP, false},
    {"ARequestToTerminate",
     [] {
       auto platform = MakeSystemPlatform();
       if (const int quiet = ExpectQuiet(*platform)) return quiet;
       ::raise(SIGTERM);
       return 81;
     },
     128 + SIGTERM, false},
    {"TheStopKeyAndContinuing",
     [] {
       auto platform = MakeSystemPlatform();
       if (const int quiet = ExpectQuiet(*platform)) return quiet;
       ::raise(SIGTSTP);          // stopped here until the leader continues it
       return EchoOn() ? 82 : 0;  // the program's settings are back
     },
     0, true},
};

class TerminalWayOutTest : public ::testing::TestWithParam<WayOut> {};

TEST_P(TerminalWayOutTest, GivesTheTerminalBackAsItWas) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(0, ::grantpt(master));
  ASSERT_EQ(0, ::unlockpt(master));
  const std::string name = ::ptsname(master);
  {
    const int slave = ::open(name.c_str(), O_RDWR | O_NOCTTY);
    termios settings{};
    ASSERT_EQ(0, ::tcgetattr(slave, &settings));
    settings.c_lflag |= ECHO | ICANON | ISIG;
    ASSERT_EQ(0, ::tcsetattr(slave, TCSANOW, &settings));
    ::close(slave);
  }
  const int status = InChild([&] {
    ::alarm(30);
    return LeadSession(name, GetParam());
  });
  ::close(master);
  // 80s: the body saw the echo on while the program typed (80), or not
  // back after continuing (82). 90s: the leader's checks.
  EXPECT_EQ(0, status);
}

void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

INSTANTIATE_TEST_SUITE_P(Posix, TerminalWayOutTest,
                         ::testing::ValuesIn(kWaysOut),
                         [](const ::testing::TestParamInfo<WayOut>& info) {
                           return std::string(info.param.name);
                         });

// --- A terminal that goes away -----------------------------------------------

// Standard output on a terminal whose other side has closed: writes fail
// with EIO, which counts as a hang-up, never as a failed write (status 1).
TEST(HungUpTerminalTest, AWriteCountsAsAHangUp) {
  struct Case {
    bool caught;
    int status;  // of the process
  };
  for (const Case& c : {Case{true, 0}, Case{false, 128 + SIGHUP}}) {
    EXPECT_EQ(
        c.status, InChild([&c] {
          const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
          if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            return 70;
          }
          const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
          const int null = ::open("/dev/null", O_RDONLY);
          if (slave < 0 || null < 0) return 71;
          ::dup2(null, STDIN_FILENO);
          ::dup2(slave, STDOUT_FILENO);
          ::close(slave);
          auto platform = MakeSystemPlatform();
          if (c.caught) platform->CatchHangUp();
          platform->Write("before\n");
          ::close(master);
          platform->Write("after\n");
          return platform->Interrupted() == Interruption::kHangUp ? 0 : 72;
        }))
        << (c.caught ? "caught" : "not caught");
  }
}

// --- A write that waits ------------------------------------------------------

// A caught hang-up ends a write to standard output that waits (here into a
// pipe that nobody reads, as a terminal held by XOFF waits), whether or not
// the null device can be opened for the handler to point standard output
// at: the handlers of SIGHUP and SIGTERM do not restart the write, which is
// then abandoned. Where the device is missing (a chroot or a container
// without it; here a name that cannot be opened) nothing else ends the
// write, so a handler installed with SA_RESTART hangs the run. The signal
// comes again and again until the write has ended, so that one that arrives
// just before the write starts to wait is no hang either.
TEST(HangUpTest, EndsAWriteThatWaitsWithOrWithoutTheNullDevice) {
  struct Case {
    const char* null_device;
    int signal;
  };
  const Case cases[] = {{"/dev/null", SIGHUP},
                        {"/dev/null", SIGTERM},
                        {"/nonexistent/null", SIGHUP},
                        {"/nonexistent/null", SIGTERM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.null_device) + ", signal " +
                 std::to_string(c.signal));
    const int status = InChild([&c] {
      ::alarm(10);
      SystemCalls calls = RealSystemCalls();
      calls.null_device = c.null_device;
      std::array<int, 2> ends{};
      if (::pipe(ends.data()) != 0) return 70;
      ::dup2(ends[1], STDOUT_FILENO);  // the read end stays open, unread
      auto platform = MakeSystemPlatform(calls);
      platform->CatchHangUp();
      std::atomic<bool> written{false};
      std::thread signaller = SignalUntil(written, c.signal);
      platform->Write(std::string(std::size_t{1} << 20, 'x'));  // > the pipe
      written = true;
      signaller.join();
      return platform->Interrupted() == Interruption::kHangUp ? 0 : 71;
    });
    EXPECT_EQ(0, status) << (status == 128 + SIGALRM ? "the write waited on"
                                                     : "");
  }
}

// Standard output a full pipe whose reader has stopped, and the interrupt
// key during a write, in a program that has a record to save: the write
// and those after it are held back, so that the report is saved at once;
// the held bytes come out in order when the program ends and the reader
// goes on. The test's process reads for the reader.
TEST(InterruptionTest, StalledOutputIsHeldBackUntilTheRecordIsSaved) {
  const testing::ScratchDir scratch;
  const std::string report = scratch / "raport.txt";
  std::array<int, 2> ends{};
  ASSERT_EQ(0, ::pipe(ends.data()));
  (void)::fcntl(ends[1], F_SETPIPE_SZ, 4096);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(20);
    if (::chdir(scratch.path().c_str()) != 0) ::_exit(72);
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    (void)::fcntl(STDOUT_FILENO, F_SETFL, O_NONBLOCK);
    while (::write(STDOUT_FILENO, "#", 1) == 1) {
    }
    (void)::fcntl(STDOUT_FILENO, F_SETFL, 0);
    auto platform = MakeSystemPlatform();
    platform->CatchHangUp();
    std::atomic<bool> written{false};
    std::thread signaller = SignalUntil(written, SIGINT);
    platform->Write("summary, ");  // waits until the interrupt key
    written = true;
    signaller.join();
    platform->Write("closing pause");
    std::string error;
    if (!platform->ReplaceFile("raport.txt", "saved", &error)) ::_exit(70);
    platform->ExitForInterruption();  // ends by SIGINT once written
    ::_exit(71);
  }
  ::close(ends[1]);
  bool saved = false;
  for (int i = 0; i < 100 && !saved; ++i) {
    ::usleep(50000);
    saved = ReadBytes(report) == "saved";
  }
  EXPECT_TRUE(saved) << "no report 5 s after the interrupt key";
  std::string shown;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0) {
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(ends[0]);
  int status = 0;
  ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  const std::size_t filled = shown.find_first_not_of('#');
  EXPECT_EQ("summary, closing pause",
            shown.substr(std::min(filled, shown.size())));
}

// The lowest descriptor not open.
int LowestFreeDescriptor() {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
  return fd;
}

bool IsTheNullDevice(int fd) {
  struct stat null {};
  struct stat info {};
  return ::stat("/dev/null", &null) == 0 && ::fstat(fd, &info) == 0 &&
         S_ISCHR(info.st_mode) && info.st_rdev == null.st_rdev;
}

// Where standard output and error lead once a caught hang-up has come:
// standard output to the null device always, standard error only when it
// is a terminal. Catching hang-ups keeps no descriptor open before one
// comes (under a low limit of open files the report needs it), nor after.
TEST(HangUpTest, PointsStandardOutputAtTheNullDevice) {
  for (const bool error_on_a_terminal : {false, true}) {
    SCOPED_TRACE(error_on_a_terminal ? "standard error a terminal"
                                     : "standard error a pipe");
    const int status = InChild([error_on_a_terminal] {
      ::alarm(10);
      std::array<int, 2> ends{};
      if (::pipe(ends.data()) != 0) return 70;
      ::dup2(ends[1], STDOUT_FILENO);
      ::dup2(ends[1], STDERR_FILENO);
      ::close(ends[1]);
      if (error_on_a_terminal) {
        const int pty = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (pty < 0 || ::grantpt(pty) != 0 || ::unlockpt(pty) != 0) return 72;
        const int tty = ::open(::ptsname(pty), O_RDWR | O_NOCTTY);
        if (tty < 0) return 72;
        ::dup2(tty, STDERR_FILENO);
        ::close(tty);
      }
      auto platform = MakeSystemPlatform();
      const int free_before = LowestFreeDescriptor();
      platform->CatchHangUp();
      if (LowestFreeDescriptor() != free_before) return 73;
      if (IsTheNullDevice(STDOUT_FILENO)) return 74;
      ::raise(SIGHUP);
      if (!IsTheNullDevice(STDOUT_FILENO)) return 75;
      if (IsTheNullDevice(STDERR_FILENO) != error_on_a_terminal) return 76;
      if (LowestFreeDescriptor() != free_before) return 77;
      return platform->Interrupted() == Interruption::kHangUp ? 0 : 71;
    });
    EXPECT_EQ(0, status);
  }
}

// --- Faults of the report's file operations ------------------------------

// The shared table (testkit/report_fault_test.cc), with the errors as this
// system codes and words them; a refused rename writes in place.
testing::ReportSystem PosixReportSystem() {
  using testing::FileError;
  return {"Posix",
          {{FileError::kDiskFull, {ENOSPC, "brak miejsca na dysku"}},
           {FileError::kIoError, {EIO, "blad wejscia/wyjscia"}},
           {FileError::kCrossDevice, {EXDEV, "Invalid cross-device link"}},
           {FileError::kBusy, {EBUSY, "Device or resource busy"}},
           {FileError::kDenied, {EACCES, "brak uprawnien"}},
           {FileError::kExists, {EEXIST, "File exists"}}},
          /*writes_in_place=*/true};
}

INSTANTIATE_TEST_SUITE_P(
    Posix, ReportFaultTest,
    ::testing::ValuesIn(testing::ReportFaultCases(PosixReportSystem())),
    testing::ReportFaultName);

}  // namespace
}  // namespace ilo

namespace ilo {
namespace {

// A message file whose read blocks (a file on a network mount that hangs,
// here a read from a FIFO that no one writes): the interrupt key and a
// caught hang-up end the read, and the file reads as ended, not failed.
// The signal comes again and again until the read has ended, so that one
// that arrives just before the read starts to wait is no hang either.
int g_blocking_fifo = -1;

ssize_t ReadFromTheFifo(int /*fd*/, void* bytes, std::size_t size) {
  return ::read(g_blocking_fifo, bytes, size);
}

TEST(MessageFileReadTest, AnInterruptionEndsAReadThatBlocks) {
  for (const int sig : {SIGINT, SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    InScratchProcess([sig] {
      WriteBytes("kpoz.txt", "Brawo\n");
      ASSERT_EQ(0, ::mkfifo("slow", 0600));
      // Open for reading and writing: a read waits, and never meets an end.
      g_blocking_fifo = ::open("slow", O_RDWR);
      ASSERT_LE(0, g_blocking_fifo);
      SystemCalls calls = RealSystemCalls();
      calls.read_file = ReadFromTheFifo;
      std::unique_ptr<Platform> platform = MakeSystemPlatform(calls);
      if (sig != SIGINT) platform->CatchHangUp();
      std::string error;
      std::unique_ptr<ByteSource> file =
          platform->OpenForReading("kpoz.txt", &error);
      ASSERT_NE(nullptr, file) << error;
      std::atomic<bool> read_ended{false};
      std::thread signaller = SignalUntil(read_ended, sig);
      const std::string_view bytes = file->Peek();
      read_ended = true;
      signaller.join();
      EXPECT_TRUE(bytes.empty());
      EXPECT_FALSE(file->Failed());
      EXPECT_NE(Interruption::kNone, platform->Interrupted());
    });
  }
}

}  // namespace
}  // namespace ilo
