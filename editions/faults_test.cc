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
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
     false, 1, "nie mozna zapisac pliku raport.txt: Is a directory\n", false,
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
     true, 1, "nie mozna zapisac pliku raport.txt: Permission denied\n", false,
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
     false, 1, "nie mozna zapisac pliku raport.txt: No space left on device\n",
     false, nullptr},
};

class ReportFaultsTest : public FaultsTest,
                         public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportFaultsTest, TheOldReportIsKeptOrReplacedWhole) {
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

INSTANTIATE_TEST_SUITE_P(Report, ReportFaultsTest,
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
      "Permission denied\n",
      r.err);
  EXPECT_NE(std::string::npos, r.out.find(" =      Bardzo dobrze\r\n"))
      << r.out;
  EXPECT_EQ(S_IFREG | 0, Mode(work_ + "/kpoz.txt"));
  ASSERT_EQ(0, ::chmod((work_ + "/kpoz.txt").c_str(), 0644));
  EXPECT_EQ("Super\n", ReadBytes(work_ + "/kpoz.txt"));
  EXPECT_EQ("Pudlo\n", ReadBytes(work_ + "/kneg.txt"));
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

// A read error is not the end of the input: the run ends as there, but it
// says why and fails.
TEST_F(FaultsTest, FailingStandardInputEndsTheRunWithItsReason) {
  WriteBytes(work_ + "/raport.txt", kOldReport);
  WriteBytes(work_ + "/kpoz.txt", "Super\n");
  const struct {
    In in;
    const char* reason;
  } kCases[] = {{In::kClosed, "Bad file descriptor"},
                {In::kDirectory, "Is a directory"},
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
