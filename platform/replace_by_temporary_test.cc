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

// Hidden beside the report, and drawn afresh each time.
TEST(TemporaryNameTest, IsAHiddenNameBesideTheReport) {
  const std::regex shape(R"(\.raport\.txt\.[0-9a-z]{8}\.tmp)");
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
    const ReportFileOps::Error error =
        ReplaceByTemporary(ReportFileCalls(), "raport.txt", "new", 0600,
                           [&before, failure](ReportFileOps::File /*file*/) {
                             before = ReportFaults::Log();
                             return failure;
                           });
    EXPECT_EQ(failure, error);
    EXPECT_EQ(std::vector<std::string>{"create"}, before);
    EXPECT_EQ(failure == 0 ? "new" : "old", ReadBytes("raport.txt"));
    EXPECT_EQ(std::set<std::string>{"raport.txt"}, testing::Names("."));
    if (failure != 0) {
      EXPECT_EQ((std::vector<std::string>{"create", "close", "remove"}),
                ReportFaults::Log());
    }
  }
}

}  // namespace
}  // namespace ilo
