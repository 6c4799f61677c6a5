// Who may read a replaced report, carried out on a real disk: the POSIX
// platform's ReplaceFile in a process of its own that runs as a pupil (or
// as root) in a scratch folder, with the owners, groups, modes and ACLs of
// a school's server. No program is started, so the table runs in the
// quick loop; it needs root to act as the other users, and setfacl for
// the ACL cases.

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/platform.h"
#include "testkit/report_faults.h"
#include "testkit/scratch_dir.h"

namespace ilo {
namespace {

using testing::ReadBytes;
using testing::ReportFaults;
using testing::WriteBytes;

// Users of a school's server, by number (the kernel needs no names).
constexpr uid_t kRoot = 0;
constexpr uid_t kPupil = 40011;
constexpr uid_t kTeacher = 40012;
constexpr uid_t kOther = 40013;
constexpr gid_t kPupils = 40011;  // the pupil's own group
constexpr gid_t kClass = 40110;
constexpr gid_t kOtherClass = 40120;

constexpr char kAccessAcl[] = "system.posix_acl_access";

struct User {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;  // beside gid
};

// Runs `body` as `user` in `dir`, in a child process; its failures fail
// the test. Standard error goes to `dir`/../err.txt.
void AsUser(const User& user, const std::string& dir,
            const std::function<void()>& body) {
  (void)std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(30);
    if (std::freopen((dir + "/../err.txt").c_str(), "w", stderr) == nullptr ||
        ::chdir(dir.c_str()) != 0 ||
        ::setgroups(user.groups.size(), user.groups.data()) != 0 ||
        ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) {
      ::_exit(3);
    }
    ::umask(022);
    body();
    (void)std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the child ended with status " << status;
}

// The access ACL's bytes; nothing where the file has none.
std::optional<std::string> Acl(const std::string& path) {
  std::string bytes(4096, '\0');
  const ssize_t n =
      ::lgetxattr(path.c_str(), kAccessAcl, bytes.data(), bytes.size());
  if (n < 0) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(n));
  return bytes;
}

bool SetFacl(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// Whether `uid` (in `gid` alone) may open `path` for reading or writing.
bool May(const std::string& path, uid_t uid, gid_t gid, int flags) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 ||
        ::setuid(uid) != 0) {
      ::_exit(2);
    }
    ::_exit(::open(path.c_str(), flags) >= 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct stat Stat(const std::string& path) {
  struct stat info {};
  (void)::lstat(path.c_str(), &info);
  return info;
}

const char kOld[] = "old report\r\n";
const char kNew[] = "new report\r\n";

enum class Way { kReplaced, kInPlace, kRefused };

struct DiskCase {
  const char* name;
  // The folder.
  uid_t dir_uid;
  gid_t dir_gid;
  mode_t dir_mode;
  const char* dir_acl;  // setfacl -m of the folder, or nullptr
  // The old report.
  uid_t uid;
  gid_t gid;
  mode_t mode;
  const char* acl;  // setfacl -m of the report, or nullptr
  User user;        // who writes the new one
  // Afterwards.
  Way way;
  uid_t new_uid;
  gid_t new_gid;
  mode_t new_mode;
  // Who else may read it then (or may not), and may write it.
  std::vector<std::pair<uid_t, gid_t>> readers, not_readers, writers;
};

const User kPupilAlone{kPupil, kPupils, {}};
const User kPupilOfTheClass{kPupil, kPupils, {kClass}};
const User kPupilInTheClass{kPupil, kClass, {}};
const User kRootUser{kRoot, kRoot, {}};

const DiskCase kDiskCases[] = {
    {"DefaultAclOfTheFolderIsNotInherited",
     kPupil,
     kPupils,
     0755,
     "d:u:40013:r",
     kPupil,
     kPupils,
     0640,
     nullptr,
     kPupilAlone,
     Way::kReplaced,
     kPupil,
     kPupils,
     0640,
     {},
     {{kOther, kOther}},
     {}},
    {"PrivateReportInADefaultAclFolder",
     kPupil,
     kPupils,
     0755,
     "d:u:40013:rw,d:g:40110:r",
     kPupil,
     kPupils,
     0600,
     nullptr,
     kPupilAlone,
     Way::kReplaced,
     kPupil,
     kPupils,
     0600,
     {},
     {{kOther, kOther}, {kTeacher, kClass}},
     {}},
    {"SharedByAnAclStaysShared",
     kPupil,
     kClass,
     0711,
     nullptr,
     kPupil,
     kClass,
     0600,
     "u:40012:r",
     kPupilInTheClass,
     Way::kReplaced,
     kPupil,
     kClass,
     0640,
     {{kTeacher, kTeacher}},
     {{kOther, kClass}},
     {}},
    {"SharedByAnAclInADefaultAclFolder",
     kPupil,
     kClass,
     0711,
     "d:u:40013:r",
     kPupil,
     kClass,
     0600,
     "u:40012:r",
     kPupilInTheClass,
     Way::kReplaced,
     kPupil,
     kClass,
     0640,
     {{kTeacher, kTeacher}},
     {{kOther, kClass}},
     {}},
    {"ClassReportKeepsItsGroup",
     kTeacher,
     kClass,
     0775,
     nullptr,
     kTeacher,
     kClass,
     0664,
     nullptr,
     kPupilOfTheClass,
     Way::kReplaced,
     kPupil,
     kClass,
     0664,
     {{kOther, kOther}},
     {},
     {{kOther, kClass}}},
    {"ClassReportInASetGroupFolder",
     kTeacher,
     kClass,
     02775,
     nullptr,
     kTeacher,
     kClass,
     0664,
     nullptr,
     kPupilOfTheClass,
     Way::kReplaced,
     kPupil,
     kClass,
     0664,
     {},
     {},
     {{kOther, kClass}}},
    {"ReportTheClassMayWriteIsWrittenInPlace",
     kPupil,
     kClass,
     0775,
     nullptr,
     kTeacher,
     kClass,
     0660,
     nullptr,
     kPupilInTheClass,
     Way::kInPlace,
     kTeacher,
     kClass,
     0660,
     {{kTeacher, kTeacher}},
     {{kOther, kOther}},
     {}},
    {"GroupNotThePupilsIsWrittenInPlace",
     kPupil,
     kPupils,
     0755,
     nullptr,
     kPupil,
     kOtherClass,
     0640,
     nullptr,
     kPupilAlone,
     Way::kInPlace,
     kPupil,
     kOtherClass,
     0640,
     {{kOther, kOtherClass}},
     {{kOther, kClass}},
     {}},
    {"ReportTheClassMayOnlyReadIsRefused",
     kPupil,
     kClass,
     0775,
     nullptr,
     kTeacher,
     kClass,
     0640,
     nullptr,
     kPupilInTheClass,
     Way::kRefused,
     kTeacher,
     kClass,
     0640,
     {{kOther, kClass}},
     {},
     {}},
    {"AnAclTheNewFileCannotKeepIsWrittenInPlace",
     kPupil,
     kClass,
     0775,
     nullptr,
     kTeacher,
     kClass,
     0664,
     "u:40013:rw",
     kPupilInTheClass,
     Way::kInPlace,
     kTeacher,
     kClass,
     0664,
     {{kOther, kOther}},
     {},
     {{kOther, kOther}}},
    {"RootKeepsThePupilsOwnerGroupAndAcl",
     kPupil,
     kPupils,
     0755,
     "d:u:40013:r",
     kPupil,
     kClass,
     0600,
     "u:40012:r",
     kRootUser,
     Way::kReplaced,
     kPupil,
     kClass,
     0640,
     {{kTeacher, kTeacher}},
     {{kOther, kClass}},
     {}},
    {"ReadOnlyReportBecomesAnOrdinaryOne",
     kPupil,
     kPupils,
     0755,
     nullptr,
     kPupil,
     kPupils,
     0444,
     nullptr,
     kPupilAlone,
     Way::kReplaced,
     kPupil,
     kPupils,
     0644,
     {{kOther, kOther}},
     {},
     {}},
};

class ReportAccessOnDiskTest : public ::testing::TestWithParam<DiskCase> {};

TEST_P(ReportAccessOnDiskTest, ReplacedReportKeepsWhoMayReadIt) {
  const DiskCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  const testing::ScratchDir scratch;
  ASSERT_EQ(0, ::chmod(scratch.path().c_str(), 0755));
  const std::string dir = scratch / "class";
  const std::string report = dir + "/raport.txt";
  ASSERT_EQ(0, ::mkdir(dir.c_str(), 0700));
  ASSERT_TRUE(WriteBytes(report, kOld));
  ASSERT_EQ(0, ::chown(report.c_str(), c.uid, c.gid));
  ASSERT_EQ(0, ::chmod(report.c_str(), c.mode));
  if (c.acl != nullptr &&
      !SetFacl(std::string("setfacl -m ") + c.acl + " " + report)) {
    GTEST_SKIP() << "no setfacl here, or no ACLs in " << scratch.path();
  }
  if (c.dir_acl != nullptr &&
      !SetFacl(std::string("setfacl -m ") + c.dir_acl + " " + dir)) {
    GTEST_SKIP() << "no setfacl here, or no ACLs in " << scratch.path();
  }
  ASSERT_EQ(0, ::chown(dir.c_str(), c.dir_uid, c.dir_gid));
  ASSERT_EQ(0, ::chmod(dir.c_str(), c.dir_mode));
  const std::optional<std::string> old_acl = Acl(report);
  ASSERT_EQ(c.acl != nullptr, old_acl.has_value());
  const ino_t old_inode = Stat(report).st_ino;

  AsUser(c.user, dir, [&c] {
    ReportFaults faults;
    const std::unique_ptr<Platform> platform =
        MakeSystemPlatform(faults.Calls());
    std::string error;
    EXPECT_EQ(c.way != Way::kRefused,
              platform->ReplaceFile("raport.txt", kNew, &error))
        << error;
    // A file made to replace the report is private at first.
    for (const ReportFaults::Created& made : faults.Creates()) {
      EXPECT_EQ(0600u, made.mode) << made.name;
      EXPECT_EQ(0600u, made.made_mode & 0777) << made.name;
    }
  });

  EXPECT_EQ(c.way == Way::kRefused ? kOld : kNew, ReadBytes(report));
  const struct stat after = Stat(report);
  EXPECT_EQ(c.way == Way::kReplaced, after.st_ino != old_inode);
  EXPECT_EQ(c.new_uid, after.st_uid);
  EXPECT_EQ(c.new_gid, after.st_gid);
  EXPECT_EQ(S_IFREG | c.new_mode, after.st_mode);
  // Exactly the old ACL, or none.
  EXPECT_EQ(old_acl, Acl(report));
  for (const auto& [uid, gid] : c.readers) {
    EXPECT_TRUE(May(report, uid, gid, O_RDONLY)) << uid << ":" << gid;
  }
  for (const auto& [uid, gid] : c.not_readers) {
    EXPECT_FALSE(May(report, uid, gid, O_RDONLY)) << uid << ":" << gid;
  }
  for (const auto& [uid, gid] : c.writers) {
    EXPECT_TRUE(May(report, uid, gid, O_WRONLY)) << uid << ":" << gid;
  }
  const std::string err = ReadBytes(scratch / "err.txt");
  EXPECT_EQ(c.way != Way::kReplaced,
            err.find("zapisuje go w miejscu starego") != std::string::npos)
      << err;
  EXPECT_EQ((std::set<std::string>{"raport.txt"}), testing::Names(dir));
}

INSTANTIATE_TEST_SUITE_P(School, ReportAccessOnDiskTest,
                         ::testing::ValuesIn(kDiskCases),
                         [](const ::testing::TestParamInfo<DiskCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ilo
