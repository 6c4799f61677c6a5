// The real programs on a pseudo-terminal: the interrupt key, a hang-up and
// a request to terminate, and keys typed ahead while the program types.
// The test sends the keys, reads the screen's bytes (the terminal turns
// each LF the program writes into CR LF, so a line end shows as CR CR LF),
// and checks the terminal's settings after the run.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "testkit/program_run.h"
#include "testkit/scratch_dir.h"

namespace {

using ilo::testing::BuiltProgram;
using ilo::testing::ReadBytes;
using ilo::testing::ScratchDir;
using ilo::testing::WriteBytes;

const char kPause[] = "Nacisnij klawisz ENTER...";

// A program started as the foreground process of a new session on a fresh
// pseudo-terminal, its standard error going to /dev/null; `arrange` runs in
// the child just before the program starts (a resource limit, a signal
// ignored, another user). `program` names a program of the build, or is
// the path of a copy.
class Terminal {
 public:
  Terminal(const std::string& program, const std::string& cwd,
           const std::function<void()>& arrange = nullptr) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
      return;
    }
    const std::string name = ::ptsname(master_);
    // Held open here, so that the settings can be read after the program
    // has ended.
    slave_ = ::open(name.c_str(), O_RDWR | O_NOCTTY);
    termios settings{};
    ::tcgetattr(slave_, &settings);
    settings.c_lflag |= ECHO | ICANON | ISIG | ECHOCTL;
    ::tcsetattr(slave_, TCSANOW, &settings);
    ::tcgetattr(slave_, &initial_);
    const std::string binary = program.find('/') == std::string::npos
                                   ? BuiltProgram(program)
                                   : program;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      const int tty = ::open(name.c_str(), O_RDWR);
      if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0) ::_exit(126);
      ::dup2(tty, 0);
      ::dup2(tty, 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      for (int fd = 3; fd < 64; ++fd) ::close(fd);
      for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGTSTP}) {
        ::signal(sig, SIG_DFL);
      }
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      if (arrange) arrange();
      ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Terminal() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool started() const { return pid_ > 0 && slave_ >= 0; }

  // Reads the screen until `text` shows after the first `from` bytes, for
  // at most 20 seconds. Returns whether it showed.
  bool WaitFor(const std::string& text, std::size_t from = 0) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (screen.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Pump(100);
    }
    return true;
  }

  // Reads the screen for `ms` milliseconds.
  void Idle(int ms) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) Pump(50);
  }

  void Send(const std::string& keys) {
    (void)!::write(master_, keys.data(), keys.size());
  }
  void Signal(int sig) { ::kill(pid_, sig); }
  // The terminal goes away, as when its window is closed.
  void Close() {
    ::close(master_);
    master_ = -1;
  }

  // Waits at most 30 seconds for the program to end; the exit status, or
  // 128 + the signal that ended it, or -1 if it did not end.
  int Wait() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (status_ < 0 && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ =
            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      Pump(50);
    }
    Pump(50);  // what is still on its way
    return status_;
  }

  // Whether the terminal's settings are those it had before the program.
  bool SettingsRestored() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now.c_lflag == initial_.c_lflag && now.c_iflag == initial_.c_iflag &&
           now.c_oflag == initial_.c_oflag;
  }
  void SetEcho(bool on) {
    termios now{};
    ::tcgetattr(slave_, &now);
    if (on) {
      now.c_lflag |= ECHO;
    } else {
      now.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    }
    ::tcsetattr(slave_, TCSANOW, &now);
  }
  bool Echo() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return (now.c_lflag & ECHO) != 0;
  }

  std::string screen;

 private:
  void Pump(int ms) {
    if (master_ < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return;
    }
    pollfd entry{master_, POLLIN, 0};
    if (::poll(&entry, 1, ms) <= 0) return;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) screen.append(buffer, static_cast<std::size_t>(n));
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  termios initial_{};
};

// The product asked by the last prompt on the screen, as the answer keys.
std::string Answer(const std::string& screen, bool right) {
  const std::size_t at = screen.rfind(") ");
  const std::size_t x = screen.find(" x ", at);
  const int a = std::stoi(screen.substr(at + 2, x - at - 2));
  const int b = std::stoi(screen.substr(x + 3));
  return std::to_string(a * b + (right ? 0 : 1)) + "\r";
}

