// Faults of the file system and the console, tried on the real programs in
// a real scratch directory: what the user sees, the exit status, and that
// no report or message file is lost or corrupted.
//
// Where permissions matter the program runs as the unprivileged user
// "nobody" (the test drops to it between fork and exec when it runs as
// root, as CI does); a test that cannot arrange that, or cannot mount the
// small tmpfs for the full file system, is skipped and says why. Every run
// has a watchdog, so a program that hangs fails its test instead of
// stalling the suite.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testkit/edition_test_util.h"
#include "testkit/program_run.h"
#include "testkit/scratch_dir.h"

namespace {

using ilo::testing::Edition;
using ilo::testing::Editions;
using ilo::testing::In;
using ilo::testing::kAnswerRight;
using ilo::testing::kReportOneRight;
using ilo::testing::Names;
using ilo::testing::NobodyIds;
using ilo::testing::Out;
using ilo::testing::ReadBytes;
using ilo::testing::Result;
using ilo::testing::Session;
using ilo::testing::WriteBytes;

mode_t Mode(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

const char kOldReport[] = "old report\r\n";
// The end of the console dialogue of one right answer and "koniec".
const char kDialogueEnd[] =
    "Otrzymana ocena to: Bardzo dobry (5.0)\r\n\r\nNacisnij klawisz ENTER...";

// The copied programs, and a small tmpfs mounted on "work" where a test
// needs a full file system.
class FaultsTest : public ilo::testing::CopiedProgramTest {
 public:
  // Whether the program can run without privileges in `dir`: as "nobody"
  // (who then owns `dir`) when this process is root, or as this user.
  bool CanRunUnprivileged(const std::string& dir) {
    if (::geteuid() != 0) return true;
    uid_t uid = 0;
    gid_t gid = 0;
    return NobodyIds(&uid, &gid) && ::chown(dir.c_str(), uid, gid) == 0;
  }

  // Mounts a small tmpfs on `dir`, in a mount namespace of this test
  // process alone (it vanishes with it whatever happens), puts the old
  // report and the short texts in it and fills every remaining block.
  // Returns why it cannot, or "".
  std::string MountFullFileSystem(const std::string& dir) {
    if (::geteuid() != 0) return "mounting a tmpfs needs root";
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("no mount namespace: ") + std::strerror(errno);
    }
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=32k,mode=0755") != 0) {
      return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    mounted_ = true;
    ShortTexts(dir);
    WriteBytes(dir + "/raport.txt", kOldReport);
    const int fd = ::open((dir + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return "cannot fill the tmpfs";
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
    return "";
  }

 protected:
  void TearDown() override {
    if (mounted_) ::umount2(work_.c_str(), MNT_DETACH);
  }

  // Skips the test unless the program can run without privileges.
  void NeedUnprivileged(const std::string& dir) {
    if (!CanRunUnprivileged(dir)) GTEST_SKIP() << "no user 'nobody'";
  }

  bool mounted_ = false;
};

// What stands as "raport.txt", and what becomes of it: a failure keeps the
// old report, leaves no temporary file and says why on standard error; the
// dialogue ends as always.
struct ReportCase {
  const char* name;
  // Puts what stands as "raport.txt" in `work` (`root` is beside it);
  // returns why the case cannot run here, or "".
  std::function<std::string(FaultsTest& test, const std::string& work,
                            const std::string& root)>
      arrange;
  bool unprivileged;
  int status;
  const char* error;  // on standard error
  // The report afterwards: the new one, or what stood there before.
  bool replaced;
  // What else must hold afterwards.
  std::function<void(const std::string& work, const std::string& root)> check;
};

void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

const ReportCase kReportCases[] = {
    {"DirectoryNamedLikeTheReport",
     [](FaultsTest&, const std::string& work, const std::string&) {
       ::mkdir((work + "/raport.txt").c_str(), 0755);
       WriteBytes(work + "/raport.txt/inside.txt", "keep");
       return std::string();
     },
     false, 1, "nie mozna zapisac pliku raport.txt: to jest katalog\n", false,
     [](const std::string& work, const std::string&) {
       EXPECT_TRUE(S_ISDIR(Mode(work + "/raport.txt")));
       EXPECT_EQ("keep", ReadBytes(work + "/raport.txt/inside.txt"));
       EXPECT_EQ((std::set<std::string>{"inside.txt"}),
                 Names(work + "/raport.txt"));
     }},
    {"ReadOnlyDirectoryKeepsTheOldReport",
     [](FaultsTest& test, const std::string& work, const std::string&) {
       WriteBytes(work + "/raport.txt", kOldReport);
       if (!test.CanRunUnprivileged(work))
         return std::string("no user 'nobody'");
       ::chmod(work.c_str(), 0555);
       return std::string();
     },
     true, 1, "nie mozna zapisac pliku raport.txt: brak uprawnien\n", false,
     nullptr},
    {"ReadOnlyOldReportIsReplacedByAnOrdinaryFile",
     [](FaultsTest& test, const std::string& work, const std::string&) {
       WriteBytes(work + "/raport.txt", kOldReport);
       if (!test.CanRunUnprivileged(work))
         return std::string("no user 'nobody'");
       ::chmod((work + "/raport.txt").c_str(), 0444);
       return std::string();
     },
     true, 0, "", true,
     [](const std::string& work, const std::string&) {
       EXPECT_EQ(S_IFREG | 0644, Mode(work + "/raport.txt"));  // umask 022
     }},
    {"SymbolicLinkIsReplacedAndItsTargetKept",
     [](FaultsTest&, const std::string& work, const std::string& root) {
       WriteBytes(root + "/outside.txt", kOldReport);
       (void)!::symlink("../outside.txt", (work + "/raport.txt").c_str());
       return std::string();
     },
     false, 0, "", true,
     [](const std::string& work, const std::string& root) {
       EXPECT_TRUE(S_ISREG(Mode(work + "/raport.txt")));
       EXPECT_EQ(kOldReport, ReadBytes(root + "/outside.txt"));
     }},
    {"FullFileSystemKeepsTheOldReport",
     [](FaultsTest& test, const std::string& work, const std::string&) {
       return test.MountFullFileSystem(work);
     },
     false, 1, "nie mozna zapisac pliku raport.txt: brak miejsca na dysku\n",
     false, nullptr},
};

// The report of a real program as the disk holds it (ReportFaultTest, in
// the test kit, makes the report's file operations fail in the process).
class ReportOnDiskTest : public FaultsTest,
                         public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportOnDiskTest, TheOldReportIsKeptOrReplacedWhole) {
  const ReportCase& c = GetParam();
  ShortTexts();
  const std::string why = c.arrange(*this, work_, root_);
  if (!why.empty()) GTEST_SKIP() << why;
  const std::set<std::string> names = Names(work_);
  const std::string before = ReadBytes(work_ + "/raport.txt");
  Session run = OneRightAnswer();
  run.unprivileged = c.unprivileged;
  const Result r = Go(run);
  EXPECT_EQ(c.status, r.status);
  EXPECT_EQ(c.error, r.err);
  EXPECT_TRUE(r.out.size() >= std::strlen(kDialogueEnd) &&
              r.out.compare(r.out.size() - std::strlen(kDialogueEnd),
                            std::string::npos, kDialogueEnd) == 0)
      << r.out;
  EXPECT_EQ(c.replaced ? std::string(kReportOneRight) : before,
            ReadBytes(work_ + "/raport.txt"));
  // No temporary file left behind, and no stray text in the files.
  EXPECT_EQ(names, Names(work_));
  EXPECT_EQ("!\n", ReadBytes(work_ + "/kpoz.txt"));
  EXPECT_EQ("?\n", ReadBytes(work_ + "/kneg.txt"));
  if (c.check) c.check(work_, root_);
}

INSTANTIATE_TEST_SUITE_P(Report, ReportOnDiskTest,
                         ::testing::ValuesIn(kReportCases),
                         [](const ::testing::TestParamInfo<ReportCase>& info) {
                           return std::string(info.param.name);
                         });

// A failure to save the report is said on standard error; with standard
// error closed it is said nowhere, and the status still tells it.
TEST_F(FaultsTest, ReportFailureWithStandardErrorClosed) {
  ShortTexts();
  ASSERT_EQ(0, ::mkdir((work_ + "/raport.txt").c_str(), 0755));
  Session run = OneRightAnswer();
  run.close_stderr = true;
  const Result r = Go(run);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_NE(std::string::npos, r.out.find(kDialogueEnd)) << r.out;
}

// A replaced report of the pupil's ("nobody") keeps the permission bits of
// the old one, with the owner's write bit (a private report stays private,
// a read-only one is replaced by an ordinary file); a new one gets 0666
// less the umask (022).
TEST_F(FaultsTest, ReplacedReportKeepsItsPermissionBits) {
  ShortTexts();
  NeedUnprivileged(work_);
  if (IsSkipped()) return;
  struct Case {
    mode_t old_mode;  // 0: no old report
    mode_t new_mode;
  };
  const Case cases[] = {
      {0444, 0644}, {0600, 0600}, {0640, 0640}, {0400, 0600}, {0, 0644}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old_mode);
    ::unlink((work_ + "/raport.txt").c_str());
    if (c.old_mode != 0) {
      WriteBytes(work_ + "/raport.txt", kOldReport);
      ASSERT_EQ(0, ::chmod((work_ + "/raport.txt").c_str(), c.old_mode));
      uid_t uid = 0;
      gid_t gid = 0;
      if (::geteuid() == 0 && NobodyIds(&uid, &gid)) {
        ASSERT_EQ(0, ::chown((work_ + "/raport.txt").c_str(), uid, gid));
      }
    }
    Session run = OneRightAnswer();
    run.unprivileged = true;
    const Result r = Go(run);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_NE(std::string::npos, r.out.find(kDialogueEnd)) << r.out;
    EXPECT_EQ(kReportOneRight, ReadBytes(work_ + "/raport.txt"));
    EXPECT_EQ(S_IFREG | c.new_mode, Mode(work_ + "/raport.txt"));
    EXPECT_EQ((std::set<std::string>{"kneg.txt", "kpoz.txt", "raport.txt"}),
              Names(work_));
  }
}

// --- Who may read a replaced report ----------------------------------------
//
// Users of a school's server, by number (the kernel needs no names): a
// pupil and a classmate in one class group, and their teacher.
constexpr uid_t kPupil = 40001;
constexpr uid_t kClassmate = 40002;
constexpr uid_t kTeacher = 40003;
constexpr gid_t kClass = 40100;
constexpr gid_t kOtherClass = 40200;

// Whether `user` (in `group` alone) can open `path` for reading.
bool CanRead(const std::string& path, uid_t user, gid_t group) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 ||
        ::setuid(user) != 0) {
      ::_exit(2);
    }
    ::_exit(::open(path.c_str(), O_RDONLY) >= 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The output of a shell command, and its status through *status.
std::string Command(const std::string& command, int* status) {
  std::string out;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return out;
  }
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    out.append(buffer, n);
  }
  *status = ::pclose(pipe);
  return out;
}

