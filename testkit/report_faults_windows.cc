#include "testkit/report_faults_windows.h"

#include "platform/report_calls_windows.h"
#include "testkit/call_faults.h"

namespace ilo::testing {
namespace {

// The state of the one ReportFaults alive: the calls are plain function
// pointers, so what they consult is global.
struct Faults {
  CallFaults calls{{"write", "flush", "move", "remove"}};
  ReportCalls system{};
};
Faults* g_faults = nullptr;

// Counts the call; true if it is to fail (the last error is then set).
bool Fails(ReportFaults::Call call) {
  const std::uint32_t error = g_faults->calls.Count(call);
  if (error != 0) ::SetLastError(error);
  return error != 0;
}

BOOL WINAPI Write(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written,
                  LPOVERLAPPED overlapped) {
  if (Fails(ReportFaults::kWrite)) {
    *written = 0;
    return FALSE;
  }
  return g_faults->system.write(file, bytes, size, written, overlapped);
}
BOOL WINAPI Flush(HANDLE file) {
  return Fails(ReportFaults::kFlush) ? FALSE : g_faults->system.flush(file);
}
BOOL WINAPI Move(LPCSTR from, LPCSTR to, DWORD flags) {
  return Fails(ReportFaults::kMove) ? FALSE
                                    : g_faults->system.move(from, to, flags);
}
BOOL WINAPI Remove(LPCSTR name) {
  return Fails(ReportFaults::kRemove) ? FALSE : g_faults->system.remove(name);
}

}  // namespace

ReportFaults::ReportFaults() {
  g_faults = new Faults;
  g_faults->system = ReportFileCalls();
  ReportFileCalls() = ReportCalls{Write, Flush, Move, Remove};
}

ReportFaults::~ReportFaults() {
  ReportFileCalls() = g_faults->system;
  delete g_faults;
  g_faults = nullptr;
}

void ReportFaults::Fail(Call call, int nth, std::uint32_t error) {
  g_faults->calls.Fail(call, nth, error);
}

std::vector<std::string> ReportFaults::Log() { return g_faults->calls.log(); }

}  // namespace ilo::testing
