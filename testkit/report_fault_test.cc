// The faults of the report's file operations: the table, and the test that
// runs each row on a system (report_fault_test.h).

#include "testkit/report_fault_test.h"

#include <regex>
#include <set>

#include "testkit/report_faults.h"
#include "testkit/scratch_dir.h"

namespace ilo::testing {

// Which systems a row applies to.
enum class Where { kEvery, kWritesInPlace, kNoInPlace };

struct ReportFaultRow {
  struct Failure {
    ReportFaults::Call call;
    int nth;  // 1 for the first call of its kind, 0 for every one
    FileError error;
  };
  const char* name;
  Where where;
  std::string contents;  // what ReplaceFile is asked to write
  std::vector<Failure> failures;
  FileError reason;     // the error the reason gives, kNone for success
  std::string after;    // the report's contents afterwards
  std::string calls;    // the operations made, in order (ReportFaults::Log)
  int others_left = 0;  // temporary names left beside the report
};

namespace {

const std::string kOld = "an older and longer report\r\n";
const std::string kNew = "new\r\n";
// More than one write's worth: written in three pieces.
const std::string kLong(40000, 'x');

using C = ReportFaults::Call;
using E = FileError;

// `call` `times` times over, as the calls of a row.
std::string Repeated(const std::string& call, int times) {
  std::string calls = call;
  for (int i = 1; i < times; ++i) calls += " " + call;
  return calls;
}

// The log as the calls of a row.
std::string Calls(const std::vector<std::string>& log) {
  std::string calls;
  for (const std::string& call : log) {
    calls += (calls.empty() ? "" : " ") + call;
  }
  return calls;
}

// The temporary file is created under a name nobody has taken, written,
// flushed, closed and renamed over the report; a failure on the way
// removes it and leaves the old report as it was, and the reason names the
// step that failed. Where the system writes in place, a step refused for
// lack of permission writes the report in place instead, where a late
// failure leaves the new contents unflushed.
const ReportFaultRow kRows[] = {
    {"Nothing",
     Where::kEvery,
     kNew,
     {},
     E::kNone,
     kNew,
     "create write flush close rename"},
    {"ATakenName",
     Where::kEvery,
     kNew,
     {{C::kCreate, 1, E::kExists}},
     E::kNone,
     kNew,
     "create! create write flush close rename",
     1},
    {"EveryNameTaken",
     Where::kEvery,
     kNew,
     {{C::kCreate, 0, E::kExists}},
     E::kExists,
     kOld,
     Repeated("create!", 100),
     100},
    {"NoRoomForTheTemporaryFile",
     Where::kEvery,
     kNew,
     {{C::kCreate, 1, E::kDiskFull}},
     E::kDiskFull,
     kOld,
     "create!"},
    {"ACreateRefused",
     Where::kNoInPlace,
     kNew,
     {{C::kCreate, 1, E::kDenied}},
     E::kDenied,
     kOld,
     "create!"},
    {"ACreateRefusedWritesInPlace",
     Where::kWritesInPlace,
     kNew,
     {{C::kCreate, 1, E::kDenied}},
     E::kNone,
     kNew,
     "create! write flush close"},
    {"AFullDisk",
     Where::kEvery,
     kNew,
     {{C::kWrite, 1, E::kDiskFull}},
     E::kDiskFull,
     kOld,
     "create write! close remove"},
    {"AFullDiskMidway",
     Where::kEvery,
     kLong,
     {{C::kWrite, 2, E::kDiskFull}},
     E::kDiskFull,
     kOld,
     "create write write! close remove"},
    {"AFailedFlush",
     Where::kEvery,
     kNew,
     {{C::kFlush, 1, E::kIoError}},
     E::kIoError,
     kOld,
     "create write flush! close remove"},
    {"AFailedClose",
     Where::kEvery,
     kNew,
     {{C::kClose, 1, E::kIoError}},
     E::kIoError,
     kOld,
     "create write flush close! remove"},
    {"AFailedRename",
     Where::kEvery,
     kNew,
     {{C::kRename, 1, E::kCrossDevice}},
     E::kCrossDevice,
     kOld,
     "create write flush close rename! remove"},
    {"AFailedRenameAndRemoval",
     Where::kEvery,
     kNew,
     {{C::kRename, 1, E::kIoError}, {C::kRemove, 1, E::kBusy}},
     E::kIoError,
     kOld,
     "create write flush close rename! remove!",
     1},
    {"ARenameRefused",
     Where::kNoInPlace,
     kLong,
     {{C::kRename, 1, E::kDenied}},
     E::kDenied,
     kOld,
     "create write write write flush close rename! remove"},
    {"ARenameRefusedWritesInPlace",
     Where::kWritesInPlace,
     kNew,
     {{C::kRename, 1, E::kDenied}},
     E::kNone,
     kNew,
     "create write flush close rename! remove write flush close"},
    {"AFailedFlushInPlace",
     Where::kWritesInPlace,
     kNew,
     {{C::kRename, 1, E::kDenied}, {C::kFlush, 2, E::kIoError}},
     E::kIoError,
     kNew,
     "create write flush close rename! remove write flush! close"},
};

}  // namespace

std::vector<ReportFaultCase> ReportFaultCases(const ReportSystem& system) {
  const auto shared = std::make_shared<const ReportSystem>(system);
  const Where skipped =
      system.writes_in_place ? Where::kNoInPlace : Where::kWritesInPlace;
  std::vector<ReportFaultCase> cases;
  for (const ReportFaultRow& row : kRows) {
    if (row.where != skipped) cases.push_back({shared, &row});
  }
  return cases;
}

std::string ReportFaultName(
    const ::testing::TestParamInfo<ReportFaultCase>& info) {
  return info.param.row->name;
}

void PrintTo(const ReportFaultCase& fault, std::ostream* out) {
  *out << fault.row->name;
}

TEST_P(ReportFaultTest, KeepsTheOldReportOrWritesTheNewOneWhole) {
  const ReportSystem& system = *GetParam().system;
  const ReportFaultRow& row = *GetParam().row;
  ASSERT_TRUE(WriteBytes("raport.txt", kOld));
  for (const ReportFaultRow::Failure& f : row.failures) {
    if (f.call == C::kCreate && f.error == E::kExists) {
      faults_.TakeName(f.nth);
    } else {
      faults_.Fail(f.call, f.nth, system.errors.at(f.error).first);
    }
  }
  std::string error;
  EXPECT_EQ(row.reason == E::kNone,
            platform_->ReplaceFile("raport.txt", row.contents, &error));
  EXPECT_EQ(row.reason == E::kNone ? "" : system.errors.at(row.reason).second,
            error);
  EXPECT_EQ(row.calls, Calls(faults_.Log()));
  EXPECT_TRUE(row.after == ReadBytes("raport.txt"));  // not printed: 40 kB
  // A temporary file whose removal failed stays, as does a file that took
  // a temporary name; nothing else does.
  std::set<std::string> names = Names(".");
  EXPECT_EQ(1u, names.erase("raport.txt"));
  EXPECT_EQ(static_cast<std::size_t>(row.others_left), names.size());
  const std::regex temporary(R"(\.raport\.txt\.[0-9a-z]{8}\.tmp)");
  for (const std::string& name : names) {
    EXPECT_TRUE(std::regex_match(name, temporary)) << name;
  }
}

}  // namespace ilo::testing