struct stat Stat(const std::string& path) {
  struct stat info {};
  (void)::lstat(path.c_str(), &info);
  return info;
}

// A pupil's private report shared with the teacher by an ACL
// (setfacl -m u:teacher:r): after the pupil's next run the teacher can
// still read it and the classmate still cannot, with the same ACL, and the
// new report took the old one's place by a rename.
TEST_F(FaultsTest, ReportSharedByAnAclStaysShared) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as three users";
  ShortTexts();
  const std::string report = work_ + "/raport.txt";
  WriteBytes(report, kOldReport);
  ASSERT_EQ(0, ::chown(work_.c_str(), kPupil, kClass));
  ASSERT_EQ(0, ::chmod(work_.c_str(), 0711));
  ASSERT_EQ(0, ::chown(report.c_str(), kPupil, kClass));
  ASSERT_EQ(0, ::chmod(report.c_str(), 0600));
  int status = 0;
  Command("setfacl -m u:" + std::to_string(kTeacher) + ":r " + report + " 2>&1",
          &status);
  if (status != 0) GTEST_SKIP() << "no setfacl here, or no ACLs on " << work_;
  const std::string getfacl = "getfacl -n " + report + " 2>&1";
  const std::string before = Command(getfacl, &status);
  ASSERT_EQ(0, status) << before;
  ASSERT_NE(std::string::npos, before.find("user:40003:r--")) << before;
  ASSERT_TRUE(CanRead(report, kTeacher, kTeacher));
  ASSERT_FALSE(CanRead(report, kClassmate, kClass));
  const ino_t old_inode = Stat(report).st_ino;

  Session run = OneRightAnswer();
  run.user = Session::User{kPupil, kClass};
  const Result r = Go(run);
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(kReportOneRight, ReadBytes(report));
  EXPECT_EQ(before, Command(getfacl, &status));
  EXPECT_TRUE(CanRead(report, kTeacher, kTeacher));
  EXPECT_FALSE(CanRead(report, kClassmate, kClass));
  EXPECT_TRUE(CanRead(report, kPupil, kClass));
  EXPECT_NE(old_inode, Stat(report).st_ino);
  EXPECT_EQ((std::set<std::string>{"kneg.txt", "kpoz.txt", "raport.txt"}),
            Names(work_));
}