// Takes the started `program` on `t` to its first question (level 1 where
// ilo_10 asks for one) and answers it wrongly.
void AnswerTheFirstQuestionWrongly(Terminal& t, const std::string& program) {
  ASSERT_TRUE(t.started());
  if (program == "ilo_10") {
    ASSERT_TRUE(t.WaitFor("rozszerzony: "));
    t.Send("1\r");
  }
  ASSERT_TRUE(t.WaitFor("1) "));
  ASSERT_TRUE(t.WaitFor(" = "));
  t.Send(Answer(t.screen, false));
}

// Stops the output with XOFF (Ctrl-S) once a verdict has begun, and waits
// until the program is blocked in a write: the screen stops growing.
void HoldTheVerdictWithXoff(Terminal& t) {
  ASSERT_TRUE(t.WaitFor("\r\n     "));  // the verdict has begun
  t.Send("\x13");
  std::size_t shown = 0;
  while (shown != t.screen.size()) {
    shown = t.screen.size();
    t.Idle(500);
  }
}

class TerminalTest : public ::testing::Test {
 protected:
  ScratchDir scratch_;
  std::string dir_ = scratch_.path().string();
};

// The interrupt key in 8.0 and 10.0: at a prompt, or while a verdict is
// typed; the run closes with its summary (and report), the closing pause
// waits, and the program then ends by SIGINT.
TEST_F(TerminalTest, InterruptKeyClosesTheRunWithTheSummary) {
  struct Case {
    const char* program;
    bool while_typing;
    const char* pause_key;  // what ends the closing pause
  };
  const Case cases[] = {{"ilo_08", false, "\x03"},
                        {"ilo_10", false, "\x03"},
                        {"ilo_08", true, "\r"},
                        {"ilo_10", true, "\r"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) +
                 (c.while_typing ? " while typing" : " at a prompt"));
    ::unlink((dir_ + "/raport.txt").c_str());
    Terminal t(c.program, dir_);
    ASSERT_NO_FATAL_FAILURE(AnswerTheFirstQuestionWrongly(t, c.program));
    const bool ilo10 = std::string(c.program) == "ilo_10";
    if (c.while_typing) {
      ASSERT_TRUE(t.WaitFor("\r\n     "));  // the verdict has begun
      t.Send("\x03");
    } else {
      ASSERT_TRUE(t.WaitFor("2) "));
      ASSERT_TRUE(t.WaitFor(" = ", t.screen.find("2) ")));
      t.Send("\x03");
    }
    ASSERT_TRUE(t.WaitFor(kPause));
    EXPECT_NE(std::string::npos, t.screen.find("Ilosc zadanych pytan: 1\r"));
    if (c.while_typing) {
      EXPECT_EQ(std::string::npos, t.screen.find("2) ")) << t.screen;
    }
    EXPECT_TRUE(t.Echo());  // the pause takes an entry
    t.Send(c.pause_key);
    EXPECT_EQ(128 + SIGINT, t.Wait()) << t.screen;
    EXPECT_TRUE(t.SettingsRestored());
    EXPECT_EQ(ilo10,
              ReadBytes(dir_ + "/raport.txt").find("negatywnych: 1 (100%)") !=
                  std::string::npos);
  }
}

// The other editions have nothing to keep: a line end, and the signal.
TEST_F(TerminalTest, InterruptKeyEndsTheEarlierEditions) {
  for (const char* program :
       {"ilo_04", "ilo_05b", "ilo_06a", "ilo_06d", "ilo_07"}) {
    SCOPED_TRACE(program);
    Terminal t(program, dir_);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.WaitFor("1) "));
    ASSERT_TRUE(t.WaitFor(" = "));
    t.Send("\x03");
    EXPECT_EQ(128 + SIGINT, t.Wait()) << t.screen;
    const std::string after = t.screen.substr(t.screen.find(" = ") + 3);
    EXPECT_NE(std::string::npos, after.find("\r\n")) << after;
    EXPECT_EQ(std::string::npos, after.find("2) ")) << after;
    EXPECT_TRUE(t.SettingsRestored());
  }
}

