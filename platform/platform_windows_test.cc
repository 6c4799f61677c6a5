// The Windows platform against a real scratch directory and real handles.

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// <windows.h> maps ReplaceFile to ReplaceFileA; the name is ours here.
#undef ReplaceFile

#include <set>
#include <string>

#include "gtest/gtest.h"
#include "platform/fake_platform.h"
#include "platform/platform.h"
#include "platform/platform_test_fixture.h"
#include "platform/scratch_dir.h"

namespace ilo {
namespace {

// Creates a file holding exactly `bytes`, through the Win32 API alone.
bool Put(const std::string& name, const std::string& bytes) {
  HANDLE handle = ::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()),
                  &written, nullptr) &&
      written == bytes.size();
  return ::CloseHandle(handle) && ok;
}

// The bytes of a file, or "<missing>".
std::string Get(const std::string& name) {
  HANDLE handle = ::CreateFileA(name.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    bytes.append(buffer, got);
  }
  ::CloseHandle(handle);
  return bytes;
}

// Names in the current directory.
std::set<std::string> Names() {
  std::set<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE find = ::FindFirstFileA("*", &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.insert(name);
  } while (::FindNextFileA(find, &entry));
  ::FindClose(find);
  return names;
}

using testing::ScratchDirTest;

TEST_F(ScratchDirTest, PresenceIgnoresDirectories) {
  ASSERT_TRUE(Put("file.txt", "x"));
  ASSERT_TRUE(Put("empty.txt", ""));
  ASSERT_TRUE(::CreateDirectoryA("dir.txt", nullptr));
  EXPECT_TRUE(platform_->IsPresentFile("file.txt"));
  EXPECT_TRUE(platform_->IsPresentFile("empty.txt"));
  EXPECT_FALSE(platform_->IsPresentFile("dir.txt"));
  EXPECT_FALSE(platform_->IsPresentFile("missing.txt"));
}

TEST_F(ScratchDirTest, ReadsFilesByteForByte) {
  // Line ends of every kind and Ctrl-Z bytes must come through unchanged,
  // across many buffer fills.
  std::string bytes =
      "a\r\nb\nc\rd\x1a"
      "e\r\n\x1a\r\n";
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 31 % 256);
  ASSERT_TRUE(Put("kpoz.txt", bytes));
  std::string error;
  auto source = platform_->OpenForReading("kpoz.txt", &error);
  ASSERT_NE(nullptr, source) << error;
  EXPECT_EQ(bytes, ReadAll(*source));
  EXPECT_FALSE(source->Failed());
}