// The owner and the group of a replaced report: kept where the program may
// give them (root replacing a pupil's report); where it may not and they
// decide who may read the report, the report is written in place (and that
// is said), or, where even that is refused, not written at all.
TEST_F(FaultsTest, ReplacedReportKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  const std::string kept_in_place =
      "nie mozna zachowac wlasciciela ani praw dostepu (ACL) pliku "
      "raport.txt w nowym pliku, zapisuje go w miejscu starego: brak "
      "uprawnien\n";
  struct Case {
    const char* name;
    bool as_root;     // else as the pupil
    uid_t owner;      // of the old report, and of the new one unless
    uid_t new_owner;  // this is not 0
    gid_t group;
    mode_t mode;
    int status;
    std::string err;
    bool written;
    bool in_place;
  };
  const Case cases[] = {
      {"root replaces the pupil's private report", true, kPupil, 0, kClass,
       0600, 0, "", true, false},
      {"root replaces the pupil's shared report", true, kPupil, 0, kClass, 0640,
       0, "", true, false},
      {"the pupil's own report", false, kPupil, 0, kClass, 0640, 0, "", true,
       false},
      {"the teacher's report that the class may write", false, kTeacher, 0,
       kClass, 0660, 0, kept_in_place, true, true},
      {"the pupil's report in a group not the pupil's", false, kPupil, 0,
       kOtherClass, 0640, 0, kept_in_place, true, true},
      {"the teacher's report that the class may only read", false, kTeacher, 0,
       kClass, 0640, 1,
       kept_in_place + "nie mozna zapisac pliku raport.txt: brak uprawnien\n",
       false, false},
      // Everyone reads it alike, so a new owner and group change nothing.
      {"the teacher's report that everyone reads", false, kTeacher, kPupil,
       kClass, 0644, 0, "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string work = work_ + "/" + std::to_string(&c - cases);
    ASSERT_EQ(0, ::mkdir(work.c_str(), 0755));
    ASSERT_EQ(0, ::chown(work.c_str(), kPupil, kClass));
    ShortTexts(work);
    const std::string report = work + "/raport.txt";
    WriteBytes(report, kOldReport);
    ASSERT_EQ(0, ::chown(report.c_str(), c.owner, c.group));
    ASSERT_EQ(0, ::chmod(report.c_str(), c.mode));
    const ino_t old_inode = Stat(report).st_ino;
    Session run = OneRightAnswer();
    run.cwd = work;
    if (!c.as_root) run.user = Session::User{kPupil, kClass};
    const Result r = Go(run);
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ(c.written ? std::string(kReportOneRight) : kOldReport,
              ReadBytes(report));
    const struct stat after = Stat(report);
    EXPECT_EQ(c.new_owner != 0 ? c.new_owner : c.owner, after.st_uid);
    EXPECT_EQ(c.group, after.st_gid);
    // The old bits, with the owner's write bit.
    EXPECT_EQ(S_IFREG | c.mode | S_IWUSR, after.st_mode);
    EXPECT_EQ(c.in_place || !c.written, old_inode == after.st_ino);
    EXPECT_EQ((std::set<std::string>{"kneg.txt", "kpoz.txt", "raport.txt"}),
              Names(work));
  }
}

// Whether `user` (in `group` alone) can open `path` for writing.
bool CanWrite(const std::string& path, uid_t user, gid_t group) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 ||
        ::setuid(user) != 0) {
      ::_exit(2);
    }
    ::_exit(::open(path.c_str(), O_WRONLY) >= 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `stat -c` of the report: permission bits, owner and group by number.
std::string StatLine(const std::string& path) {
  int status = 0;
  return Command("stat -c '%a %u:%g' " + path + " 2>&1", &status);
}

// A pupil's report without an ACL in a folder whose default ACL lets the
// classmate read what is made there (setfacl -m d:u:classmate:r): the
// replaced report has no ACL either, and the classmate still cannot read
// it.
TEST_F(FaultsTest, DefaultAclOfTheFolderStaysOutOfTheReport) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as three users";
  ShortTexts();
  const std::string report = work_ + "/raport.txt";
  WriteBytes(report, kOldReport);
  ASSERT_EQ(0, ::chown(work_.c_str(), kPupil, kPupil));
  ASSERT_EQ(0, ::chown(report.c_str(), kPupil, kPupil));
  ASSERT_EQ(0, ::chmod(report.c_str(), 0640));
  int status = 0;
  Command(
      "setfacl -m d:u:" + std::to_string(kClassmate) + ":r " + work_ + " 2>&1",
      &status);
  if (status != 0) GTEST_SKIP() << "no setfacl here, or no ACLs on " << work_;
  const std::string getfacl = "getfacl -n " + report + " 2>&1";
  const std::string before = Command(getfacl, &status);
  ASSERT_EQ(0, status) << before;
  ASSERT_EQ(std::string::npos, before.find("user:40002")) << before;
  const std::string stat_before = StatLine(report);
  ASSERT_EQ("640 40001:40001\n", stat_before);
  const ino_t old_inode = Stat(report).st_ino;

  Session run = OneRightAnswer();
  run.user = Session::User{kPupil, kPupil};
  const Result r = Go(run);
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(kReportOneRight, ReadBytes(report));
  EXPECT_EQ(before, Command(getfacl, &status));
  EXPECT_EQ(stat_before, StatLine(report));
  EXPECT_FALSE(CanRead(report, kClassmate, kClassmate));
  EXPECT_TRUE(CanRead(report, kPupil, kPupil));
  EXPECT_NE(old_inode, Stat(report).st_ino);
}