// A hang-up: ilo_10 saves its report and says nothing more; the others
// end at once. Either way the process ends by the signal.
TEST_F(TerminalTest, HangUpSavesTheReportOfIlo10) {
  struct Case {
    const char* program;
    int signal;  // 0: the terminal is closed
  };
  const Case cases[] = {{"ilo_10", SIGTERM},
                        {"ilo_10", SIGHUP},
                        {"ilo_10", 0},
                        {"ilo_08", SIGTERM},
                        {"ilo_07", SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " signal " +
                 std::to_string(c.signal));
    WriteBytes(dir_ + "/raport.txt", "OLD\r\n");
    Terminal t(c.program, dir_);
    ASSERT_NO_FATAL_FAILURE(AnswerTheFirstQuestionWrongly(t, c.program));
    const bool ilo10 = std::string(c.program) == "ilo_10";
    ASSERT_TRUE(t.WaitFor("2) "));
    ASSERT_TRUE(t.WaitFor(" = ", t.screen.find("2) ")));
    const std::size_t shown = t.screen.size();
    if (c.signal == 0) {
      t.Close();
    } else {
      t.Signal(c.signal);
    }
    EXPECT_EQ(128 + (c.signal == 0 ? SIGHUP : c.signal), t.Wait());
    if (c.signal != 0) {
      EXPECT_EQ(shown, t.screen.size()) << t.screen.substr(shown);
      EXPECT_TRUE(t.SettingsRestored());
    }
    const std::string report = ReadBytes(dir_ + "/raport.txt");
    if (ilo10) {
      EXPECT_NE(std::string::npos, report.find("negatywnych: 1 (100%)"));
    } else {
      EXPECT_EQ("OLD\r\n", report);
    }
    EXPECT_EQ((std::set<std::string>{"raport.txt"}), ilo::testing::Names(dir_));
  }
}

// Keys pressed while a verdict is typed are neither shown nor judged; the
// prompt after it takes what is typed once it shows.
TEST_F(TerminalTest, KeysTypedAheadAreNeitherShownNorJudged) {
  Terminal t("ilo_07", dir_);
  ASSERT_NO_FATAL_FAILURE(AnswerTheFirstQuestionWrongly(t, "ilo_07"));
  ASSERT_TRUE(t.WaitFor("\r\n     "));  // the verdict is being typed
  EXPECT_FALSE(t.Echo());
  t.Send("777\r");
  ASSERT_TRUE(t.WaitFor("2) "));
  const std::size_t prompt = t.screen.find("2) ");
  ASSERT_TRUE(t.WaitFor(" = ", prompt));
  EXPECT_TRUE(t.Echo());
  t.Send("koniec\r");
  EXPECT_EQ(0, t.Wait()) << t.screen;
  // One verdict (the typed one), the typed-ahead keys nowhere.
  const std::string typed = t.screen.substr(0, prompt);
  EXPECT_EQ(std::string::npos, typed.find("777")) << typed;
  EXPECT_EQ(t.screen.rfind("Prawidlowy"), t.screen.find("Prawidlowy"));
  EXPECT_NE(std::string::npos, t.screen.find(" = koniec\r\n", prompt))
      << t.screen.substr(prompt);
  EXPECT_TRUE(t.SettingsRestored());
}

// Settings a shell puts on the terminal while the program is stopped are
// replaced by the program's own when it continues, and the terminal's
// first ones come back at its end.
TEST_F(TerminalTest, ContinuingPutsTheProgramsSettingsBack) {
  Terminal t("ilo_07", dir_);
  ASSERT_NO_FATAL_FAILURE(AnswerTheFirstQuestionWrongly(t, "ilo_07"));
  ASSERT_TRUE(t.WaitFor("\r\n     "));  // typing, so the echo is off
  t.Signal(SIGSTOP);
  t.SetEcho(true);
  t.Signal(SIGCONT);
  // The program turns it off again (a wait, not a deadline).
  for (int i = 0; i < 200 && t.Echo(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(t.Echo());
  ASSERT_TRUE(t.WaitFor("2) "));
  ASSERT_TRUE(t.WaitFor(" = ", t.screen.find("2) ")));
  t.Send("koniec\r");
  EXPECT_EQ(0, t.Wait());
  EXPECT_TRUE(t.SettingsRestored());
}

}  // namespace

namespace {

// The output stopped with XOFF (Ctrl-S) while a verdict is typed: the
// program is blocked in a write. A hang-up still ends it at once, with its
// report saved; it does not wait for XON.
TEST_F(TerminalTest, HangUpEndsAWriteHeldByXoff) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    WriteBytes(dir_ + "/raport.txt", "OLD\r\n");
    Terminal t("ilo_10", dir_);
    ASSERT_NO_FATAL_FAILURE(AnswerTheFirstQuestionWrongly(t, "ilo_10"));
    ASSERT_NO_FATAL_FAILURE(HoldTheVerdictWithXoff(t));
    EXPECT_EQ(std::string::npos, t.screen.find("Prawidlowy wynik to"));
    t.Signal(sig);
    EXPECT_EQ(128 + sig, t.Wait());
    EXPECT_TRUE(t.SettingsRestored());
    EXPECT_NE(std::string::npos,
              ReadBytes(dir_ + "/raport.txt").find("negatywnych: 1 (100%)"));
    EXPECT_EQ((std::set<std::string>{"raport.txt"}), ilo::testing::Names(dir_));
  }
}

