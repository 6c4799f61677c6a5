#include "testkit/report_faults.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <array>
#include <map>
#include <set>
#include <utility>

#include "platform/replace_by_temporary.h"

namespace ilo::testing {
namespace {

using Error = ReportFileOps::Error;
using File = ReportFileOps::File;

constexpr std::array<const char*, 6> kNames = {"create", "write",  "flush",
                                               "close",  "rename", "remove"};

// The state of the one ReportFaults alive: the operations are plain
// function pointers, so what they consult is global.
struct Faults {
  ReportFileOps system{};
  std::array<int, kNames.size()> made{};         // calls of each kind
  std::map<std::pair<int, int>, Error> failing;  // (kind, nth) -> error
  std::set<int> taken;  // the creates whose name is taken first
  std::vector<std::string> log;
  std::vector<ReportFaults::Created> created;
};
Faults* g_faults = nullptr;

// Counts a call of kind `call`; gives the error it is to fail with, 0 if
// it is to be made.
Error Injected(ReportFaults::Call call) {
  const int nth = ++g_faults->made.at(call);
  for (const int which : {nth, 0}) {
    const auto it = g_faults->failing.find({call, which});
    if (it != g_faults->failing.end()) return it->second;
  }
  return 0;
}

// Logs a call with its outcome, and gives that back.
Error Logged(ReportFaults::Call call, Error error) {
  g_faults->log.push_back(std::string(kNames.at(call)) +
                          (error != 0 ? "!" : ""));
  return error;
}

// A call that fails as injected, or is made by the system's operation.
template <typename Make>
Error Made(ReportFaults::Call call, const Make& make) {
  const Error injected = Injected(call);
  return Logged(call, injected != 0 ? injected : make());
}

// The permission bits the file `file` got.
std::uint32_t MadeMode(File file, std::uint32_t asked) {
#if defined(_WIN32)
  (void)file;
  return asked;
#else
  (void)asked;
  struct stat info {};
  if (::fstat(static_cast<int>(file), &info) != 0) return 0;
  return info.st_mode & 07777;
#endif
}

Error Create(const std::string& name, std::uint32_t mode, File* file,
             bool* taken) {
  const ReportFileOps& system = g_faults->system;
  const std::set<int>& takes = g_faults->taken;
  if (takes.count(g_faults->made[ReportFaults::kCreate] + 1) != 0 ||
      takes.count(0) != 0) {
    File other{};
    bool ignored = false;
    if (system.create(name, 0666, &other, &ignored) == 0) {
      (void)system.close(other);
    }
  }
  const Error error = Made(ReportFaults::kCreate, [&] {
    return system.create(name, mode, file, taken);
  });
  if (error == 0) {
    g_faults->created.push_back({name, mode, MadeMode(*file, mode)});
  }
  return error;
}

Error Write(File file, std::string_view bytes, std::size_t* written) {
  return Made(ReportFaults::kWrite, [&] {
    return g_faults->system.write(
        file, bytes.substr(0, ReportFaults::kLargestWrite), written);
  });
}

Error Flush(File file) {
  return Made(ReportFaults::kFlush,
              [file] { return g_faults->system.flush(file); });
}

// Closed whether or not it is to fail.
Error Close(File file) {
  const Error injected = Injected(ReportFaults::kClose);
  const Error closed = g_faults->system.close(file);
  return Logged(ReportFaults::kClose, injected != 0 ? injected : closed);
}

Error Rename(const std::string& from, const std::string& to) {
  return Made(ReportFaults::kRename,
              [&] { return g_faults->system.rename(from, to); });
}

Error Remove(const std::string& name) {
  return Made(ReportFaults::kRemove,
              [&] { return g_faults->system.remove(name); });
}

std::string Text(Error error) { return g_faults->system.error_text(error); }

}  // namespace

ReportFaults::ReportFaults() {
  g_faults = new Faults;
  g_faults->system = ReportFileCalls();
  ReportFileCalls() =
      ReportFileOps{Create, Write, Flush, Close, Rename, Remove, Text};
}

ReportFaults::~ReportFaults() {
  ReportFileCalls() = g_faults->system;
  delete g_faults;
  g_faults = nullptr;
}

void ReportFaults::Fail(Call call, int nth, std::uint32_t error) {
  g_faults->failing[{call, nth}] = error;
}

void ReportFaults::TakeName(int nth) { g_faults->taken.insert(nth); }

std::vector<std::string> ReportFaults::Log() { return g_faults->log; }

std::vector<ReportFaults::Created> ReportFaults::Creates() {
  return g_faults->created;
}

}  // namespace ilo::testing