// A class folder (0775, group class, no sticky bit) with the teacher's
// report that the class may write (teacher:class 0664), replaced by a
// pupil whose own group is not the class but who is in it: the owner
// cannot be kept, the group is, and the class may still write the report.
TEST_F(FaultsTest, ClassReportKeepsItsGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as three users";
  ShortTexts();
  const std::string report = work_ + "/raport.txt";
  WriteBytes(report, kOldReport);
  ASSERT_EQ(0, ::chown(work_.c_str(), kTeacher, kClass));
  ASSERT_EQ(0, ::chmod(work_.c_str(), 0775));
  ASSERT_EQ(0, ::chown(report.c_str(), kTeacher, kClass));
  ASSERT_EQ(0, ::chmod(report.c_str(), 0664));
  int status = 0;
  const std::string getfacl = "getfacl -n " + report + " 2>&1";
  const std::string before = Command(getfacl, &status);
  ASSERT_EQ("664 40003:40100\n", StatLine(report));
  ASSERT_TRUE(CanWrite(report, kClassmate, kClass));

  Session run = OneRightAnswer();
  run.user = Session::User{kPupil, kPupil, {kClass}};
  const Result r = Go(run);
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(kReportOneRight, ReadBytes(report));
  EXPECT_EQ("664 40001:40100\n", StatLine(report));
  EXPECT_TRUE(CanWrite(report, kClassmate, kClass));
  EXPECT_TRUE(CanRead(report, kTeacher, kClass));
  if (status == 0) {
    // The same entries, under the pupil's name.
    const std::string after = Command(getfacl, &status);
    EXPECT_EQ(
        std::regex_replace(before, std::regex("owner: 40003"), "owner: 40001"),
        after);
  }
  EXPECT_EQ((std::set<std::string>{"kneg.txt", "kpoz.txt", "raport.txt"}),
            Names(work_));
}