// A signal that nobody catches and whose default action ends the process
// (kill -USR1, a real-time signal, the soft CPU time limit of ulimit -S -t;
// the hard limit sends SIGKILL, after which nothing can restore it) finds
// the echo off while the program types or counts: the terminal gets its
// settings back before the process ends by that signal. One that the
// program inherits as ignored stays ignored.
TEST_F(TerminalTest, SignalsThatEndTheProgramRestoreTheTerminal) {
  struct Case {
    const char* name;
    int signal;          // sent while the verdict is typed; 0: none is sent
    bool ignored;        // the signal is ignored when the program starts
    rlim_t cpu_seconds;  // RLIMIT_CPU, 0 for none
    int status;          // how the program ends
  };
  const int realtime = SIGRTMIN + 3;
  const Case cases[] = {
      {"kill -USR1", SIGUSR1, false, 0, 128 + SIGUSR1},
      {"kill -ALRM", SIGALRM, false, 0, 128 + SIGALRM},
      {"real-time signal", realtime, false, 0, 128 + realtime},
      {"kill -USR1, ignored", SIGUSR1, true, 0, 0},
      // The CPU time runs out while a huge message file is counted.
      {"ulimit -t", 0, false, 1, 128 + SIGXCPU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink((dir_ + "/kneg.txt").c_str());
    if (c.cpu_seconds != 0) {
      const int fd = ::open((dir_ + "/kneg.txt").c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_LE(0, fd);
      // Sparse: it takes no room, but minutes of reading to count.
      const bool made = ::ftruncate(fd, off_t{1} << 40) == 0;
      ::close(fd);
      if (!made) GTEST_SKIP() << "cannot make a sparse file of 1 TiB here";
    }
    Terminal t("ilo_10", dir_, [&c] {
      if (c.ignored) ::signal(c.signal, SIG_IGN);
      if (c.cpu_seconds != 0) {
        const rlimit limit{c.cpu_seconds, c.cpu_seconds + 30};
        ::setrlimit(RLIMIT_CPU, &limit);
      }
    });
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.WaitFor("rozszerzony: "));
    t.Send("1\r");
    if (c.signal != 0) {
      ASSERT_TRUE(t.WaitFor(" = "));
      t.Send(Answer(t.screen, false));
      ASSERT_TRUE(t.WaitFor("\r\n     "));  // the verdict is being typed
      EXPECT_FALSE(t.Echo());
      t.Signal(c.signal);
    }
    if (c.status == 0) {
      ASSERT_TRUE(t.WaitFor("2) "));
      ASSERT_TRUE(t.WaitFor(" = ", t.screen.find("2) ")));
      t.Send("koniec\r");
      ASSERT_TRUE(t.WaitFor(kPause));
      t.Send("\r");
    }
    EXPECT_EQ(c.status, t.Wait()) << t.screen;
    EXPECT_TRUE(t.SettingsRestored());
  }
  ::unlink((dir_ + "/kneg.txt").c_str());
}

// The shell's prompt must not land on the dialogue's line: an interrupt
// after a half-typed entry and Ctrl-D at the closing pause close the line.
TEST_F(TerminalTest, LineIsClosedAfterAHalfTypedEntryOrCtrlD) {
  struct Case {
    const char* program;
    const char* keys;  // at the second prompt
    const char* last;  // what ends the run: at the prompt, or at the pause
    int status;
  };
  const Case cases[] = {
      // Ctrl-D hands the half-typed "5" to the program without a line end.
      {"ilo_04", "5\x04", "\x03", 128 + SIGINT},
      {"ilo_07", "5\x04", "\x03", 128 + SIGINT},
      {"ilo_08", "koniec\r", "\x04", 0},
      {"ilo_10", "koniec\r", "\x04", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.keys);
    Terminal t(c.program, dir_);
    ASSERT_NO_FATAL_FAILURE(AnswerTheFirstQuestionWrongly(t, c.program));
    ASSERT_TRUE(t.WaitFor("2) "));
    const std::size_t prompt = t.screen.find("2) ");
    ASSERT_TRUE(t.WaitFor(" = ", prompt));
    t.Send(c.keys);
    const bool at_pause = std::string(c.last) == "\x04";
    ASSERT_TRUE(t.WaitFor(at_pause ? kPause : " = 5", prompt));
    if (!at_pause) {
      // The program has read the "5" once the echo is off again.
      for (int i = 0; i < 200 && t.Echo(); ++i) t.Idle(10);
      ASSERT_FALSE(t.Echo());
    }
    t.Send(c.last);
    EXPECT_EQ(c.status, t.Wait()) << t.screen;
    // The last thing on the screen is a line end (the terminal shows LF as
    // CR LF).
    ASSERT_LE(2u, t.screen.size());
    EXPECT_EQ("\r\n", t.screen.substr(t.screen.size() - 2)) << t.screen;
    EXPECT_TRUE(t.SettingsRestored());
  }
}

}  // namespace

