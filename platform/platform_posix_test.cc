// The POSIX platform against a real scratch directory.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "gtest/gtest.h"
#include "platform/cadence.h"
#include "platform/platform.h"
#include "platform/scratch_dir.h"

namespace ilo {
namespace {

using testing::Names;
using testing::ReadBytes;
using testing::WriteBytes;

// Runs in a fresh scratch directory of its own.
class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override { platform_ = MakeSystemPlatform(); }

  static std::string ReadAll(ByteSource& source) {
    std::string bytes;
    for (std::string_view chunk; !(chunk = source.Peek()).empty();) {
      bytes.append(chunk);
      source.Consume(chunk.size());
    }
    return bytes;
  }

  testing::ScratchDir scratch_{testing::ScratchDir::kEnter};
  std::unique_ptr<Platform> platform_;
};

TEST_F(ScratchDirTest, PresenceIgnoresDirectories) {
  WriteBytes("file.txt", "x");
  ASSERT_EQ(0, ::mkdir("dir.txt", 0755));
  ASSERT_EQ(0, ::symlink("file.txt", "link.txt"));
  EXPECT_TRUE(platform_->IsPresentFile("file.txt"));
  EXPECT_TRUE(platform_->IsPresentFile("link.txt"));
  EXPECT_FALSE(platform_->IsPresentFile("dir.txt"));
  EXPECT_FALSE(platform_->IsPresentFile("missing.txt"));
}

TEST_F(ScratchDirTest, ReadsFilesByteForByte) {
  std::string bytes;
  for (int i = 0; i < 700000; ++i) bytes += static_cast<char>(i * 31 % 256);
  WriteBytes("kpoz.txt", bytes);
  std::string error;
  auto source = platform_->OpenForReading("kpoz.txt", &error);
  ASSERT_NE(nullptr, source) << error;
  EXPECT_EQ(bytes, ReadAll(*source));
  EXPECT_FALSE(source->Failed());
}

TEST_F(ScratchDirTest, FilesGoBackToAnOffsetStandardInputDoesNot) {
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7 % 256);
  WriteBytes("kpoz.txt", bytes);
  std::string error;
  auto source = platform_->OpenForReading("kpoz.txt", &error);
  ASSERT_NE(nullptr, source) << error;
  EXPECT_EQ(0u, source->Offset().value_or(1));
  ASSERT_GE(source->Peek().size(), 1000u);
  source->Consume(1000);
  EXPECT_EQ(1000u, source->Offset().value_or(0));
  EXPECT_EQ(bytes.substr(1000), ReadAll(*source));
  EXPECT_EQ(bytes.size(), source->Offset().value_or(0));
  ASSERT_TRUE(source->SeekTo(1000));
  EXPECT_EQ(bytes.substr(1000), ReadAll(*source));
  EXPECT_FALSE(source->Failed());

  EXPECT_FALSE(platform_->Input().Offset().has_value());
}

TEST_F(ScratchDirTest, OpeningFailsWithAReason) {
  std::string error;
  EXPECT_EQ(nullptr, platform_->OpenForReading("missing.txt", &error));
  EXPECT_EQ("No such file or directory", error);
  ASSERT_EQ(0, ::mkfifo("fifo.txt", 0644));
  error.clear();
  // A FIFO without a writer must neither block the open nor be read.
  EXPECT_EQ(nullptr, platform_->OpenForReading("fifo.txt", &error));
  EXPECT_EQ("not a regular file", error);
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

TEST_F(ScratchDirTest, ReplaceFailureLeavesNothingBehind) {
  ASSERT_EQ(0, ::mkdir("raport.txt", 0755));
  std::string error;
  EXPECT_FALSE(platform_->ReplaceFile("raport.txt", "new", &error));
  EXPECT_EQ("Is a directory", error);
  EXPECT_EQ(std::set<std::string>{"raport.txt"}, Names("."));
}

TEST_F(ScratchDirTest, FileRemovedAfterThePresenceTestFailsToOpen) {
  WriteBytes("kpoz.txt", "Super\n");
  EXPECT_TRUE(platform_->IsPresentFile("kpoz.txt"));
  ASSERT_EQ(0, ::unlink("kpoz.txt"));
  std::string error;
  EXPECT_EQ(nullptr, platform_->OpenForReading("kpoz.txt", &error));
  EXPECT_EQ("No such file or directory", error);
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

TEST(SystemPlatformTest, ClockMoves) {
  auto platform = MakeSystemPlatform();
  const std::uint32_t first = platform->ClockCounter();
  std::uint32_t later = first;
  for (int i = 0; i < 1000000 && later == first; ++i) {
    later = platform->ClockCounter();
  }
  EXPECT_NE(first, later);
}

TEST(CadenceTest, PausesThatFollowCloselyKeepTheCadence) {
  constexpr std::uint64_t kMs = 1'000'000;
  struct Case {
    std::uint64_t now, previous;
    std::uint32_t ms;
    std::uint64_t deadline;
  };
  const Case cases[] = {
      {1000 * kMs, 0, 99, 1099 * kMs},                      // the first pause
      {1000 * kMs + 150'000, 1000 * kMs, 99, 1099 * kMs},   // woke late
      {1000 * kMs + 10 * kMs, 1000 * kMs, 99, 1099 * kMs},  // at the slack
      {1000 * kMs + 10 * kMs + 1, 1000 * kMs, 99,
       1109 * kMs + 1},                          // after a longer break
      {5000 * kMs, 1000 * kMs, 99, 5099 * kMs},  // a new line, later
      {999 * kMs, 1000 * kMs, 99, 1098 * kMs},   // clock before deadline
      {1000 * kMs, 999 * kMs, 0, 1000 * kMs},    // no pause at all
      {1009 * kMs, 1000 * kMs, 5, 1009 * kMs},   // never in the past
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.deadline, CadenceDeadlineNs(c.now, c.previous, c.ms))
        << "now " << c.now << " previous " << c.previous;
  }
}

}  // namespace
}  // namespace ilo