// --- The message files -------------------------------------------------------

TEST_F(FaultsTest, UnreadableMessageFileWarnsOnceAndIsKept) {
  WriteBytes(work_ + "/kpoz.txt", "Super\n");
  WriteBytes(work_ + "/kneg.txt", "Pudlo\n");
  NeedUnprivileged(work_);
  if (IsSkipped()) return;
  ASSERT_EQ(0, ::chmod((work_ + "/kpoz.txt").c_str(), 0));
  // The count and the pick both meet the unreadable file; one warning.
  Session run = OneRightAnswer();
  run.unprivileged = true;
  const Result r = Go(run);
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "nie mozna odczytac pliku kpoz.txt, uzywam tekstow wbudowanych: "
      "brak uprawnien\n",
      r.err);
  EXPECT_NE(std::string::npos, r.out.find(" =      Bardzo dobrze\r\n"))
      << r.out;
  EXPECT_EQ(S_IFREG | 0, Mode(work_ + "/kpoz.txt"));
  ASSERT_EQ(0, ::chmod((work_ + "/kpoz.txt").c_str(), 0644));
  EXPECT_EQ("Super\n", ReadBytes(work_ + "/kpoz.txt"));
  EXPECT_EQ("Pudlo\n", ReadBytes(work_ + "/kneg.txt"));
}

// Notepad's "Unicode" (UTF-16 LE with its mark) and "UTF-8 with BOM": the
// verdicts are typed in UTF-8, without the mark.
TEST_F(FaultsTest, MessageFilesInNotepadsEncodings) {
  // "Świetnie!" in UTF-16 LE, and "Źle" in UTF-8 after the mark.
  WriteBytes(
      work_ + "/kpoz.txt",
      std::string("\xFF\xFE\x5A\x01w\0i\0e\0t\0n\0i\0e\0!\0\r\0\n\0", 22));
  WriteBytes(work_ + "/kneg.txt", "\xEF\xBB\xBF\xC5\xB9le\r\n");
  Session run;
  run.script = {"1\n", "x\n", kAnswerRight, "koniec\n", "\n"};
  const Result r = Go(run);
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_NE(std::string::npos, r.out.find(" =      \xC5\xB9le\r\n")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find(" =      \xC5\x9Awietnie!\r\n"))
      << r.out;
}

TEST_F(FaultsTest, MessageFileRemovedDuringTheRunGivesTheDefault) {
  WriteBytes(work_ + "/kpoz.txt", "Super\n");
  WriteBytes(work_ + "/kneg.txt", "Pudlo\n");
  Session run = OneRightAnswer();
  // Counted at the start (one line each); gone before the pick.
  const std::string praise = work_ + "/kpoz.txt";
  run.at_first_prompt = [&praise] { ::unlink(praise.c_str()); };
  const Result r = Go(run);
  EXPECT_EQ(0, r.status);
  // An absent file is no error: the default text, nothing reported.
  EXPECT_NE(std::string::npos, r.out.find(" =      Bardzo dobrze\r\n"))
      << r.out;
  EXPECT_EQ("", r.err);
  EXPECT_EQ(kReportOneRight, ReadBytes(work_ + "/raport.txt"));
  EXPECT_EQ("Pudlo\n", ReadBytes(work_ + "/kneg.txt"));
}

TEST_F(FaultsTest, FifoMessageFilesDoNotHang) {
  ASSERT_EQ(0, ::mkfifo((work_ + "/kpoz.txt").c_str(), 0644));
  ASSERT_EQ(0, ::mkfifo((work_ + "/kneg.txt").c_str(), 0644));
  const Result r = Go(OneRightAnswer());
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "nie mozna odczytac pliku kpoz.txt, uzywam tekstow wbudowanych: "
      "to nie jest zwykly plik\n"
      "nie mozna odczytac pliku kneg.txt, uzywam tekstow wbudowanych: "
      "to nie jest zwykly plik\n",
      r.err);
  EXPECT_NE(std::string::npos, r.out.find(" =      Bardzo dobrze\r\n"))
      << r.out;
  EXPECT_TRUE(S_ISFIFO(Mode(work_ + "/kpoz.txt")));
  EXPECT_TRUE(S_ISFIFO(Mode(work_ + "/kneg.txt")));
}

TEST_F(FaultsTest, WarningIntoABrokenPipeIsLostButTheRunGoesOn) {
  ASSERT_EQ(0, ::mkfifo((work_ + "/kpoz.txt").c_str(), 0644));
  Session run = OneRightAnswer();
  run.broken_stderr = true;
  const Result r = Go(run);
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos, r.out.find("Nacisnij klawisz ENTER..."))
      << r.out;
  EXPECT_EQ(kReportOneRight, ReadBytes(work_ + "/raport.txt"));
}

// --- The console
// ---------------------------------------------------------------