namespace {

// A message file that takes minutes to count (a huge sparse file, a file
// of /proc that never seems to end): the interrupt key and a hang-up are
// heard while it is counted, and the run ends there, nothing judged.
TEST_F(TerminalTest, CountingAHugeMessageFileHearsTheInterruption) {
  struct Case {
    const char* name;
    bool proc_file;  // kneg.txt is a link to /proc/self/pagemap
    const char* key;
    int signal;  // sent instead of a key
    int status;
  };
  const Case cases[] = {
      {"sparse file, Ctrl-C", false, "\x03", 0, 128 + SIGINT},
      {"/proc/self/pagemap, Ctrl-C", true, "\x03", 0, 128 + SIGINT},
      {"sparse file, SIGHUP", false, "", SIGHUP, 128 + SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir_ + "/kneg.txt";
    ::unlink(file.c_str());
    if (c.proc_file) {
      ASSERT_EQ(0, ::symlink("/proc/self/pagemap", file.c_str()));
    } else {
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_LE(0, fd);
      const bool made = ::ftruncate(fd, off_t{1} << 40) == 0;
      ::close(fd);
      if (!made) GTEST_SKIP() << "cannot make a sparse file of 1 TiB here";
    }
    WriteBytes(dir_ + "/raport.txt", "OLD\r\n");
    Terminal t("ilo_10", dir_);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.WaitFor("rozszerzony: "));
    t.Send("1\r");
    t.Idle(500);  // counting by now
    if (c.signal != 0) {
      t.Signal(c.signal);
    } else {
      t.Send(c.key);
    }
    EXPECT_EQ(c.status, t.Wait()) << t.screen;
    EXPECT_EQ(std::string::npos, t.screen.find("1) ")) << t.screen;
    EXPECT_TRUE(t.SettingsRestored());
    EXPECT_EQ("OLD\r\n", ReadBytes(dir_ + "/raport.txt"));
  }
  ::unlink((dir_ + "/kneg.txt").c_str());
}

}  // namespace

namespace {

// XOFF holds the typing, and then a hang-up or a request to terminate comes
// while a line waits for standard error, on the same terminal: the report
// cannot be saved (the folder is read-only for the pupil, "nobody"), and
// the line saying so must not wait for XON. The program ends by the signal;
// the watchdog of Wait() tells a hang from that.
TEST_F(TerminalTest, HangUpEndsAHeldWarningToo) {
  uid_t nobody = 0;
  gid_t nobody_group = 0;
  if (::geteuid() != 0 || !ilo::testing::NobodyIds(&nobody, &nobody_group)) {
    GTEST_SKIP() << "needs root and the user 'nobody'";
  }
  ASSERT_EQ(0, ::chmod(dir_.c_str(), 0755));
  const std::string binary = dir_ + "/ilo_10";
  ASSERT_TRUE(WriteBytes(binary, ReadBytes(BuiltProgram("ilo_10"))));
  ASSERT_EQ(0, ::chmod(binary.c_str(), 0755));
  const std::string folder = dir_ + "/class";
  ASSERT_EQ(0, ::mkdir(folder.c_str(), 0555));
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    Terminal t(binary, folder, [nobody, nobody_group] {
      ::dup2(1, 2);  // standard error on the terminal too
      if (::setgroups(0, nullptr) != 0 || ::setgid(nobody_group) != 0 ||
          ::setuid(nobody) != 0) {
        ::_exit(125);
      }
    });
    ASSERT_NO_FATAL_FAILURE(AnswerTheFirstQuestionWrongly(t, "ilo_10"));
    ASSERT_NO_FATAL_FAILURE(HoldTheVerdictWithXoff(t));
    t.Signal(sig);
    EXPECT_EQ(128 + sig, t.Wait()) << t.screen;
    EXPECT_TRUE(t.SettingsRestored());
    EXPECT_EQ(std::set<std::string>{}, ilo::testing::Names(folder));
  }
}

}  // namespace
