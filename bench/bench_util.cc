#include "bench/bench_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>

namespace ilo_bench {

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 +
         static_cast<double>(now.tv_nsec) / 1e6;
}

namespace {

double TimevalMs(const timeval& tv) {
  return static_cast<double>(tv.tv_sec) * 1e3 +
         static_cast<double>(tv.tv_usec) / 1e3;
}

}  // namespace

Run RunProgram(const std::vector<std::string>& argv,
               const std::string& stdin_path, bool capture,
               const std::string& cwd) {
  Run run;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) {
    args.push_back(const_cast<char*>(a.c_str()));
  }
  args.push_back(nullptr);

  std::array<int, 2> pipe_fds = {-1, -1};
  if (capture && pipe2(pipe_fds.data(), O_CLOEXEC) != 0) return run;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY,
                                   0);
  if (capture) {
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

  const double start = NowMs();
  pid_t pid = -1;
  int err = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (capture) close(pipe_fds[1]);
  if (err != 0) {
    (void)fprintf(stderr, "cannot start %s: %s\n", args[0], strerror(err));
    if (capture) close(pipe_fds[0]);
    return run;
  }
  if (capture) {
    std::array<char, 4096> buffer{};
    for (;;) {
      ssize_t n = read(pipe_fds[0], buffer.data(), buffer.size());
      if (n > 0) {
        run.out.append(buffer.data(), static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    close(pipe_fds[0]);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return run;
  }
  run.wall_ms = NowMs() - start;
  run.ok = true;
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.user_ms = TimevalMs(usage.ru_utime);
  run.system_ms = TimevalMs(usage.ru_stime);
  run.max_rss_kb = usage.ru_maxrss;
  return run;
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  auto rank =
      static_cast<size_t>(std::ceil(q * static_cast<double>(values.size())));
  if (rank < 1) rank = 1;
  return values[std::min(rank, values.size()) - 1];
}

std::string ExecutablePath(const std::string& path) {
  std::array<char, PATH_MAX> resolved{};
  if (realpath(path.c_str(), resolved.data()) == nullptr ||
      access(resolved.data(), X_OK) != 0) {
    (void)fprintf(stderr, "not an executable: %s\n", path.c_str());
    return "";
  }
  return resolved.data();
}

std::string MakeTempDir(const std::string& base, const std::string& prefix) {
  std::string pattern = base + "/" + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) return "";
  return name.data();
}

void RemoveTree(const std::string& dir) {
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::string path = dir;
      path += '/';
      path += name;
      unlink(path.c_str());
    }
    closedir(d);
  }
  rmdir(dir.c_str());
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

bool TakeInt(std::string_view* text, std::int64_t* value) {
  std::string_view rest = *text;
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
    rest.remove_prefix(1);
  }
  std::int64_t parsed = 0;
  const char* const end = rest.data() + rest.size();
  const auto [next, error] = std::from_chars(rest.data(), end, parsed);
  if (error != std::errc()) return false;
  *value = parsed;
  text->remove_prefix(static_cast<size_t>(next - text->data()));
  return true;
}

bool ParseInt(const std::string& text, int* value) {
  std::string_view rest = text;
  std::int64_t parsed = 0;
  if (!TakeInt(&rest, &parsed) || !rest.empty() || parsed < INT_MIN ||
      parsed > INT_MAX) {
    return false;
  }
  *value = static_cast<int>(parsed);
  return true;
}

namespace {

// Drops prefix from the front of *text; false when text does not start
// with it.
bool Skip(std::string_view* text, std::string_view prefix) {
  if (text->substr(0, prefix.size()) != prefix) return false;
  text->remove_prefix(prefix.size());
  return true;
}

bool TakeSmallInt(std::string_view* text, int* value) {
  std::int64_t parsed = 0;
  if (!TakeInt(text, &parsed) || parsed < INT_MIN || parsed > INT_MAX) {
    return false;
  }
  *value = static_cast<int>(parsed);
  return true;
}

}  // namespace

bool ParsePrompt(std::string_view text, int* question, int* left, int* right) {
  return TakeSmallInt(&text, question) && Skip(&text, ") ") &&
         TakeSmallInt(&text, left) && Skip(&text, " x ") &&
         TakeSmallInt(&text, right) && Skip(&text, " = ");
}

bool Report(const std::string& name, double value, const std::string& unit,
            const std::string& target, bool met) {
  printf("%-44s %12.3f %-6s", name.c_str(), value, unit.c_str());
  if (!target.empty()) {
    printf("  target %-22s %s", target.c_str(), met ? "met" : "MISSED");
  }
  printf("\n");
  (void)fflush(stdout);
  return met;
}

}  // namespace ilo_bench