TEST_F(FaultsTest, ClosedStandardOutputEndsWithStatusOne) {
  WriteBytes(work_ + "/raport.txt", kOldReport);
  for (const Edition& edition : Editions()) {
    const std::string program = edition.name;
    Session run;
    run.program = program;
    run.out = Out::kClosed;
    run.script = {"1\n", "koniec\n", "\n"};
    const Result r = Go(run);
    EXPECT_EQ(1, r.status) << program;
    EXPECT_EQ("nie mozna pisac na standardowe wyjscie: Bad file descriptor\n",
              r.err)
        << program;
  }
  EXPECT_EQ(kOldReport, ReadBytes(work_ + "/raport.txt"));
  EXPECT_EQ((std::set<std::string>{"raport.txt"}), Names(work_));
}

// The programs ignore SIGPIPE themselves (a warning on a broken standard
// error must not end a run), so a broken standard output is reported and
// ends the program with status 1 whatever disposition they inherit.
TEST_F(FaultsTest, BrokenPipeEndsTheProgram) {
  WriteBytes(work_ + "/raport.txt", kOldReport);
  for (bool ignore_sigpipe : {false, true}) {
    for (const Edition& edition : Editions()) {
      const std::string program = edition.name;
      Session run;
      run.program = program;
      run.out = Out::kBrokenPipe;
      run.ignore_sigpipe = ignore_sigpipe;
      run.script = {"1\n", "5\n", "koniec\n", "\n"};
      const Result r = Go(run);
      EXPECT_EQ(1, r.status) << program;
      EXPECT_EQ("nie mozna pisac na standardowe wyjscie: Broken pipe\n", r.err)
          << program;
    }
  }
  EXPECT_EQ(kOldReport, ReadBytes(work_ + "/raport.txt"));
  EXPECT_EQ((std::set<std::string>{"raport.txt"}), Names(work_));
}

