// The faults of the report's file operations as one table of tests
// (report_fault_test.cc), run against the real platform of each system.
// Each system's test file says how its errors are coded and worded and
// instantiates the suite with that:
//
//   INSTANTIATE_TEST_SUITE_P(
//       Posix, ReportFaultTest,
//       ::testing::ValuesIn(ReportFaultCases(PosixReportSystem())),
//       ReportFaultName);

#ifndef ILOCZYNEK_TESTKIT_REPORT_FAULT_TEST_H_
#define ILOCZYNEK_TESTKIT_REPORT_FAULT_TEST_H_

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "platform/system_calls.h"
#include "testkit/platform_test_fixture.h"
#include "testkit/report_faults.h"

namespace ilo::testing {

// The errors the table makes the operations fail with, by meaning.
enum class FileError {
  kNone,         // no error (a reason: the report was written)
  kDiskFull,     // no space left
  kIoError,      // the device failed
  kCrossDevice,  // a rename to another device
  kBusy,         // the file is in use
  kDenied,       // no permission
  kExists,       // the name is taken (a create's fault: another file takes
                 // the name just before it)
};

// A system as the table sees it.
struct ReportSystem {
  std::string name;
  // Each error's code on the system, and its words as the platform gives
  // them in a reason.
  std::map<FileError, std::pair<std::uint32_t, std::string>> errors;
  // Where the rename form is refused for lack of permission, the report is
  // written in place (POSIX); otherwise that fails as any other step.
  bool writes_in_place = false;
};

struct ReportFaultRow;  // a row of the table

struct ReportFaultCase {
  std::shared_ptr<const ReportSystem> system;
  const ReportFaultRow* row;
};

// The rows of the table that apply to `system`.
std::vector<ReportFaultCase> ReportFaultCases(const ReportSystem& system);

// For the tests' names and messages: the row's name.
std::string ReportFaultName(
    const ::testing::TestParamInfo<ReportFaultCase>& info);
void PrintTo(const ReportFaultCase& fault, std::ostream* out);

// The system platform made over faults_, which the test arranges.
class ReportFaultTest : public ScratchDirTest,
                        public ::testing::WithParamInterface<ReportFaultCase> {
 protected:
  void SetUp() override { platform_ = MakeSystemPlatform(faults_.Calls()); }
  // The platform goes before the faults it calls through.
  void TearDown() override { platform_.reset(); }

  ReportFaults faults_;
};

}  // namespace ilo::testing

#endif  // ILOCZYNEK_TESTKIT_REPORT_FAULT_TEST_H_
