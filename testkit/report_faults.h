// Faults of the report's file operations (platform/replace_by_temporary.h)
// on the real platform of any system, in the manner of a fault-injecting
// file layer: while a ReportFaults lives, every operation that ReplaceFile
// makes goes through it and is logged by its name ("create", "write",
// "flush", "close", "rename", "remove", with "!" after one that failed),
// the Nth call of a kind can be made to fail with a chosen error, and the
// name of the Nth create can be taken by another file just before it.
// Each file created is recorded with the permission bits it was asked for
// (0600 for one that replaces a report, 0666 for a new report) and those
// it got. Each
// write takes at most 16 KiB, as a write may stop short, so that a long
// report takes several writes on every system. The system's operations
// come back when it goes.

#ifndef ILOCZYNEK_TESTKIT_REPORT_FAULTS_H_
#define ILOCZYNEK_TESTKIT_REPORT_FAULTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ilo::testing {

class ReportFaults {
 public:
  enum Call { kCreate, kWrite, kFlush, kClose, kRename, kRemove };

  // The most a write takes.
  static constexpr std::size_t kLargestWrite = 16 * 1024;

  ReportFaults();
  ~ReportFaults();
  ReportFaults(const ReportFaults&) = delete;
  ReportFaults& operator=(const ReportFaults&) = delete;

  // The `nth` call of that kind (1 for the first, 0 for every one) fails
  // with `error` (the system's code), doing nothing; a close still closes
  // the file, as a close that fails does.
  static void Fail(Call call, int nth, std::uint32_t error);

  // Just before the `nth` create (0: every one), an empty file takes the
  // name it is given, as another program might.
  static void TakeName(int nth);

  // The calls made so far, in order.
  static std::vector<std::string> Log();

  // A file that a create made.
  struct Created {
    std::string name;
    std::uint32_t mode = 0;  // asked for
    // Got (POSIX: less the umask; elsewhere as asked).
    std::uint32_t made_mode = 0;
  };
  static std::vector<Created> Creates();
};

}  // namespace ilo::testing

#endif  // ILOCZYNEK_TESTKIT_REPORT_FAULTS_H_
