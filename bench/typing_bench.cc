// Typing cadence and CPU use of a real program on a pseudo-terminal.
//
//   ilo_bench_typing [--questions N] [--wrong-every K] [--line-chars C]
//                    [--rt-program] [--pipe] PROGRAM [ARGUMENT...]
//
// Runs PROGRAM (ilo_10, or another line-entry edition such as ilo_07) on a
// pseudo-terminal in raw mode, or with --pipe on a pair of pipes (for a
// program under wine, which adds cursor sequences on a terminal; PROGRAM is
// then e.g. /bin/sh with the absolute paths of cmake/wine-run.sh and
// ilo_10.exe as its arguments), in a scratch directory whose message files
// hold one line of C characters each (default 30), so that every verdict of
// ilo_10 is a typed line of that length. The driver plays the pupil: it
// reads the prompts, answers N questions (every K-th one wrong, so that
// correction lines are typed too), then the quit word and ENTER. Every byte
// received is stamped with the time of the read that brought it.
//
// It reports the gaps between consecutive typed characters (median, 95th
// percentile, maximum), whether any two typed characters came in one read,
// the time from the first character of a line to its line end, and the CPU
// time (user + system) of the program against the wall time of the session.
//
// The driver asks for a real-time priority for itself (granted to root), so
// that on a busy machine its own late wake-ups do not count against the
// program; the program keeps the ordinary priority it would have, unless
// --rt-program gives it the same real-time priority, which shows what is
// left of the figures once other processes cannot take its processor.

#include <errno.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_util.h"
#include "testkit/scratch_dir.h"

