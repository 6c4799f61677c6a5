// Faults of the calls that write the report, on the real Windows platform:
// while a ReportFaults lives, every write, flush, move and removal that
// ReplaceFile makes is logged, and the Nth call of a kind can be made to
// fail with a chosen error code. The system's calls come back when it goes.

#ifndef ILOCZYNEK_TESTKIT_REPORT_FAULTS_WINDOWS_H_
#define ILOCZYNEK_TESTKIT_REPORT_FAULTS_WINDOWS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace ilo::testing {

class ReportFaults {
 public:
  enum Call { kWrite, kFlush, kMove, kRemove };

  ReportFaults();
  ~ReportFaults();
  ReportFaults(const ReportFaults&) = delete;
  ReportFaults& operator=(const ReportFaults&) = delete;

  // The `nth` call of that kind (1 for the first) fails with `error` (a
  // Win32 error code), doing nothing.
  static void Fail(Call call, int nth, std::uint32_t error);

  // The calls made so far, in order: "write", "flush", "move", "remove",
  // with "!" after one that was made to fail.
  static std::vector<std::string> Log();
};

}  // namespace ilo::testing

#endif  // ILOCZYNEK_TESTKIT_REPORT_FAULTS_WINDOWS_H_
