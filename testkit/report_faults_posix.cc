#include "testkit/report_faults_posix.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include <array>

#include "platform/report_calls_posix.h"

namespace ilo::testing {
namespace {

constexpr std::array<const char*, 4> kNames = {"write", "fsync", "rename",
                                               "unlink"};

// The state of the one ReportFaults alive: the calls are plain function
// pointers, so what they consult is global.
struct Faults {
  std::array<int, 4> made{};     // calls of each kind so far
  std::array<int, 4> failing{};  // which call of each kind fails, 0: none
  std::array<int, 4> err{};
  std::vector<std::string> log;
  ReportCalls system{};
};
Faults* g_faults = nullptr;

// Counts the call; true if it is to fail (errno is then set).
bool Fails(ReportFaults::Call call) {
  const int n = ++g_faults->made[call];
  const bool fails = n == g_faults->failing[call];
  g_faults->log.push_back(std::string(kNames[call]) + (fails ? "!" : ""));
  if (fails) errno = g_faults->err[call];
  return fails;
}

ssize_t Write(int fd, const void* bytes, std::size_t size) {
  if (Fails(ReportFaults::kWrite)) return -1;
  return g_faults->system.write(fd, bytes, size);
}
int Fsync(int fd) {
  return Fails(ReportFaults::kFsync) ? -1 : g_faults->system.fsync(fd);
}
int Rename(const char* from, const char* to) {
  return Fails(ReportFaults::kRename) ? -1 : g_faults->system.rename(from, to);
}
int Unlink(const char* name) {
  return Fails(ReportFaults::kUnlink) ? -1 : g_faults->system.unlink(name);
}

}  // namespace

ReportFaults::ReportFaults() {
  g_faults = new Faults;
  g_faults->system = ReportFileCalls();
  ReportFileCalls() = ReportCalls{Write, Fsync, Rename, Unlink};
}

ReportFaults::~ReportFaults() {
  ReportFileCalls() = g_faults->system;
  delete g_faults;
  g_faults = nullptr;
}

void ReportFaults::Fail(Call call, int nth, int err) {
  g_faults->failing[call] = nth;
  g_faults->err[call] = err;
}

std::vector<std::string> ReportFaults::Log() { return g_faults->log; }

}  // namespace ilo::testing