namespace {

using ilo_bench::Median;
using ilo_bench::NowMs;
using ilo_bench::Quantile;
using ilo_bench::Report;

constexpr double kPauseMs = 99.0;

struct Byte {
  char c;
  double ms;  // when the read that brought it returned
  int read;   // which read brought it
};

struct Options {
  int questions = 20;
  int wrong_every = 4;
  int line_chars = 30;
  bool rt_program = false;
  bool pipe = false;
  std::string program;
  std::vector<std::string> arguments;
};

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() &&
         s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A message text of exactly n characters.
std::string MessageText(const std::string& phrase, int n) {
  std::string text;
  while (static_cast<int>(text.size()) < n) text += phrase;
  return text.substr(0, static_cast<size_t>(n));
}

bool Send(int fd, const std::string& bytes) {
  return write(fd, bytes.data(), bytes.size()) ==
         static_cast<ssize_t>(bytes.size());
}

struct Session {
  std::vector<Byte> bytes;
  std::vector<size_t> answers;  // index of the first byte after each answer
  double wall_ms = 0;
  double cpu_ms = 0;
  int exit_status = -1;
  bool ok = false;
};

// Starts the program on a pseudo-terminal, or on two pipes: *from reads
// its output, *to writes its input (the same descriptor on a terminal).
pid_t Start(const Options& options, const std::string& dir, int* from,
            int* to) {
  pid_t pid = -1;
  std::array<int, 2> input{-1, -1};
  std::array<int, 2> output{-1, -1};
  if (options.pipe) {
    if (pipe(input.data()) != 0 || pipe(output.data()) != 0) {
      perror("pipe");
      return -1;
    }
    pid = fork();
    if (pid < 0) perror("fork");
  } else {
    termios raw{};
    cfmakeraw(&raw);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    pid = forkpty(from, nullptr, &raw, &size);
    if (pid < 0) perror("forkpty");
    *to = *from;
  }
  if (pid == 0) {
    if (options.pipe) {
      if (dup2(input[0], STDIN_FILENO) < 0 ||
          dup2(output[1], STDOUT_FILENO) < 0) {
        _exit(126);
      }
      for (int fd : {input[0], input[1], output[0], output[1]}) close(fd);
    }
    if (!options.rt_program) {
      sched_param normal{};
      (void)sched_setscheduler(0, SCHED_OTHER, &normal);
    }
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(options.program.c_str()));
    for (const std::string& argument : options.arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(options.program.c_str(), argv.data());
    _exit(127);
  }
  if (options.pipe) {
    close(input[0]);
    close(output[1]);
    *from = output[0];
    *to = input[1];
  }
  return pid;
}

// Plays the pupil until the program ends.
Session Play(const Options& options, const std::string& dir) {
  Session session;
  int master = -1;
  int to = -1;
  const double start = NowMs();
  const pid_t pid = Start(options, dir, &master, &to);
  if (pid < 0) return session;
  std::string pending;  // output since the driver last answered
  int reads = 0;
  bool quit_sent = false;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    const int ready = poll(&p, 1, 15000);
    if (ready == 0) {
      (void)fprintf(stderr, "no output for 15 s; last output: '%s'\n",
                    pending.c_str());
      kill(pid, SIGKILL);
      break;
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    std::array<char, 4096> buffer{};
    const ssize_t n = read(master, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO once the program has ended
    const double now = NowMs();
    ++reads;
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
      session.bytes.push_back({buffer[i], now, reads});
    }
    pending.append(buffer.data(), static_cast<size_t>(n));

    std::string reply;
    if (EndsWith(pending, "rozszerzony: ")) {
      reply = "1\n";
    } else if (EndsWith(pending, " = ")) {
      const size_t line = pending.rfind("\r\n");
      int question = 0;
      int left = 0;
      int right = 0;
      const std::string_view output = pending;
      if (line == std::string::npos ||
          !ilo_bench::ParsePrompt(output.substr(line + 2), &question, &left,
                                  &right)) {
        continue;
      }
      if (question <= options.questions) {
        const bool wrong =
            options.wrong_every > 0 && question % options.wrong_every == 0;
        reply = std::to_string(left * right + (wrong ? 1 : 0)) + "\n";
        session.answers.push_back(session.bytes.size());
      } else {
        reply = "koniec\n";
        quit_sent = true;
      }
    } else if (quit_sent && EndsWith(pending, "ENTER...")) {
      reply = "\n";
    } else {
      continue;
    }
    pending.clear();
    if (!Send(to, reply)) break;
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  session.wall_ms = NowMs() - start;
  close(master);
  if (to != master) close(to);
  session.cpu_ms =
      static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) /
          1e3;
  session.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  session.ok = quit_sent && session.exit_status == 0;
  return session;
}

struct TypedLine {
  size_t first;  // index of the first typed character
  size_t end;    // index of the CR of the line end
};

// The typed lines that follow an answer: five blanks, the characters, CR LF.
std::vector<TypedLine> TypedLinesAfter(const std::vector<Byte>& bytes,
                                       size_t at) {
  std::vector<TypedLine> lines;
  auto blanks = [&](size_t i) {
    if (i + 5 > bytes.size()) return false;
    for (size_t k = i; k < i + 5; ++k) {
      if (bytes[k].c != ' ') return false;
    }
    return true;
  };
  while (blanks(at)) {
    const size_t first = at + 5;
    size_t end = first;
    while (end + 1 < bytes.size() &&
           !(bytes[end].c == '\r' && bytes[end + 1].c == '\n')) {
      ++end;
    }
    if (end + 1 >= bytes.size()) break;
    lines.push_back({first, end});
    at = end + 2;
  }
  return lines;
}

int Analyse(const Options& options, const Session& session) {
  std::vector<double> gaps;
  std::vector<double> full_lines;  // first character to line end, C chars
  int lines = 0;
  int chars = 0;
  int shared_reads = 0;
  for (size_t answer : session.answers) {
    for (const TypedLine& line : TypedLinesAfter(session.bytes, answer)) {
      ++lines;
      for (size_t i = line.first; i < line.end; ++i) {
        ++chars;
        // The next typed character, or the line end after the last one.
        if (session.bytes[i + 1].read == session.bytes[i].read) ++shared_reads;
        if (i + 1 < line.end) {
          gaps.push_back(session.bytes[i + 1].ms - session.bytes[i].ms);
        }
      }
      if (static_cast<int>(line.end - line.first) == options.line_chars) {
        full_lines.push_back(session.bytes[line.end].ms -
                             session.bytes[line.first].ms);
      }
    }
  }
  printf("%zu answers, %d typed lines, %d typed characters, %zu gaps\n",
         session.answers.size(), lines, chars, gaps.size());
  if (gaps.empty()) {
    (void)fprintf(stderr, "no typed characters found\n");
    return 1;
  }
  bool met = true;
  const double median = Median(gaps);
  met &= Report("typed characters sharing a read", shared_reads, "", "0",
                shared_reads == 0);
  met &= Report("gap between characters: median", median, "ms", "99 +- 0.5",
                median >= kPauseMs - 0.5 && median <= kPauseMs + 0.5);
  Report("gap between characters: 95th percentile", Quantile(gaps, 0.95), "ms");
  Report("gap between characters: maximum", Quantile(gaps, 1.0), "ms");
  Report("gap between characters: minimum", Quantile(gaps, 0.0), "ms");
  if (!full_lines.empty()) {
    const double limit = options.line_chars * kPauseMs + 3;
    std::array<char, 64> target{};
    (void)snprintf(target.data(), target.size(), "<= %.0f", limit);
    printf("%zu lines of %d characters, first character to line end:\n",
           full_lines.size(), options.line_chars);
    Report("  median", Median(full_lines), "ms");
    int over = 0;
    for (double ms : full_lines) {
      if (ms > limit) ++over;
    }
    Report("  lines over the limit", over, "");
    met &= Report("  maximum", Quantile(full_lines, 1.0), "ms", target.data(),
                  Quantile(full_lines, 1.0) <= limit);
  }
  const double share = 100.0 * session.cpu_ms / session.wall_ms;
  Report("session wall time", session.wall_ms, "ms");
  Report("program CPU time (user + system)", session.cpu_ms, "ms");
  met &= Report("CPU time / wall time", share, "%", "< 1", share < 1.0);
  return met ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool numbers_ok = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--questions" && i + 1 < argc) {
      numbers_ok &= ilo_bench::ParseInt(argv[++i], &options.questions);
    } else if (arg == "--wrong-every" && i + 1 < argc) {
      numbers_ok &= ilo_bench::ParseInt(argv[++i], &options.wrong_every);
    } else if (arg == "--line-chars" && i + 1 < argc) {
      numbers_ok &= ilo_bench::ParseInt(argv[++i], &options.line_chars);
    } else if (arg == "--rt-program") {
      options.rt_program = true;
    } else if (arg == "--pipe") {
      options.pipe = true;
    } else if (options.program.empty() && arg[0] != '-') {
      options.program = arg;
      options.arguments.assign(argv + i + 1, argv + argc);
      break;
    } else {
      options.program.clear();
      break;
    }
  }
  if (!numbers_ok || options.program.empty() || options.questions < 1 ||
      options.line_chars < 1) {
    (void)fprintf(stderr,
                  "usage: %s [--questions N] [--wrong-every K] "
                  "[--line-chars C] [--rt-program] [--pipe] PROGRAM "
                  "[ARGUMENT...]\n",
                  argv[0]);
    return 1;
  }
  options.program = ilo_bench::ExecutablePath(options.program);
  if (options.program.empty()) return 1;
  const ilo::testing::ScratchDir scratch;
  const std::string dir = scratch.path().string();
  if (!ilo::testing::WriteBytes(
          scratch / "kpoz.txt",
          MessageText("Znakomicie, tak trzymaj! ", options.line_chars) +
              "\r\n") ||
      !ilo::testing::WriteBytes(
          scratch / "kneg.txt",
          MessageText("Niestety, to nie to. ", options.line_chars) + "\r\n")) {
    (void)fprintf(stderr, "cannot write the message files in %s\n",
                  dir.c_str());
    return 1;
  }
  // A program that ends early must not end the driver through its pipe.
  (void)signal(SIGPIPE, SIG_IGN);
  sched_param realtime{};
  realtime.sched_priority = 10;
  const bool rt = sched_setscheduler(0, SCHED_FIFO, &realtime) == 0;
  printf(
      "%s: %d questions, every %d-th answer wrong, on a %s\n"
      "driver priority: %s; program priority: %s\n",
      options.program.c_str(), options.questions, options.wrong_every,
      options.pipe ? "pair of pipes" : "pseudo-terminal",
      rt ? "real-time (SCHED_FIFO 10)" : "ordinary (real-time refused)",
      rt && options.rt_program ? "real-time" : "ordinary");
  (void)fflush(stdout);
  const Session session = Play(options, dir);
  if (!session.ok) {
    (void)fprintf(stderr, "the session did not end normally (exit status %d)\n",
                  session.exit_status);
    return 1;
  }
  return Analyse(options, session);
}
