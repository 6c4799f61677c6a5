#include "testkit/report_faults_posix.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include "platform/report_calls_posix.h"
#include "testkit/call_faults.h"

namespace ilo::testing {
namespace {

// The state of the one ReportFaults alive: the calls are plain function
// pointers, so what they consult is global.
struct Faults {
  CallFaults calls{{"write", "fsync", "rename", "unlink"}};
  ReportCalls system{};
};
Faults* g_faults = nullptr;

// Counts the call; true if it is to fail (errno is then set).
bool Fails(ReportFaults::Call call) {
  const std::uint32_t error = g_faults->calls.Count(call);
  if (error != 0) errno = static_cast<int>(error);
  return error != 0;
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
  g_faults->calls.Fail(call, nth, static_cast<std::uint32_t>(err));
}

std::vector<std::string> ReportFaults::Log() { return g_faults->calls.log(); }

}  // namespace ilo::testing