// A program and the reader of its output, one process group, as a shell
// starts "program | reader": the test feeds the program's standard input
// and reads what the reader passes on.
class Pipeline {
 public:
  Pipeline(const std::string& binary, const std::string& cwd,
           const std::vector<const char*>& reader) {
    int in[2], middle[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(middle) != 0 || ::pipe(out) != 0 ||
        ::pipe(err) != 0) {
      return;
    }
    program_ = ::fork();
    if (program_ == 0) {
      ::setpgid(0, 0);
      ::dup2(in[0], 0);
      ::dup2(middle[1], 1);
      ::dup2(err[1], 2);
      for (int fd = 3; fd < 64; ++fd) ::close(fd);
      for (int sig : {SIGINT, SIGPIPE}) ::signal(sig, SIG_DFL);
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setpgid(program_, program_);
    reader_ = ::fork();
    if (reader_ == 0) {
      ::setpgid(0, program_);
      ::dup2(middle[0], 0);
      ::dup2(out[1], 1);
      for (int fd = 3; fd < 64; ++fd) ::close(fd);
      for (int sig : {SIGINT, SIGPIPE}) ::signal(sig, SIG_DFL);
      std::vector<const char*> argv = reader;
      argv.push_back(nullptr);
      ::execvp(argv[0], const_cast<char* const*>(argv.data()));
      ::_exit(127);
    }
    ::setpgid(reader_, program_);
    for (int fd : {in[0], middle[0], middle[1], out[1], err[1]}) ::close(fd);
    input_ = in[1];
    output_ = out[0];
    error_ = err[0];
  }
  ~Pipeline() {
    for (pid_t pid : {program_, reader_}) {
      if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
    for (int fd : {input_, output_, error_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  bool started() const { return program_ > 0 && reader_ > 0 && input_ >= 0; }
  void Send(const std::string& bytes) {
    (void)!::write(input_, bytes.data(), bytes.size());
  }
  // Reads what the reader passes on until `text` shows, for at most 20 s.
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 200 && shown.find(text) == std::string::npos; ++i) {
      pollfd entry{output_, POLLIN, 0};
      if (::poll(&entry, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(output_, buffer, sizeof buffer);
      if (n <= 0) return false;
      shown.append(buffer, static_cast<std::size_t>(n));
    }
    return shown.find(text) != std::string::npos;
  }
  // The interrupt key of the terminal the pipeline would run on.
  // The program is held stopped until the reader has gone, so that its next
  // write surely finds the pipe broken, as it mostly does on a terminal.
  void InterruptGroup() {
    int status = 0;
    ::kill(program_, SIGSTOP);
    (void)::waitpid(program_, &status, WUNTRACED);
    ::kill(-program_, SIGINT);
    if (::waitpid(reader_, &status, 0) == reader_) reader_ = -1;
    ::kill(program_, SIGCONT);
  }
  // Waits at most 30 s for the program to end: its exit status, 128 + the
  // signal that ended it, or -1 (the program is then killed).
  int Wait() {
    for (int i = 0; i < 3000; ++i) {
      int status = 0;
      if (::waitpid(program_, &status, WNOHANG) == program_) {
        program_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      ::usleep(10000);
    }
    ::kill(program_, SIGKILL);
    ::waitpid(program_, nullptr, 0);
    program_ = -1;
    return -1;
  }
  // Standard error of the program, once it has ended.
  std::string Errors() {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(error_, buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

  std::string shown;

 private:
  pid_t program_ = -1;
  pid_t reader_ = -1;
  int input_ = -1;
  int output_ = -1;
  int error_ = -1;
};

// "program | tee" and Ctrl-C: the same key ends the reader, and the program's
// next write finds the pipe broken. The interruption ends the program (by
// SIGINT, as without the pipe), and ilo_10 saves its report first. A reader
// that leaves on its own (head -c) ends the dialogue of ilo_10, whose report
// is still written, and the exit status is 1 with the reason.
TEST_F(FaultsTest, ReaderOfAPipelineThatLeavesLosesNoReport) {
  struct Case {
    const char* program;
    std::vector<const char*> reader;
    bool interrupt;  // Ctrl-C to the group once the verdict is being typed
    int status;
    const char* error;
    bool report;  // a new report of one answer
  };
  const Case cases[] = {
      {"ilo_10", {"cat"}, true, 128 + SIGINT, "", true},
      {"ilo_08", {"cat"}, true, 128 + SIGINT, "", false},
      {"ilo_04", {"cat"}, true, 128 + SIGINT, "", false},
      // The reader leaves in the middle of the first verdict.
      {"ilo_10",
       {"head", "-c", "200"},
       false,
       1,
       "nie mozna pisac na standardowe wyjscie: Broken pipe\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " | " + c.reader[0]);
    WriteBytes(work_ + "/raport.txt", kOldReport);
    Pipeline p(Binary(c.program), work_, c.reader);
    ASSERT_TRUE(p.started());
    const bool ilo10 = std::string(c.program) == "ilo_10";
    // A wrong answer whatever the pair: no product is -5.
    p.Send(ilo10 ? "1\n-5\n" : "-5\n");
    if (c.interrupt) {
      ASSERT_TRUE(p.WaitFor(" =      ")) << p.shown;  // the verdict begins
      p.InterruptGroup();
    }
    EXPECT_EQ(c.status, p.Wait());
    EXPECT_EQ(c.error, p.Errors());
    const std::string report = ReadBytes(work_ + "/raport.txt");
    if (c.report) {
      EXPECT_NE(std::string::npos, report.find("negatywnych: 1 (100%)"))
          << report;
    } else {
      EXPECT_EQ(kOldReport, report);
    }
    EXPECT_EQ((std::set<std::string>{"raport.txt"}), Names(work_));
  }
}

// Standard output a small pipe whose reader has stopped, filled to the
// brim (as a pager or a terminal program that stopped reading leaves it),
// and the interrupt key while the verdict is typed: the report is saved
// within a few seconds although the summary cannot be written yet; once
// the reader goes on, the summary and the closing pause show, and ENTER
// ends the run as the interrupt key does.
TEST_F(FaultsTest, StalledOutputDoesNotHoldTheReportBack) {
  WriteBytes(work_ + "/kpoz.txt", "Brawo, tak trzymaj\n");
  WriteBytes(work_ + "/kneg.txt", "?\n");
  WriteBytes(work_ + "/raport.txt", kOldReport);
  int in[2], out[2];
  ASSERT_EQ(0, ::pipe(in));
  ASSERT_EQ(0, ::pipe(out));
  (void)::fcntl(out[1], F_SETPIPE_SZ, 4096);
  const std::string binary = Binary("ilo_10");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    for (int fd = 3; fd < 64; ++fd) ::close(fd);
    ::signal(SIGINT, SIG_DFL);
    if (::chdir(work_.c_str()) != 0) ::_exit(126);
    ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  std::string shown;
  auto read_until = [&](const std::string& text) {
    for (int i = 0; i < 200 && shown.find(text) == std::string::npos; ++i) {
      pollfd entry{out[0], POLLIN, 0};
      if (::poll(&entry, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      shown.append(buffer, static_cast<std::size_t>(n));
    }
    return shown.find(text) != std::string::npos;
  };
  (void)!::write(in[1], "1\n-5\n", 5);  // a wrong answer whatever the pair
  ASSERT_TRUE(read_until(" =      ")) << shown;  // the verdict begins
  // The test fills the pipe itself and reads no more.
  (void)::fcntl(out[1], F_SETFL, O_NONBLOCK);
  while (::write(out[1], "#", 1) == 1) {
  }
  ::usleep(300000);
  ::kill(pid, SIGINT);
  bool saved = false;
  for (int i = 0; i < 50 && !saved; ++i) {
    ::usleep(100000);
    saved = ReadBytes(work_ + "/raport.txt") != kOldReport;
  }
  EXPECT_TRUE(saved) << "no report 5 s after the interrupt key";
  EXPECT_NE(std::string::npos,
            ReadBytes(work_ + "/raport.txt").find("negatywnych: 1 (100%)"));
  int status = 0;
  EXPECT_EQ(0, ::waitpid(pid, &status, WNOHANG)) << "it ended unseen";
  // The reader goes on.
  ::close(out[1]);
  shown.clear();
  EXPECT_TRUE(read_until("Nacisnij klawisz ENTER...")) << shown;
  EXPECT_NE(std::string::npos, shown.find("Otrzymana ocena to: Jedynka (1.0)"))
      << shown;
  (void)!::write(in[1], "\n", 1);
  for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
    ::usleep(100000);
  }
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "it did not end after ENTER";
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  ::close(in[1]);
  ::close(out[0]);
  EXPECT_EQ((std::set<std::string>{"kneg.txt", "kpoz.txt", "raport.txt"}),
            Names(work_));
}

// `ilo_10 | head -c N` with the answers read ahead from a pipe: the reader
// goes at a point of one of the first three questions, and the report
// counts the questions up to that one and no answer after it. Every answer
// is wrong, so one pair and 20-byte verdicts make the dialogue's layout
// known to within the width of the pair's digits (a block of 69 to 73
// bytes per question); each cut below lies inside its prompt, or in the
// middle of its verdict, whatever the pair.
struct HeadCase {
  const char* name;
  std::size_t taken;  // bytes after the level question
  int asked;
};

void PrintTo(const HeadCase& c, std::ostream* out) { *out << c.name; }

class HeadTest : public FaultsTest,
                 public ::testing::WithParamInterface<HeadCase> {};

TEST_P(HeadTest, NoAnswerIsJudgedUnseen) {
  const HeadCase& c = GetParam();
  const std::string text(20, 'x');
  WriteBytes(work_ + "/kpoz.txt", text + "\n");
  WriteBytes(work_ + "/kneg.txt", text + "\n");
  WriteBytes(work_ + "/raport.txt", kOldReport);
  const std::size_t start =
      ilo::testing::Banner("10.0").size() + ilo::testing::kLevelQuestion.size();
  const std::string count = std::to_string(start + c.taken);
  Pipeline p(Binary("ilo_10"), work_, {"head", "-c", count.c_str()});
  ASSERT_TRUE(p.started());
  p.Send("1\n-5\n-5\n-5\n-5\n-5\nkoniec\n\n");
  EXPECT_EQ(1, p.Wait());
  EXPECT_EQ("nie mozna pisac na standardowe wyjscie: Broken pipe\n",
            p.Errors());
  const std::string asked = std::to_string(c.asked);
  EXPECT_EQ("Ilosc zadanych pytan: " + asked +
                "\r\n  Odpowiedzi poprawnych : 0 (0%)\r\n"
                "  Odpowiedzi negatywnych: " +
                asked + " (100%)\r\n\r\nOtrzymana ocena to: Jedynka (1.0)\r\n",
            ReadBytes(work_ + "/raport.txt"));
  EXPECT_EQ((std::set<std::string>{"kneg.txt", "kpoz.txt", "raport.txt"}),
            Names(work_));
}

const HeadCase kHeadCases[] = {
    {"InPrompt1", 4, 1},    {"InVerdict1", 29, 1}, {"InPrompt2", 77, 2},
    {"InVerdict2", 100, 2}, {"InPrompt3", 148, 3}, {"InVerdict3", 171, 3},
};

INSTANTIATE_TEST_SUITE_P(Head, HeadTest, ::testing::ValuesIn(kHeadCases),
                         [](const ::testing::TestParamInfo<HeadCase>& info) {
                           return std::string(info.param.name);
                         });

// A read error is not the end of the input: the run ends as there, but it
// says why and fails.
TEST_F(FaultsTest, FailingStandardInputEndsTheRunWithItsReason) {
  WriteBytes(work_ + "/raport.txt", kOldReport);
  WriteBytes(work_ + "/kpoz.txt", "Super\n");
  const struct {
    In in;
    const char* reason;
  } kCases[] = {{In::kClosed, "Bad file descriptor"},
                {In::kDirectory, "to jest katalog"},
                {In::kWriteOnly, "Bad file descriptor"}};
  for (const auto& c : kCases) {
    for (const Edition& edition : Editions()) {
      const std::string program = edition.name;
      Session run;
      run.program = program;
      run.in = c.in;
      const Result r = Go(run);
      EXPECT_EQ(1, r.status) << program << " input " << static_cast<int>(c.in);
      EXPECT_EQ(std::string("nie mozna odczytac standardowego wejscia: ") +
                    c.reason + "\n",
                r.err)
          << program;
      // The first prompt, then the line end that stands in for ENTER.
      EXPECT_TRUE(std::regex_search(
          r.out, std::regex("\r\n1\\) [0-9]+ x [0-9]+ = \r\n$")))
          << program << ": " << r.out;
    }
  }
  EXPECT_EQ(kOldReport, ReadBytes(work_ + "/raport.txt"));
  EXPECT_EQ("Super\n", ReadBytes(work_ + "/kpoz.txt"));
}

TEST_F(FaultsTest, NonBlockingStandardInputWaitsForTheAnswer) {
  ShortTexts();
  for (const char* program : {"ilo_07", "ilo_10"}) {
    Session run;
    run.program = program;
    run.in = In::kNonBlocking;
    // Nothing is there to read until the prompt has been answered.
    run.script = {kAnswerRight, "koniec\n", "\n"};
    if (std::string(program) == "ilo_10")
      run.script.insert(run.script.begin(), "1\n");
    const Result r = Go(run);
    EXPECT_EQ(0, r.status) << program;
    EXPECT_EQ("", r.err) << program;
    EXPECT_TRUE(std::regex_search(
        r.out,
        std::regex("\r\n1\\) [0-9]+ x [0-9]+ =      [!A-Za-z ]+\r\n\r\n2\\) ")))
        << program << ": " << r.out;
  }
}

}  // namespace
