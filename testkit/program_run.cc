/*
 * Forks a program with its standard streams put on pipes or on a chosen fault, then holds the
 * conversation from one poll loop in the parent. What has been read so far decides what is sent
 * next: an answer line waits until the first prompt is in the collected output. A child that can't
 * be set up tells so by its exit status: 124 for limits, 125 for the user, 126 for the directory,
 * 127 for the exec. The fixture runs a copy from its scratch directory, and Go turns 124, 125 and
 * 127 into test failures.
 */
#include "testkit/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <regex>

namespace ilo::testing {

std::string BuiltProgram(const std::string& name) {
  return std::string(ILO_BIN_DIR) + "/" + name;
}

bool NobodyIds(uid_t* uid, gid_t* gid) {
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return false;
  *uid = nobody->pw_uid;
  *gid = nobody->pw_gid;
  return true;
}

Result RunBuiltProgram(const std::string& binary, const Session& run) {
  std::array<int, 2> in{};
  std::array<int, 2> out{};
  std::array<int, 2> err{};
  if (::pipe(in.data()) != 0 || ::pipe(out.data()) != 0 ||
      ::pipe(err.data()) != 0) {
    std::abort();
  }
  uid_t nobody_uid = 0;
  gid_t nobody_gid = 0;
  std::vector<gid_t> groups;  // beside the group
  bool drop = run.unprivileged && ::geteuid() == 0 &&
              NobodyIds(&nobody_uid, &nobody_gid);
  // An explicit user wins over "nobody"; without one, `groups` stays empty and the child gives up
  // root's supplementary groups.
  if (run.user && ::geteuid() == 0) {
    drop = true;
    nobody_uid = run.user->uid;
    nobody_gid = run.user->gid;
    groups = run.user->groups;
  }
  // The command line is made before the fork: the child only executes it.
  std::vector<std::string> words = run.args;
  words.insert(words.begin(), binary);
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // These pointers lead into `words`, which must not change before execv.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // A broken stream is broken before the child starts: closed after the
  // fork, the child could write, be judged and only then lose its output.
  if (run.out == Out::kBrokenPipe) {
    ::close(out[0]);
    // The -1 keeps this end out of the child's closing loop and of the parent's poll.
    out[0] = -1;
  }
  if (run.broken_stderr) {
    ::close(err[0]);
    err[0] = -1;
  }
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
      case In::kFile:
        ::dup2(::open(run.input_file.c_str(), O_RDONLY), 0);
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
    // A leftover copy of in[1] in the child would keep its own input from ever reaching end of
    // file.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      if (fd > 2) ::close(fd);
    }
    (void)::signal(SIGPIPE, run.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    ::umask(022);
    for (const auto& [resource, value] : run.limits) {
      // Soft and hard limit are set alike, while the process still has the rights it was started
      // with.
      const rlimit limit{value, value};
      if (::setrlimit(resource, &limit) != 0) ::_exit(124);
    }
    if (::chdir(run.cwd.c_str()) != 0) ::_exit(126);
    if (run.instant_pauses) {
      ::setenv("LD_PRELOAD", ILO_INSTANT_PAUSES, 1);
      // A sanitizer's runtime would otherwise refuse to start after it.
      std::string asan = "verify_asan_link_order=0";
      if (const char* set = std::getenv("ASAN_OPTIONS")) {
        // Options already set are kept in front: "a=1" becomes "a=1:verify_asan_link_order=0".
        asan = std::string(set) + ":" + asan;
      }
      ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
    }
    // The user goes last: after setuid the process may no longer change its groups.
    if (drop && (::setgroups(groups.size(), groups.data()) != 0 ||
                 ::setgid(nobody_gid) != 0 || ::setuid(nobody_uid) != 0)) {
      ::_exit(125);
    }
    ::execv(binary.c_str(), argv.data());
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

  // A child that died must not take this process with it.
  (void)::signal(SIGPIPE, SIG_IGN);
  Result result;
  std::size_t next = 0;  // the next script line to send
  // Sends lines until one has to wait for the prompt; after the last line it closes the pipe, so
  // the child reads end of file.
  auto send_ready = [&]() {
    while (to_child >= 0 && next < run.script.size()) {
      std::string line = run.script[next];
      if (line == kAnswerRight) {
        std::smatch m;
        static const std::regex kPrompt("1\\) ([0-9]+) x ([0-9]+) = ");
        // The search starts at the beginning of the output, so each answer line gets the first
        // prompt's product: "1) 6 x 7 = " gives "42\n".
        if (!std::regex_search(result.out, m, kPrompt)) return;
        if (run.at_first_prompt) run.at_first_prompt();
        line = std::to_string(std::stoi(m[1]) * std::stoi(m[2])) + "\n";
      }
      // After a failed write `next` stays put, and the same line is tried again on the next round.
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
  std::array<int, 2> fds = {out[0], err[0]};
  const std::array<std::string*, 2> sinks = {&result.out, &result.err};
  send_ready();
  while (fds[0] >= 0 || fds[1] >= 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      result.hung = true;
      ::kill(pid, SIGKILL);
      break;
    }
    // poll skips negative descriptors, so a finished stream needs no special case; the 100 ms
    // limit lets the deadline be checked while the child is silent.
    std::array<pollfd, 2> polls = {pollfd{fds[0], POLLIN, 0},
                                   pollfd{fds[1], POLLIN, 0}};
    if (::poll(polls.data(), polls.size(), 100) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0 || polls[i].revents == 0) continue;
      std::array<char, 4096> buffer{};
      const ssize_t n = ::read(fds[i], buffer.data(), buffer.size());
      // Zero is end of file; the loop ends once both streams got here.
      if (n <= 0) {
        ::close(fds[i]);
        fds[i] = -1;
      } else {
        sinks[i]->append(buffer.data(), static_cast<std::size_t>(n));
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
  // A child killed at the deadline by SIGKILL (9) gives 137.
  result.status =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

void CopiedProgramTest::SetUp() {
  root_ = scratch_.path().string();
  // Another user must be able to pass through this directory to reach the copy and "work".
  ASSERT_EQ(0, ::chmod(root_.c_str(), 0755));
  work_ = root_ + "/work";
  ASSERT_EQ(0, ::mkdir(work_.c_str(), 0755));
}

std::string CopiedProgramTest::Binary(const std::string& program) {
  std::string copy = root_ + "/" + program;
  // A program is copied once per test; later runs reuse the copy.
  if (::access(copy.c_str(), F_OK) != 0) {
    WriteBytes(copy, ReadBytes(BuiltProgram(program)));
    EXPECT_EQ(0, ::chmod(copy.c_str(), 0755));
  }
  return copy;
}

Result CopiedProgramTest::Go(Session run) {
  if (run.cwd.empty()) run.cwd = work_;
  Result result = RunBuiltProgram(Binary(run.program), run);
  EXPECT_FALSE(result.hung) << run.program << " did not end";
  EXPECT_NE(124, result.status) << "could not set the limits";
  EXPECT_NE(125, result.status) << "could not become nobody";
  EXPECT_NE(127, result.status) << "could not start " << run.program;
  return result;
}

void CopiedProgramTest::ShortTexts(const std::string& dir) {
  WriteBytes(dir + "/kpoz.txt", "!\n");
  WriteBytes(dir + "/kneg.txt", "?\n");
}

Session CopiedProgramTest::OneRightAnswer() {
  Session run;
  run.script = {"1\n", kAnswerRight, "koniec\n", "\n"};
  return run;
}

}  // namespace ilo::testing
