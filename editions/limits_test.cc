// The real programs where the directory, the resource limits or the
// message files stand in the way: the report written in place where the
// directory refuses a temporary file, a file size limit, memory that runs
// out on a line read whole, and message files that cannot be reached.
//
// Permission cases run as the unprivileged user "nobody" (this process must
// be root to arrange them, as in CI); cases that cannot be arranged are
// skipped and say why.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "gtest/gtest.h"
#include "testkit/program_run.h"
#include "testkit/scratch_dir.h"

namespace {

using ilo::testing::In;
using ilo::testing::kAnswerRight;
using ilo::testing::kReportOneRight;
using ilo::testing::Names;
using ilo::testing::NobodyIds;
using ilo::testing::ReadBytes;
using ilo::testing::Result;
using ilo::testing::Session;
using ilo::testing::WriteBytes;

const char kOldReport[] = "OLD\r\n";
const char kPauseEnd[] = "\r\nNacisnij klawisz ENTER...";

bool SanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

ino_t Inode(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class LimitsTest : public ilo::testing::CopiedProgramTest {
 protected:
  void SetUp() override {
    CopiedProgramTest::SetUp();
    // One-character verdicts keep the runs short.
    ShortTexts();
  }
};

// --- The report where the directory refuses a temporary file -----------------

TEST_F(LimitsTest, ReportIsWrittenInPlaceWhereOnlyTheFileIsWritable) {
  uid_t nobody = 0;
  gid_t nobody_group = 0;
  if (::geteuid() != 0 || !NobodyIds(&nobody, &nobody_group)) {
    GTEST_SKIP() << "needs root and the user 'nobody'";
  }
  struct Case {
    const char* name;
    mode_t directory_mode;
    // Puts what stands as "raport.txt" in place (the directory is still
    // writable then).
    std::function<void(const std::string& work)> arrange;
    bool written;       // the new report stands in place of the old one
    const char* error;  // the one line on standard error, if not written
  };
  const std::string outside = root_ + "/outside.txt";
  const std::string other = root_ + "/other.txt";  // linked as the report
  const Case cases[] = {
      {"read-only directory, writable report", 0555,
       [](const std::string& work) {
         WriteBytes(work + "/raport.txt", kOldReport);
         ::chmod((work + "/raport.txt").c_str(), 0666);
       },
       true, ""},
      {"read-only directory, longer old report cut to length", 0555,
       [](const std::string& work) {
         WriteBytes(work + "/raport.txt", std::string(500, 'x'));
         ::chmod((work + "/raport.txt").c_str(), 0666);
       },
       true, ""},
      {"sticky directory, report of another user", 01777,
       [](const std::string& work) {
         WriteBytes(work + "/raport.txt", kOldReport);
         ::chmod((work + "/raport.txt").c_str(), 0666);
       },
       true, ""},
      {"read-only directory, symbolic link", 0555,
       [&outside](const std::string& work) {
         WriteBytes(outside, kOldReport);
         ::chmod(outside.c_str(), 0666);
         (void)!::symlink(outside.c_str(), (work + "/raport.txt").c_str());
       },
       false, "nie mozna zapisac pliku raport.txt: brak uprawnien\n"},
      {"read-only directory, no report yet", 0555, [](const std::string&) {},
       false, "nie mozna zapisac pliku raport.txt: brak uprawnien\n"},
      {"read-only directory, hard link to another file", 0555,
       [&other](const std::string& work) {
         WriteBytes(other, kOldReport);
         ::chmod(other.c_str(), 0666);
         (void)!::link(other.c_str(), (work + "/raport.txt").c_str());
       },
       false, "nie mozna zapisac pliku raport.txt: Too many links\n"},
      {"read-only directory, FIFO", 0555,
       [](const std::string& work) {
         ::mkfifo((work + "/raport.txt").c_str(), 0666);
       },
       false, "nie mozna zapisac pliku raport.txt: brak uprawnien\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string work = work_ + "/" + std::to_string(&c - cases);
    ASSERT_EQ(0, ::mkdir(work.c_str(), 0755));
    ShortTexts(work);
    c.arrange(work);
    const std::set<std::string> names = Names(work);
    const ino_t inode = Inode(work + "/raport.txt");
    struct stat info {};
    const bool regular = ::lstat((work + "/raport.txt").c_str(), &info) == 0 &&
                         S_ISREG(info.st_mode);
    // (A FIFO is never opened here: that would wait for a writer.)
    const std::string before =
        regular ? ReadBytes(work + "/raport.txt") : std::string();
    if (c.directory_mode != 01777) {
      ASSERT_EQ(0, ::chown(work.c_str(), nobody, nobody_group));
    }
    ASSERT_EQ(0, ::chmod(work.c_str(), c.directory_mode));
    Session run = OneRightAnswer();
    run.cwd = work;
    run.unprivileged = true;
    const Result r = Go(run);
    EXPECT_EQ(c.written ? 0 : 1, r.status);
    EXPECT_EQ(c.error, r.err);
    EXPECT_EQ(kPauseEnd, r.out.substr(r.out.size() - std::strlen(kPauseEnd)));
    EXPECT_EQ(names, Names(work));  // no temporary file left
    EXPECT_EQ(inode, Inode(work + "/raport.txt"));
    if (regular) {
      EXPECT_EQ(c.written ? std::string(kReportOneRight) : before,
                ReadBytes(work + "/raport.txt"));
    }
  }
  EXPECT_EQ(kOldReport, ReadBytes(outside));
  EXPECT_EQ(kOldReport, ReadBytes(other));
}

// A directory that keeps every name (append-only) would keep a temporary
// file for good: the report goes in place and nothing is added, also where
// the program cannot list the directory (mode 0733, run as "nobody").
TEST_F(LimitsTest, AppendOnlyDirectoryGetsNoTemporaryFile) {
  struct Case {
    const char* name;
    bool unprivileged;  // mode 0733, the report owned by "nobody"
  };
  const Case cases[] = {{"listable", false}, {"not listable", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uid_t nobody = 0;
    gid_t nobody_group = 0;
    if (c.unprivileged &&
        (::geteuid() != 0 || !NobodyIds(&nobody, &nobody_group))) {
      GTEST_SKIP() << "needs root and the user 'nobody'";
    }
    const std::string work = work_ + "/" + std::to_string(&c - cases);
    ASSERT_EQ(0, ::mkdir(work.c_str(), 0755));
    ShortTexts(work);
    WriteBytes(work + "/raport.txt", kOldReport);
    if (c.unprivileged) {
      ASSERT_EQ(0,
                ::chown((work + "/raport.txt").c_str(), nobody, nobody_group));
      ASSERT_EQ(0, ::chmod(work.c_str(), 0733));
    }
    const int dir = ::open(work.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_LE(0, dir);
    int flags = 0;
    const bool set =
        ::ioctl(dir, FS_IOC_GETFLAGS, &flags) == 0 &&
        (flags |= FS_APPEND_FL, ::ioctl(dir, FS_IOC_SETFLAGS, &flags) == 0);
    const int err = errno;
    // The flag goes again at the end, so that the scratch directory can be
    // removed.
    const std::unique_ptr<int, void (*)(int*)> unset(new int(dir), [](int* fd) {
      int now = 0;
      if (::ioctl(*fd, FS_IOC_GETFLAGS, &now) == 0) {
        now &= ~FS_APPEND_FL;
        (void)::ioctl(*fd, FS_IOC_SETFLAGS, &now);
      }
      ::close(*fd);
      delete fd;
    });
    if (!set) {
      GTEST_SKIP() << "cannot make an append-only directory: "
                   << std::strerror(err);
    }
    for (int run = 0; run < 2; ++run) {
      Session session = OneRightAnswer();
      session.cwd = work;
      session.unprivileged = c.unprivileged;
      const Result r = Go(session);
      EXPECT_EQ(0, r.status);
      EXPECT_EQ("", r.err);
      EXPECT_EQ(kReportOneRight, ReadBytes(work + "/raport.txt"));
      EXPECT_EQ((std::set<std::string>{"kneg.txt", "kpoz.txt", "raport.txt"}),
                Names(work));
    }
  }
}

// --- Resource limits -------------------------------------------------------

TEST_F(LimitsTest, FileSizeLimitFailsTheWriteLikeAFullDisk) {
  WriteBytes(work_ + "/raport.txt", kOldReport);
  Session run = OneRightAnswer();
  run.limits = {{RLIMIT_FSIZE, 0}};
  const Result r = Go(run);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("nie mozna zapisac pliku raport.txt: plik jest za duzy\n", r.err);
  EXPECT_EQ(kPauseEnd, r.out.substr(r.out.size() - std::strlen(kPauseEnd)));
  EXPECT_EQ(kOldReport, ReadBytes(work_ + "/raport.txt"));
  EXPECT_EQ((std::set<std::string>{"kneg.txt", "kpoz.txt", "raport.txt"}),
            Names(work_));
}

// The lowest limit of open files that lets the program start (the dynamic
// loader needs one beside the standard three): the run is kept whole, the
// message files are read and the report is written, since nothing holds a
// descriptor the run needs.
TEST_F(LimitsTest, LowestDescriptorLimitStillKeepsTheRun) {
  if (SanitizerBuild()) {
    // Their checks take descriptors of their own (a pipe to test memory).
    GTEST_SKIP() << "the sanitizers need descriptors of their own";
  }
  WriteBytes(work_ + "/raport.txt", kOldReport);
  for (rlim_t limit = 3; limit <= 16; ++limit) {
    Session run = OneRightAnswer();
    run.limits = {{RLIMIT_NOFILE, limit}};
    run.cwd = work_;
    const Result r = ilo::testing::RunBuiltProgram(Binary(run.program), run);
    ASSERT_FALSE(r.hung);
    if (r.status == 127) continue;  // the loader found no descriptor
    SCOPED_TRACE("RLIMIT_NOFILE " + std::to_string(limit));
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_NE(std::string::npos, r.out.find("     !\r\n")) << r.out;
    EXPECT_EQ(kPauseEnd, r.out.substr(r.out.size() - std::strlen(kPauseEnd)));
    EXPECT_EQ(kReportOneRight, ReadBytes(work_ + "/raport.txt"));
    EXPECT_EQ((std::set<std::string>{"kneg.txt", "kpoz.txt", "raport.txt"}),
              Names(work_));
    return;
  }
  ADD_FAILURE() << "the program started under no limit up to 16";
}

// A praise of 4095 bytes and then a 2-byte character, in UTF-8 and in
// UTF-16: the typed line stops before the character instead of typing its
// first byte alone. Pauses end at once (4095 of them would take minutes).
TEST_F(LimitsTest, MessageLineIsCutBeforeACharacterItWouldSplit) {
  const std::string kept(4095, 'q');
  std::u16string utf16 =
      u"\uFEFF" + std::u16string(4095, u'q') + u"\u0105zz\r\n";
  std::string utf16_bytes;
  for (const char16_t unit : utf16) {
    utf16_bytes += static_cast<char>(unit & 0xFF);
    utf16_bytes += static_cast<char>(unit >> 8);
  }
  for (const std::string& file : {kept + "\xC4\x85zz\n", utf16_bytes}) {
    WriteBytes(work_ + "/kpoz.txt", file);
    Session run = OneRightAnswer();
    run.instant_pauses = true;
    const Result r = Go(run);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_NE(std::string::npos, r.out.find("     " + kept + "\r\n"));
    EXPECT_EQ(std::string::npos, r.out.find('\xC4'));
    EXPECT_EQ(kReportOneRight, ReadBytes(work_ + "/raport.txt"));
  }
}

// A line far longer than the memory the program may take: an answer line
// keeps its first kMaxEntryBytes bytes and is judged as them, and a message
// file's line is cut, while the rest of each is read past; the run goes on
// as with short lines and nothing is reported.
TEST_F(LimitsTest, LongLinesTakeNoMoreMemory) {
  if (SanitizerBuild()) {
    GTEST_SKIP() << "the sanitizer's allocator does not run under a limit";
  }
  constexpr off_t kLine = off_t{400} << 20;  // past the limit below
  constexpr rlim_t kMemory = rlim_t{200} << 20;
  {
    SCOPED_TRACE("standard input");
    const std::string input = root_ + "/input.txt";
    WriteBytes(input, "1\nx\n");
    ASSERT_EQ(0, ::truncate(input.c_str(), 4 + kLine));  // then zero bytes
    Session run;
    run.in = In::kFile;
    run.input_file = input;
    run.limits = {{RLIMIT_AS, kMemory}};
    const Result r = Go(run);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    // Two wrong answers were judged; the end of input ended the pause.
    EXPECT_NE(std::string::npos, r.out.find("Ilosc zadanych pytan: 2\r\n"))
        << r.out.substr(0, 2000);
    EXPECT_EQ(kPauseEnd, r.out.substr(r.out.size() - std::strlen(kPauseEnd)));
    EXPECT_NE(std::string::npos,
              ReadBytes(work_ + "/raport.txt").find("negatywnych: 2 (100%)"));
  }
  {
    SCOPED_TRACE("message file");
    // One line of 300 MiB, which the CR bytes dropped leave as "Pudlo".
    const std::string scold = work_ + "/kneg.txt";
    {
      std::string block(std::size_t{1} << 20, '\r');
      const int fd = ::open(scold.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_LE(0, fd);
      bool written = ::write(fd, "Pud", 3) == 3;
      for (int i = 0; i < 300 && written; ++i) {
        written = ::write(fd, block.data(), block.size()) ==
                  static_cast<ssize_t>(block.size());
      }
      written = written && ::write(fd, "lo\n", 3) == 3;
      ::close(fd);
      if (!written) GTEST_SKIP() << "no room for a file of 300 MiB";
    }
    Session run;
    run.script = {"1\n", "x\n", "koniec\n", "\n"};
    run.limits = {{RLIMIT_AS, kMemory}};
    const Result r = Go(run);
    ::unlink(scold.c_str());
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_NE(std::string::npos, r.out.find(" =      Pudlo\r\n")) << r.out;
  }
}

// --- Message files that cannot be reached ----------------------------------

TEST_F(LimitsTest, UnreachableMessageFilesGetTheWarning) {
  const bool root = ::geteuid() == 0;
  uid_t nobody = 0;
  gid_t nobody_group = 0;
  const bool can_drop = root && NobodyIds(&nobody, &nobody_group);
  const struct {
    const char* name;
    std::function<void(const std::string& work)> arrange;
    const char* reason;
    bool unprivileged;
  } cases[] = {
      {"dangling link",
       [](const std::string& work) {
         (void)!::symlink("missing.txt", (work + "/kneg.txt").c_str());
       },
       "nie ma takiego pliku ani katalogu", false},
      {"link loop",
       [](const std::string& work) {
         (void)!::symlink("kneg.txt", (work + "/kneg.txt").c_str());
       },
       "Too many levels of symbolic links", false},
      {"target behind a directory that cannot be searched",
       [](const std::string& work) {
         ::mkdir((work + "/closed").c_str(), 0755);
         WriteBytes(work + "/closed/texts.txt", "Pudlo\n");
         ::chmod((work + "/closed").c_str(), 0600);
         (void)!::symlink("closed/texts.txt", (work + "/kneg.txt").c_str());
       },
       "brak uprawnien", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.unprivileged && !can_drop) continue;
    const std::string work = work_ + "/" + std::to_string(&c - cases);
    ASSERT_EQ(0, ::mkdir(work.c_str(), 0755));
    c.arrange(work);
    if (c.unprivileged) {
      ASSERT_EQ(0, ::chown(work.c_str(), nobody, nobody_group));
    }
    Session run;
    run.cwd = work;
    run.unprivileged = c.unprivileged;
    run.script = {"1\n", "x\n", "koniec\n", "\n"};
    const Result r = Go(run);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(std::string("nie mozna odczytac pliku kneg.txt, uzywam tekstow "
                          "wbudowanych: ") +
                  c.reason + "\n",
              r.err);
    EXPECT_NE(std::string::npos, r.out.find(" =      Bardzo zle\r\n")) << r.out;
  }
}

}  // namespace