TEST_F(ScratchDirTest, OpeningFailsWithAReason) {
  ASSERT_TRUE(::CreateDirectoryA("dir.txt", nullptr));
  for (const char* name : {"missing.txt", "dir.txt"}) {
    std::string error;
    EXPECT_EQ(nullptr, platform_->OpenForReading(name, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

TEST_F(ScratchDirTest, ResetAttributesLeavesTheArchiveAttributeAlone) {
  ASSERT_TRUE(Put("raport.txt", "old"));
  const DWORD kReadOnlyHidden =
      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(::SetFileAttributesA("raport.txt", kReadOnlyHidden));
  ASSERT_EQ(kReadOnlyHidden, ::GetFileAttributesA("raport.txt"));
  platform_->ResetAttributes("raport.txt");
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE),
            ::GetFileAttributesA("raport.txt"));
  EXPECT_EQ("old", Get("raport.txt"));
  // A missing file is no error.
  platform_->ResetAttributes("missing.txt");
  EXPECT_EQ(std::set<std::string>{"raport.txt"}, Names());
}

TEST_F(ScratchDirTest, ReplaceCreatesAnOrdinaryFileByteForByte) {
  const std::string report = "line\r\n\r\nlast\r\n\x1a\n";
  std::string error;
  EXPECT_TRUE(platform_->ReplaceFile("raport.txt", report, &error)) << error;
  EXPECT_EQ(report, Get("raport.txt"));
  const DWORD attributes = ::GetFileAttributesA("raport.txt");
  EXPECT_EQ(0u,
            attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                          FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(std::set<std::string>{"raport.txt"}, Names());
}

// Windows refuses to move a file over a read-only one, so the attributes
// are reset first, as the report's writer does; wine allows the move, so
// under wine this checks the contents and attributes only.
TEST_F(ScratchDirTest, ResetThenReplaceTakesTheNameOfAReadOnlyHiddenFile) {
  ASSERT_TRUE(Put("raport.txt", "an older and longer report\r\n"));
  ASSERT_TRUE(::SetFileAttributesA(
      "raport.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                        FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
  platform_->ResetAttributes("raport.txt");
  std::string error;
  EXPECT_TRUE(platform_->ReplaceFile("raport.txt", "new\r\n", &error)) << error;
  EXPECT_EQ("new\r\n", Get("raport.txt"));
  const DWORD attributes = ::GetFileAttributesA("raport.txt");
  EXPECT_EQ(0u, attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                              FILE_ATTRIBUTE_SYSTEM));
  EXPECT_EQ(std::set<std::string>{"raport.txt"}, Names());
}

TEST_F(ScratchDirTest, ReplaceFailureLeavesNothingBehind) {
  ASSERT_TRUE(::CreateDirectoryA("raport.txt", nullptr));
  ASSERT_TRUE(Put("raport.txt\\inside.txt", "kept"));
  std::string error;
  EXPECT_FALSE(platform_->ReplaceFile("raport.txt", "new", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(std::set<std::string>{"raport.txt"}, Names());
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY),
            ::GetFileAttributesA("raport.txt") & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ("kept", Get("raport.txt\\inside.txt"));
}

// Standard input and output are taken from the process's standard handles
// when the platform is made, so a test can hand it files instead.
class StdHandleTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    saved_input_ = ::GetStdHandle(STD_INPUT_HANDLE);
    saved_output_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
  }
  void TearDown() override {
    ::SetStdHandle(STD_INPUT_HANDLE, saved_input_);
    ::SetStdHandle(STD_OUTPUT_HANDLE, saved_output_);
    for (HANDLE handle : opened_) ::CloseHandle(handle);
    ScratchDirTest::TearDown();
  }
  HANDLE Open(const std::string& name, DWORD access, DWORD disposition) {
    HANDLE handle =
        ::CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, disposition, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) opened_.push_back(handle);
    return handle;
  }

  HANDLE saved_input_ = nullptr;
  HANDLE saved_output_ = nullptr;
  std::vector<HANDLE> opened_;
};

TEST_F(StdHandleTest, WritesGoOutUnchanged) {
  HANDLE out = Open("out.txt", GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(INVALID_HANDLE_VALUE, out);
  ASSERT_TRUE(::SetStdHandle(STD_OUTPUT_HANDLE, out));
  auto platform = MakeSystemPlatform();
  platform->Write("1) 3 x 4 = ");
  platform->Write("\r\n");
  platform->Write(std::string(40000, 'x'));  // more than one console piece
  platform->Write("\n\x1a\r");
  const std::string expected =
      "1) 3 x 4 = \r\n" + std::string(40000, 'x') + "\n\x1a\r";
  const std::string written = Get("out.txt");
  EXPECT_TRUE(expected == written);  // not printed: 40 kB
}

TEST_F(StdHandleTest, InputIsReadUnchangedToItsEnd) {
  std::string bytes = "1\r\nkoniec\n\x1a\r\n";
  bytes += std::string(50000, 'z');  // more than one read
  ASSERT_TRUE(Put("in.txt", bytes));
  HANDLE in = Open("in.txt", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(INVALID_HANDLE_VALUE, in);
  ASSERT_TRUE(::SetStdHandle(STD_INPUT_HANDLE, in));
  auto platform = MakeSystemPlatform();
  EXPECT_EQ(bytes, ReadAll(platform->Input()));
  EXPECT_FALSE(platform->Input().Failed());
  EXPECT_TRUE(platform->Input().Peek().empty());  // stays at its end
}

TEST_F(StdHandleTest, UnreadableInputCountsAsItsEnd) {
  // A handle open only for writing cannot be read: the read fails.
  HANDLE wrong = Open("w.txt", GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(INVALID_HANDLE_VALUE, wrong);
  for (HANDLE input : {wrong, INVALID_HANDLE_VALUE, HANDLE{nullptr}}) {
    ASSERT_TRUE(::SetStdHandle(STD_INPUT_HANDLE, input));
    auto platform = MakeSystemPlatform();
    EXPECT_TRUE(platform->Input().Peek().empty());
    EXPECT_TRUE(platform->Input().Failed());
  }
}

TEST_F(StdHandleTest, FailingWriteEndsTheProcessWithStatusOne) {
  HANDLE in = Open("in.txt", GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(INVALID_HANDLE_VALUE, in);
  HANDLE read_only = Open("in.txt", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(INVALID_HANDLE_VALUE, read_only);
  EXPECT_EXIT(
      {
        ::SetStdHandle(STD_OUTPUT_HANDLE, read_only);
        MakeSystemPlatform()->Write("x");
      },
      ::testing::ExitedWithCode(1), "nie mozna pisac na standardowe wyjscie");
}

TEST(SystemPlatformTest, ClockMoves) {
  auto platform = MakeSystemPlatform();
  const std::uint32_t first = platform->ClockCounter();
  std::uint32_t later = first;
  for (int i = 0; i < 1000000 && later == first; ++i) {
    later = platform->ClockCounter();
  }
  EXPECT_NE(first, later);
}

}  // namespace
}  // namespace ilo
