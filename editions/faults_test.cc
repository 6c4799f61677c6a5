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

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "editions/edition_test_util.h"
#include "editions/program_run.h"
#include "gtest/gtest.h"
#include "platform/scratch_dir.h"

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
 protected:
  void TearDown() override {
    if (mounted_) ::umount2(work_.c_str(), MNT_DETACH);
  }

  // Skips the test unless the program can run without privileges: as
  // "nobody" when this process is root, or as this user otherwise.
  void NeedUnprivileged(const std::string& dir) {
    if (::geteuid() != 0) return;
    uid_t uid = 0;
    gid_t gid = 0;
    if (!NobodyIds(&uid, &gid)) GTEST_SKIP() << "no user 'nobody'";
    ASSERT_EQ(0, ::chown(dir.c_str(), uid, gid));
  }

  bool mounted_ = false;
};

// --- The report file ---------------------------------------------------------

TEST_F(FaultsTest, DirectoryNamedLikeTheReport) {
  ShortTexts();
  ASSERT_EQ(0, ::mkdir((work_ + "/raport.txt").c_str(), 0755));
  WriteBytes(work_ + "/raport.txt/inside.txt", "keep");
  for (bool close_stderr : {false, true}) {
    Session run = OneRightAnswer();
    run.close_stderr = close_stderr;
    const Result r = Go(run);
    EXPECT_EQ(1, r.status);
    EXPECT_TRUE(r.out.size() >= std::strlen(kDialogueEnd) &&
                r.out.compare(r.out.size() - std::strlen(kDialogueEnd),
                              std::string::npos, kDialogueEnd) == 0)
        << r.out;
    EXPECT_EQ(close_stderr
                  ? ""
                  : "nie mozna zapisac pliku raport.txt: Is a directory\n",
              r.err);
    EXPECT_TRUE(S_ISDIR(Mode(work_ + "/raport.txt")));
    EXPECT_EQ("keep", ReadBytes(work_ + "/raport.txt/inside.txt"));
    EXPECT_EQ((std::set<std::string>{"inside.txt"}),
              Names(work_ + "/raport.txt"));
    // No temporary file left behind, and no stray text in the files.
    EXPECT_EQ((std::set<std::string>{"kneg.txt", "kpoz.txt", "raport.txt"}),
              Names(work_));
    EXPECT_EQ("!\n", ReadBytes(work_ + "/kpoz.txt"));
    EXPECT_EQ("?\n", ReadBytes(work_ + "/kneg.txt"));
  }
}

TEST_F(FaultsTest, ReadOnlyDirectoryKeepsTheOldReport) {
  ShortTexts();
  WriteBytes(work_ + "/raport.txt", kOldReport);
  NeedUnprivileged(work_);
  if (IsSkipped()) return;
  ASSERT_EQ(0, ::chmod(work_.c_str(), 0555));
  Session run = OneRightAnswer();
  run.unprivileged = true;
  const Result r = Go(run);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("nie mozna zapisac pliku raport.txt: Permission denied\n", r.err);
  EXPECT_NE(std::string::npos, r.out.find(kDialogueEnd)) << r.out;
  EXPECT_EQ(kOldReport, ReadBytes(work_ + "/raport.txt"));
  EXPECT_EQ((std::set<std::string>{"kneg.txt", "kpoz.txt", "raport.txt"}),
            Names(work_));
}

TEST_F(FaultsTest, ReadOnlyOldReportIsReplacedByAnOrdinaryFile) {
  ShortTexts();
  WriteBytes(work_ + "/raport.txt", kOldReport);
  NeedUnprivileged(work_);
  if (IsSkipped()) return;
  ASSERT_EQ(0, ::chmod((work_ + "/raport.txt").c_str(), 0444));
  Session run = OneRightAnswer();
  run.unprivileged = true;
  const Result r = Go(run);
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_NE(std::string::npos, r.out.find(kDialogueEnd)) << r.out;
  EXPECT_EQ(kReportOneRight, ReadBytes(work_ + "/raport.txt"));
  EXPECT_EQ(S_IFREG | 0644, Mode(work_ + "/raport.txt"));  // umask 022
  EXPECT_EQ((std::set<std::string>{"kneg.txt", "kpoz.txt", "raport.txt"}),
            Names(work_));
}

TEST_F(FaultsTest, SymbolicLinkIsReplacedAndItsTargetKept) {
  ShortTexts();
  WriteBytes(root_ + "/outside.txt", kOldReport);
  ASSERT_EQ(0, ::symlink("../outside.txt", (work_ + "/raport.txt").c_str()));
  const Result r = Go(OneRightAnswer());
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_TRUE(S_ISREG(Mode(work_ + "/raport.txt")));
  EXPECT_EQ(kReportOneRight, ReadBytes(work_ + "/raport.txt"));
  EXPECT_EQ(kOldReport, ReadBytes(root_ + "/outside.txt"));
}

TEST_F(FaultsTest, FullFileSystemKeepsTheOldReport) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  // A mount namespace of this test process alone: the tmpfs vanishes with
  // it whatever happens.
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    GTEST_SKIP() << "no mount namespace: " << std::strerror(errno);
  }
  if (::mount("tmpfs", work_.c_str(), "tmpfs", 0, "size=32k,mode=0755") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
  }
  mounted_ = true;
  ShortTexts();
  WriteBytes(work_ + "/raport.txt", kOldReport);
  // Fill every remaining block.
  const int fd = ::open((work_ + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_LE(0, fd);
  const std::string block(4096, 'x');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  EXPECT_EQ(ENOSPC, errno);
  while (::write(fd, block.data(), 1) > 0) {
  }
  ::close(fd);

  const Result r = Go(OneRightAnswer());
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("nie mozna zapisac pliku raport.txt: No space left on device\n",
            r.err);
  EXPECT_NE(std::string::npos, r.out.find(kDialogueEnd)) << r.out;
  EXPECT_EQ(kOldReport, ReadBytes(work_ + "/raport.txt"));
  EXPECT_EQ("!\n", ReadBytes(work_ + "/kpoz.txt"));
  EXPECT_EQ(
      (std::set<std::string>{"filler", "kneg.txt", "kpoz.txt", "raport.txt"}),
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
