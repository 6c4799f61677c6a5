// Faults of the report's file operations (platform/replace_by_temporary.h)
// on the real platform of any system, in the manner of a fault-injecting
// file layer: a ReportFaults wraps the system calls it is given, and a
// platform made over its Calls() makes every report operation through it.
// Each call is logged with its arguments and outcome; the Nth call of a
// kind can be made to fail with a chosen error, and the name of the Nth
// create can be taken by another file just before it. Each file created is
// recorded with the permission bits it was asked for (0600 for one that
// replaces a report, 0666 for a new report) and those it got. Each write
// takes at most 16 KiB, as a write may stop short, so that a long report
// takes several writes on every system. A ReportFaults keeps all of this in
// itself, and must outlive the platforms made over it.

#ifndef ILOCZYNEK_TESTKIT_REPORT_FAULTS_H_
#define ILOCZYNEK_TESTKIT_REPORT_FAULTS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system_calls.h"

namespace ilo::testing {

class ReportFaults {
 public:
  enum Call { kCreate, kWrite, kFlush, kClose, kRename, kRemove };

  // The most a write takes.
  static constexpr std::size_t kLargestWrite = 16 * 1024;

  explicit ReportFaults(SystemCalls system = RealSystemCalls());
  ReportFaults(const ReportFaults&) = delete;
  ReportFaults& operator=(const ReportFaults&) = delete;

  // The system's calls with the report's operations made through this.
  SystemCalls Calls();

  // The `nth` call of that kind (1 for the first, 0 for every one) fails
  // with `error` (the system's code), doing nothing; a close still closes
  // the file, as a close that fails does.
  void Fail(Call call, int nth, std::uint32_t error);

  // Just before the `nth` create (0: every one), an empty file takes the
  // name it is given, as another program might.
  void TakeName(int nth);

  // A call made, with its arguments.
  struct Record {
    Call call;
    std::string name;        // create, rename (from), remove
    std::string to;          // rename
    std::uint32_t mode = 0;  // create: the permission bits asked for
    std::size_t size = 0;    // write: the bytes offered
    std::uint32_t error = 0;
  };
  const std::vector<Record>& Records() const { return records_; }

  // The calls made so far, in order, by name ("create", "write", "flush",
  // "close", "rename", "remove", with "!" after one that failed).
  std::vector<std::string> Log() const;

  // A file that a create made.
  struct Created {
    std::string name;
    std::uint32_t mode = 0;  // asked for
    // Got (POSIX: less the umask; elsewhere as asked).
    std::uint32_t made_mode = 0;
  };
  const std::vector<Created>& Creates() const { return created_; }

 private:
  using Error = ReportFileOps::Error;
  using File = ReportFileOps::File;

  // Counts a call of its kind; gives the error it is to fail with, 0 if it
  // is to be made.
  Error Injected(Call call);
  // Logs a call with its outcome, and gives that back.
  Error Logged(Record record);

  Error Create(const std::string& name, std::uint32_t mode, File* file,
               bool* taken);
  Error Write(File file, std::string_view bytes, std::size_t* written);
  Error Flush(File file);
  Error Close(File file);
  Error Rename(const std::string& from, const std::string& to);
  Error Remove(const std::string& name);

  SystemCalls system_;
  std::array<int, 6> counted_{};                  // calls of each kind
  std::map<std::pair<int, int>, Error> failing_;  // (kind, nth) -> error
  std::set<int> taken_;  // the creates whose name is taken first
  std::vector<Record> records_;
  std::vector<Created> created_;
};

}  // namespace ilo::testing

#endif  // ILOCZYNEK_TESTKIT_REPORT_FAULTS_H_
