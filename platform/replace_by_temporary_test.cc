// The report's replacement on the system's own file operations; its faults
// are the table in testkit/report_fault_test.cc.

#include "platform/replace_by_temporary.h"

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testkit/platform_test_fixture.h"
#include "testkit/report_faults.h"
#include "testkit/scratch_dir.h"

namespace ilo {
namespace {

using testing::ReadBytes;
using testing::ReportFaults;
using testing::WriteBytes;

using ReplaceByTemporaryTest = testing::ScratchDirTest;

// A temporary name beside raport.txt.
constexpr const char* kTemporaryShape = R"(\.raport\.txt\.[0-9a-z]{8}\.tmp)";

// Hidden beside the report, and drawn afresh each time.
TEST(TemporaryNameTest, IsAHiddenNameBesideTheReport) {
  const std::regex shape(kTemporaryShape);
  std::set<std::string> names;
  for (int i = 0; i < 100; ++i) {
    const std::string name = TemporaryName("raport.txt");
    EXPECT_TRUE(std::regex_match(name, shape)) << name;
    names.insert(name);
  }
  EXPECT_EQ(100u, names.size());
}

// The temporary file gets what the system gives it (POSIX: what it keeps of
// the old report) before any of its contents; a preparation that fails
// ends the replacement there.
TEST_F(ReplaceByTemporaryTest, PreparesTheTemporaryFileBeforeItsContents) {
  WriteBytes("raport.txt", "old");
  for (const ReportFileOps::Error failure : {5u, 0u}) {
    ReportFaults faults;
    std::vector<std::string> before;
    const ReportFileOps::Error error = ReplaceByTemporary(
        faults.Calls().report, "raport.txt", "new", 0600,
        [&before, &faults, failure](ReportFileOps::File /*file*/) {
          before = faults.Log();
          return failure;
        });
    EXPECT_EQ(failure, error);
    EXPECT_EQ(std::vector<std::string>{"create"}, before);
    EXPECT_EQ(failure == 0 ? "new" : "old", ReadBytes("raport.txt"));
    EXPECT_EQ(std::set<std::string>{"raport.txt"}, testing::Names("."));
    if (failure != 0) {
      EXPECT_EQ((std::vector<std::string>{"create", "close", "remove"}),
                faults.Log());
    }
  }
}

// Each call is logged with its arguments: the temporary file is created
// beside the report with the bits asked for, written and renamed over it.
TEST_F(ReplaceByTemporaryTest, TheCallsAreLoggedWithTheirArguments) {
  WriteBytes("raport.txt", "old");
  ReportFaults faults;
  ASSERT_EQ(0u, ReplaceByTemporary(faults.Calls().report, "raport.txt",
                                   "new contents", 0600));
  const std::vector<ReportFaults::Record>& calls = faults.Records();
  ASSERT_EQ(5u, calls.size());
  const std::string temporary = calls[0].name;
  EXPECT_TRUE(std::regex_match(temporary, std::regex(kTemporaryShape)))
      << temporary;
  EXPECT_EQ(ReportFaults::kCreate, calls[0].call);
  EXPECT_EQ(0600u, calls[0].mode);
  EXPECT_EQ(ReportFaults::kWrite, calls[1].call);
  EXPECT_EQ(std::string("new contents").size(), calls[1].size);
  EXPECT_EQ(ReportFaults::kRename, calls[4].call);
  EXPECT_EQ(temporary, calls[4].name);
  EXPECT_EQ("raport.txt", calls[4].to);
  EXPECT_EQ(
      (std::vector<std::string>{"create", "write", "flush", "close", "rename"}),
      faults.Log());
  ASSERT_EQ(1u, faults.Creates().size());
  EXPECT_EQ(temporary, faults.Creates()[0].name);
}

}  // namespace
}  // namespace ilo
