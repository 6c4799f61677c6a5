// Faults of the calls that write the report, on the real POSIX platform:
// while a ReportFaults lives, every write, fsync, rename and unlink that
// ReplaceFile makes is logged, and the Nth call of a kind can be made to
// fail with a chosen errno. The system's calls come back when it goes.

#ifndef ILOCZYNEK_TESTKIT_REPORT_FAULTS_POSIX_H_
#define ILOCZYNEK_TESTKIT_REPORT_FAULTS_POSIX_H_

#include <string>
#include <vector>

namespace ilo::testing {

class ReportFaults {
 public:
  enum Call { kWrite, kFsync, kRename, kUnlink };

  ReportFaults();
  ~ReportFaults();
  ReportFaults(const ReportFaults&) = delete;
  ReportFaults& operator=(const ReportFaults&) = delete;

  // The `nth` call of that kind (1 for the first) fails with `err`,
  // doing nothing.
  static void Fail(Call call, int nth, int err);

  // The calls made so far, in order: "write", "fsync", "rename",
  // "unlink", with "!" after one that was made to fail.
  static std::vector<std::string> Log();
};

}  // namespace ilo::testing

#endif  // ILOCZYNEK_TESTKIT_REPORT_FAULTS_POSIX_H_
