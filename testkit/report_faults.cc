/*
 * Puts itself between a platform and the real report operations. Calls() hands out a copy of the
 * wrapped system calls whose report operations lead back into this object. The file operations
 * first ask Injected() whether to fail, go on to the real system if not, and end in Logged(),
 * which stores the outcome and returns it. Arrange Fail() and TakeName() before the calls they aim
 * at, since the counts only go up.
 */
#include "testkit/report_faults.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace ilo::testing {
namespace {

// Log() indexes this by Call, so the order must match that enum.
constexpr std::array<const char*, 6> kNames = {"create", "write",  "flush",
                                               "close",  "rename", "remove"};

// The permission bits the file `file` got.
std::uint32_t MadeMode(ReportFileOps::File file, std::uint32_t asked) {
#if defined(_WIN32)
  (void)file;
  return asked;
#else
  (void)asked;
  struct stat info {};
  if (::fstat(static_cast<int>(file), &info) != 0) return 0;
  // Drops the file type bits: 0100600 becomes 0600.
  return info.st_mode & 07777;
#endif
}

}  // namespace

ReportFaults::ReportFaults(SystemCalls system) : system_(std::move(system)) {}

SystemCalls ReportFaults::Calls() {
  SystemCalls calls = system_;
  calls.report = ReportFileOps{
      [this](const std::string& name, std::uint32_t mode, File* file,
             bool* taken) { return Create(name, mode, file, taken); },
      [this](File file, std::string_view bytes, std::size_t* written) {
        return Write(file, bytes, written);
      },
      [this](File file) { return Flush(file); },
      [this](File file) { return Close(file); },
      [this](const std::string& from, const std::string& to) {
        return Rename(from, to);
      },
      [this](const std::string& name) { return Remove(name); },
      [this](Error error) { return system_.report.error_text(error); }};
  return calls;
}

void ReportFaults::Fail(Call call, int nth, std::uint32_t error) {
  // A second fault for the same kind and number replaces the first.
  failing_[{call, nth}] = error;
}

void ReportFaults::TakeName(int nth) { taken_.insert(nth); }

std::vector<std::string> ReportFaults::Log() const {
  std::vector<std::string> log;
  log.reserve(records_.size());
  for (const Record& record : records_) {
    log.push_back(std::string(kNames.at(record.call)) +
                  (record.error != 0 ? "!" : ""));
  }
  return log;
}

// The call's own number is looked up before 0, so a specific fault beats the one for every call:
// with error 5 at 0 and 28 at 2, the second call gets 28 and the others 5. Calls made to fail are
// counted too.
ReportFaults::Error ReportFaults::Injected(Call call) {
  const int nth = ++counted_.at(call);
  for (const int which : {nth, 0}) {
    const auto it = failing_.find({call, which});
    if (it != failing_.end()) return it->second;
  }
  return 0;
}

ReportFaults::Error ReportFaults::Logged(Record record) {
  records_.push_back(std::move(record));
  return records_.back().error;
}

ReportFaults::Error ReportFaults::Create(const std::string& name,
                                         std::uint32_t mode, File* file,
                                         bool* taken) {
  const ReportFileOps& system = system_.report;
  // Injected() has not counted this create yet, hence the + 1. The other file is made directly
  // through the system, so it is neither counted nor logged.
  if (taken_.count(counted_[kCreate] + 1) != 0 || taken_.count(0) != 0) {
    File other{};
    bool ignored = false;
    if (system.create(name, 0666, &other, &ignored) == 0) {
      (void)system.close(other);
    }
  }
  Error error = Injected(kCreate);
  if (error == 0) error = system.create(name, mode, file, taken);
  if (error == 0) created_.push_back({name, mode, MadeMode(*file, mode)});
  return Logged({kCreate, name, "", mode, 0, error});
}

ReportFaults::Error ReportFaults::Write(File file, std::string_view bytes,
                                        std::size_t* written) {
  Error error = Injected(kWrite);
  if (error == 0) {
    // Offered 40000 bytes, the system gets 16384; the record below still says 40000.
    error = system_.report.write(file, bytes.substr(0, kLargestWrite), written);
  }
  return Logged({kWrite, "", "", 0, bytes.size(), error});
}

ReportFaults::Error ReportFaults::Flush(File file) {
  Error error = Injected(kFlush);
  if (error == 0) error = system_.report.flush(file);
  return Logged({kFlush, "", "", 0, 0, error});
}

// Closed whether or not it is to fail.
ReportFaults::Error ReportFaults::Close(File file) {
  const Error injected = Injected(kClose);
  const Error closed = system_.report.close(file);
  // An injected error hides the real result of the close.
  return Logged({kClose, "", "", 0, 0, injected != 0 ? injected : closed});
}

ReportFaults::Error ReportFaults::Rename(const std::string& from,
                                         const std::string& to) {
  Error error = Injected(kRename);
  if (error == 0) error = system_.report.rename(from, to);
  return Logged({kRename, from, to, 0, 0, error});
}

ReportFaults::Error ReportFaults::Remove(const std::string& name) {
  Error error = Injected(kRemove);
  if (error == 0) error = system_.report.remove(name);
  return Logged({kRemove, name, "", 0, 0, error});
}

}  // namespace ilo::testing
