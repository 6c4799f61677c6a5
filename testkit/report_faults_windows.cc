#include "testkit/report_faults_windows.h"

#include <array>

#include "platform/report_calls_windows.h"

namespace ilo::testing {
namespace {

constexpr std::array<const char*, 4> kNames = {"write", "flush", "move",
                                               "remove"};

// The state of the one ReportFaults alive: the calls are plain function
// pointers, so what they consult is global.
struct Faults {
  std::array<int, 4> made{};     // calls of each kind so far
  std::array<int, 4> failing{};  // which call of each kind fails, 0: none
  std::array<DWORD, 4> error{};
  std::vector<std::string> log;
  ReportCalls system{};
};
Faults* g_faults = nullptr;

// Counts the call; true if it is to fail (the last error is then set).
bool Fails(ReportFaults::Call call) {
  const int n = ++g_faults->made[call];
  const bool fails = n == g_faults->failing[call];
  g_faults->log.push_back(std::string(kNames[call]) + (fails ? "!" : ""));
  if (fails) ::SetLastError(g_faults->error[call]);
  return fails;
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

void ReportFaults::Fail(Call call, int nth, unsigned long error) {
  g_faults->failing[call] = nth;
  g_faults->error[call] = error;
}

std::vector<std::string> ReportFaults::Log() { return g_faults->log; }

}  // namespace ilo::testing
