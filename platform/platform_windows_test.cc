// The Windows platform against a real scratch directory and real handles.

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// <windows.h> maps ReplaceFile to ReplaceFileA; the name is ours here.
#undef ReplaceFile

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "platform/console_control_windows.h"
#include "platform/platform.h"
#include "platform/system_calls.h"
#include "testkit/fake_platform.h"
#include "testkit/platform_contract.h"
#include "testkit/platform_test_fixture.h"
#include "testkit/report_fault_test.h"
#include "testkit/report_faults.h"
#include "testkit/scratch_dir.h"
#include "testkit/system_platform_under_test.h"
#include "testkit/test_console_windows.h"

namespace ilo {
namespace {

using testing::PlatformFileContract;
using testing::PlatformInterruptionContract;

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

INSTANTIATE_TEST_SUITE_P(Windows, PlatformFileContract,
                         ::testing::Values(testing::PlatformKind{
                             "Windows", testing::InScratchDirectory}),
                         testing::KindName);
// The Windows platform with standard input and output pipes of the test's
// own. The console's events are handed to the platform's handler as the
// system hands them, on a thread of their own: wine cannot close a console,
// and Ctrl-C needs one (the console tests below send the real key). Events
// that come "later" come from a thread 100 ms on.
class WindowsUnderTest : public testing::SystemPlatformUnderTest {
 public:
  WindowsUnderTest()
      : saved_input_(::GetStdHandle(STD_INPUT_HANDLE)),
        saved_output_(::GetStdHandle(STD_OUTPUT_HANDLE)) {
    EXPECT_TRUE(::CreatePipe(&input_read_, &input_write_, nullptr, 0));
    EXPECT_TRUE(::CreatePipe(&output_read_, &output_write_, nullptr, 1 << 16));
    ::SetStdHandle(STD_INPUT_HANDLE, input_read_);
    ::SetStdHandle(STD_OUTPUT_HANDLE, output_write_);
  }
  ~WindowsUnderTest() override {
    for (std::thread& thread : later_) thread.join();
    EndPlatform();
    ::SetStdHandle(STD_INPUT_HANDLE, saved_input_);
    ::SetStdHandle(STD_OUTPUT_HANDLE, saved_output_);
    // The writer's end first: a read still under way then ends.
    for (HANDLE handle :
         {input_write_, input_read_, output_write_, output_read_}) {
      if (handle != nullptr) ::CloseHandle(handle);
    }
  }
  WindowsUnderTest(const WindowsUnderTest&) = delete;
  WindowsUnderTest& operator=(const WindowsUnderTest&) = delete;

  std::string Output() override {
    DWORD available = 0;
    while (output_read_ != nullptr &&
           ::PeekNamedPipe(output_read_, nullptr, 0, nullptr, &available,
                           nullptr) &&
           available > 0) {
      std::string bytes(available, '\0');
      DWORD got = 0;
      if (!::ReadFile(output_read_, bytes.data(), available, &got, nullptr)) {
        break;
      }
      output_.append(bytes.data(), got);
    }
    return output_;
  }
  void SendInput(const std::string& bytes) override {
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(input_write_, bytes.data(),
                            static_cast<DWORD>(bytes.size()), &written,
                            nullptr));
  }
  void SendInputLater(const std::string& bytes) override {
    Later([this, bytes] {
      DWORD written = 0;
      (void)::WriteFile(input_write_, bytes.data(),
                        static_cast<DWORD>(bytes.size()), &written, nullptr);
    });
  }
  // The handler returns at once for Ctrl-C; a caught hang-up holds its
  // thread, so that one is awaited until the platform tells of it.
  void InterruptNow(Interruption kind) override {
    if (kind != Interruption::kHangUp) {
      (void)OnConsoleControl(CTRL_C_EVENT);
      return;
    }
    Deliver(kind);
    for (int i = 0;
         i < 10000 && platform().Interrupted() != Interruption::kHangUp; ++i) {
      ::Sleep(1);
    }
  }
  void InterruptDuringNextWait(Interruption kind) override {
    Later([kind] { Deliver(kind); });
  }
  void InterruptDuringNextPause(Interruption kind) override {
    InterruptDuringNextWait(kind);
  }
  void LoseOutput() override {
    (void)Output();
    ::CloseHandle(output_read_);
    output_read_ = nullptr;
  }

 private:
  // As the system calls the handler: on a thread of its own, which a
  // caught hang-up holds for good.
  static void Deliver(Interruption kind) {
    std::thread(OnConsoleControl,
                kind == Interruption::kHangUp ? CTRL_CLOSE_EVENT : CTRL_C_EVENT)
        .detach();
  }
  void Later(std::function<void()> action) {
    later_.emplace_back([action = std::move(action)] {
      ::Sleep(100);
      action();
    });
  }

  HANDLE saved_input_;
  HANDLE saved_output_;
  HANDLE input_read_ = nullptr;
  HANDLE input_write_ = nullptr;
  HANDLE output_read_ = nullptr;
  HANDLE output_write_ = nullptr;
  std::string output_;
  std::vector<std::thread> later_;
};

INSTANTIATE_TEST_SUITE_P(Windows, PlatformInterruptionContract,
                         ::testing::Values(testing::PlatformKind{
                             "Windows",
                             [](const testing::ContractBody& body) {
                               testing::ScratchDir scratch(
                                   testing::ScratchDir::kEnter);
                               WindowsUnderTest windows;
                               body(windows);
                             }}),
                         testing::KindName);

using testing::HasConsoleOrRunsInOne;
using testing::ReadFileBytes;
using testing::ReportFaultTest;
using testing::ScratchDirTest;

// The attributes change only when the replacement goes ahead: a failure
// before the move (a folder that refuses new files) leaves them as they
// were, and a move that fails (the old file held open by another program)
// puts them back.
TEST_F(ScratchDirTest,
       ResetAttributesChangesNothingUnlessTheReplacementGoesOn) {
  const DWORD kReadOnlyHidden =
      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  for (const bool create_refused : {true, false}) {
    SCOPED_TRACE(create_refused ? "the new file refused" : "the move refused");
    testing::ReportFaults faults;
    const std::unique_ptr<Platform> platform =
        MakeSystemPlatform(faults.Calls());
    ASSERT_TRUE(Put("raport.txt", "old"));
    ASSERT_TRUE(::SetFileAttributesA("raport.txt", kReadOnlyHidden));
    platform->ResetAttributes("raport.txt");
    EXPECT_EQ(kReadOnlyHidden, ::GetFileAttributesA("raport.txt"));
    std::string error;
    {
      HANDLE held = INVALID_HANDLE_VALUE;
      if (create_refused) {
        faults.Fail(testing::ReportFaults::kCreate, 1, ERROR_ACCESS_DENIED);
      } else {
        held = ::CreateFileA("raport.txt", GENERIC_READ, FILE_SHARE_READ,
                             nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
      }
      EXPECT_FALSE(platform->ReplaceFile("raport.txt", "new", &error));
      if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(kReadOnlyHidden, ::GetFileAttributesA("raport.txt"));
    EXPECT_EQ("old", ReadFileBytes("raport.txt"));
    EXPECT_EQ(std::set<std::string>{"raport.txt"}, Names());
    ASSERT_TRUE(::SetFileAttributesA("raport.txt", FILE_ATTRIBUTE_NORMAL));
  }
  // A missing file is no error.
  platform_->ResetAttributes("missing.txt");
  std::string error;
  EXPECT_TRUE(platform_->ReplaceFile("missing.txt", "new", &error)) << error;
}

TEST_F(ScratchDirTest, ReplaceCreatesAFileWithoutSpecialAttributes) {
  std::string error;
  EXPECT_TRUE(platform_->ReplaceFile("raport.txt", "new\r\n", &error)) << error;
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
  EXPECT_EQ("new\r\n", ReadFileBytes("raport.txt"));
  const DWORD attributes = ::GetFileAttributesA("raport.txt");
  EXPECT_EQ(0u, attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                              FILE_ATTRIBUTE_SYSTEM));
  EXPECT_EQ(std::set<std::string>{"raport.txt"}, Names());
}

// --- Faults of the report's file operations ------------------------------

// The system's text for an error, as the platform gives it in a reason
// that has no Polish text.
std::string SystemText(DWORD code) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result(text != nullptr ? text : "", length);
  if (text != nullptr) ::LocalFree(text);
  while (!result.empty() &&
         std::string("\r\n .").find(result.back()) != std::string::npos) {
    result.pop_back();
  }
  return result;
}

// The shared table (testkit/report_fault_test.cc), with the errors as this
// system codes and words them; a refused move fails as any other step.
testing::ReportSystem WindowsReportSystem() {
  using testing::FileError;
  testing::ReportSystem system{"Windows", {}, /*writes_in_place=*/false};
  system.errors = {
      {FileError::kDiskFull, {ERROR_DISK_FULL, "brak miejsca na dysku"}},
      {FileError::kIoError, {ERROR_IO_DEVICE, "blad wejscia/wyjscia"}},
      {FileError::kCrossDevice,
       {ERROR_NOT_SAME_DEVICE, SystemText(ERROR_NOT_SAME_DEVICE)}},
      {FileError::kBusy,
       {ERROR_SHARING_VIOLATION, SystemText(ERROR_SHARING_VIOLATION)}},
      {FileError::kDenied, {ERROR_ACCESS_DENIED, "brak uprawnien"}},
      {FileError::kExists, {ERROR_FILE_EXISTS, SystemText(ERROR_FILE_EXISTS)}}};
  return system;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ReportFaultTest,
    ::testing::ValuesIn(testing::ReportFaultCases(WindowsReportSystem())),
    testing::ReportFaultName);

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
  const std::string written = ReadFileBytes("out.txt");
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

// The characters of the console's current line up to the cursor.
std::wstring CurrentLine(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(console, &info)) return L"<no screen>";
  std::wstring line(static_cast<std::size_t>(info.dwCursorPosition.X), L' ');
  DWORD got = 0;
  COORD start{0, info.dwCursorPosition.Y};
  if (!line.empty() &&
      !::ReadConsoleOutputCharacterW(
          console, line.data(), static_cast<DWORD>(line.size()), start, &got)) {
    return L"<unreadable>";
  }
  line.resize(got);
  return line;
}

// The console's output code page follows a UTF-8 message text for the rest
// of the run and is put back when the platform goes; other texts, and
// output that is no console, leave it alone. A UTF-8 text typed byte by
// byte shows its letters. Under ctest output is a pipe and there is no
// console: the test then runs again in a process that has one.
TEST(ConsoleCodePageTest, Utf8TextSwitchesTheConsoleUntilTheEnd) {
  if (!HasConsoleOrRunsInOne()) return;
  HANDLE console = ::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, console);
  const HANDLE saved_output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  const UINT saved_code_page = ::GetConsoleOutputCP();
  ASSERT_TRUE(::SetConsoleOutputCP(852));
  ASSERT_EQ(852u, ::GetConsoleOutputCP());

  // "Swietnie! zolw" with the Polish letters, in UTF-8 and in code page 852.
  const std::string utf8 = "\xc5\x9awietnie! \xc5\xbc\xc3\xb3\xc5\x82w";
  const std::string cp852 = "\x97wietnie! \xbe\xa2\x88w";
  const std::wstring shown = L"\x015awietnie! \x017c\x00f3\x0142w";
  struct Case {
    bool console;
    std::vector<std::string> texts;
    UINT while_typing;
    std::wstring last_line;  // as the console shows it
    const char* what;
  };
  const Case cases[] = {
      {true, {"Dobrze"}, 852, L"Dobrze", "plain ASCII"},
      {true, {"Zle", cp852}, 852, shown, "a file written for the console"},
      {true, {"Dobrze", utf8}, CP_UTF8, shown, "UTF-8"},
      {true, {utf8, "Zle"}, CP_UTF8, L"Zle", "UTF-8 first, for the whole run"},
      {false, {utf8}, 852, L"", "output to a file"},
  };
  for (const Case& c : cases) {
    HANDLE file = INVALID_HANDLE_VALUE;
    if (!c.console) {
      char temp[MAX_PATH];
      char name[MAX_PATH];
      ASSERT_NE(0u, ::GetTempPathA(sizeof temp, temp));
      ASSERT_NE(0u, ::GetTempFileNameA(temp, "ilo", 0, name));
      file = ::CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, file);
    }
    ASSERT_TRUE(::SetStdHandle(STD_OUTPUT_HANDLE, c.console ? console : file));
    std::wstring last_line;
    {
      auto platform = MakeSystemPlatform();
      for (const std::string& text : c.texts) {
        platform->Write("\r\n");
        platform->WillType(text);
        for (const char byte : text) platform->Write(std::string(1, byte));
      }
      EXPECT_EQ(c.while_typing, ::GetConsoleOutputCP()) << c.what;
      if (c.console) last_line = CurrentLine(console);
    }
    EXPECT_EQ(852u, ::GetConsoleOutputCP()) << c.what << ", after the run";
    EXPECT_TRUE(c.last_line == last_line) << c.what;
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  }

  ::SetStdHandle(STD_OUTPUT_HANDLE, saved_output);
  ::SetConsoleOutputCP(saved_code_page);
  ::CloseHandle(console);
}

// Ctrl-C and Ctrl-Break on the console, sent with GenerateConsoleCtrlEvent
// to every process on it. A handler of the test's own takes any event that
// comes when no platform is there to take it.
class ConsoleControlTest : public ::testing::Test {
 protected:
  static BOOL WINAPI Swallow(DWORD /*event*/) { return TRUE; }
  void SetUp() override {
    ASSERT_TRUE(::SetConsoleCtrlHandler(Swallow, TRUE));
    saved_input_ = ::GetStdHandle(STD_INPUT_HANDLE);
  }
  void TearDown() override {
    ::SetStdHandle(STD_INPUT_HANDLE, saved_input_);
    for (HANDLE handle : {read_end_, write_end_}) {
      if (handle != nullptr) ::CloseHandle(handle);
    }
    ::SetConsoleCtrlHandler(Swallow, FALSE);
  }

  // Makes standard input a pipe whose other end the test writes.
  void InputFromPipe() {
    ASSERT_TRUE(::CreatePipe(&read_end_, &write_end_, nullptr, 0));
    ASSERT_TRUE(::SetStdHandle(STD_INPUT_HANDLE, read_end_));
  }
  void Send(const std::string& bytes) {
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(write_end_, bytes.data(),
                            static_cast<DWORD>(bytes.size()), &written,
                            nullptr));
  }

  // Presses Ctrl-C and waits until the platform reports an interruption
  // (the handler runs on a thread of its own); gives up after 10 s. Wine
  // can send Ctrl-C but not Ctrl-Break, which takes the same way in the
  // handler.
  static Interruption PressCtrlC(Platform& platform) {
    EXPECT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    for (int i = 0; i < 1000 && platform.Interrupted() == Interruption::kNone;
         ++i) {
      ::Sleep(10);
    }
    return platform.Interrupted();
  }

  HANDLE saved_input_ = nullptr;
  HANDLE read_end_ = nullptr;
  HANDLE write_end_ = nullptr;
};

TEST_F(ConsoleControlTest, InterruptKeysAreReportedAndEndThePauses) {
  if (!HasConsoleOrRunsInOne()) return;
  for (int run = 0; run < 2; ++run) {
    auto platform = MakeSystemPlatform();
    EXPECT_EQ(Interruption::kNone, platform->Interrupted());
    ASSERT_EQ(Interruption::kInterrupt, PressCtrlC(*platform));
    // Returns at once: ten minutes would run into the test's time limit.
    platform->SleepMs(600000);
    EXPECT_EQ(Interruption::kInterrupt, platform->Interrupted());
  }
  // A new run starts without one.
  EXPECT_EQ(Interruption::kNone, MakeSystemPlatform()->Interrupted());
}

// After BeginEntry a waiting read of standard input ends at the next
// interruption and reads as the end of input until the next BeginEntry,
// without ending the stream: the bytes that come later are read then. An
// interruption from before BeginEntry ends no wait.
TEST_F(ConsoleControlTest, AnInterruptionEndsTheWaitOfAnEntry) {
  if (!HasConsoleOrRunsInOne()) return;
  InputFromPipe();
  auto platform = MakeSystemPlatform();
  ByteSource& input = platform->Input();
  platform->BeginEntry();
  std::thread presser([&platform] {
    ::Sleep(200);
    (void)PressCtrlC(*platform);
  });
  EXPECT_TRUE(input.Peek().empty());  // waits until the key
  presser.join();
  EXPECT_EQ(Interruption::kInterrupt, platform->Interrupted());
  EXPECT_FALSE(input.Failed());

  // The closing pause after the interruption waits for ENTER.
  platform->BeginEntry();
  std::thread sender([this] {
    ::Sleep(200);
    Send("\r\n");
  });
  EXPECT_EQ("\r\n", std::string(input.Peek()));
  sender.join();
  input.Consume(2);

  // A second Ctrl-C ends that wait too.
  platform->BeginEntry();
  std::thread second([] {
    ::Sleep(200);
    EXPECT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  });
  EXPECT_TRUE(input.Peek().empty());
  second.join();
  // Reads go on reading as ended until the next entry begins, so a reader
  // that looks twice does not wait again.
  Send("late\n");
  EXPECT_TRUE(input.Peek().empty());
  platform->BeginEntry();
  EXPECT_EQ("late\n", std::string(input.Peek()));
}

TEST_F(ConsoleControlTest, AnInterruptedRunEndsAsCtrlCEndsAProgram) {
  if (!HasConsoleOrRunsInOne()) return;
  EXPECT_EXIT(
      {
        auto platform = MakeSystemPlatform();
        if (PressCtrlC(*platform) == Interruption::kInterrupt) {
          platform->ExitForInterruption();
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(static_cast<int>(STATUS_CONTROL_C_EXIT)), "");
  // Without an interruption it returns.
  MakeSystemPlatform()->ExitForInterruption();
}

// Puts key presses into the console's input buffer, as if typed.
void Type(HANDLE console, const std::wstring& keys) {
  std::vector<INPUT_RECORD> records;
  for (const wchar_t key : keys) {
    for (const BOOL down : {TRUE, FALSE}) {
      INPUT_RECORD record{};
      record.EventType = KEY_EVENT;
      record.Event.KeyEvent.bKeyDown = down;
      record.Event.KeyEvent.wRepeatCount = 1;
      record.Event.KeyEvent.wVirtualKeyCode = key == L'\r' ? VK_RETURN : 0;
      record.Event.KeyEvent.uChar.UnicodeChar = key;
      records.push_back(record);
    }
  }
  DWORD written = 0;
  ASSERT_TRUE(::WriteConsoleInputW(
      console, records.data(), static_cast<DWORD>(records.size()), &written));
}

// On a console standard input the echo is off while the program types;
// BeginEntry discards the keys pressed meanwhile and turns the echo on, a
// read that returns turns it off, and the console's mode comes back at the
// end.
TEST(ConsoleInputTest, TypeAheadIsDiscardedAndTheEchoFollowsTheEntries) {
  if (!HasConsoleOrRunsInOne()) return;
  HANDLE console = ::CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, console);
  const HANDLE saved_input = ::GetStdHandle(STD_INPUT_HANDLE);
  ASSERT_TRUE(::SetStdHandle(STD_INPUT_HANDLE, console));
  const DWORD cooked =
      ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
  ASSERT_TRUE(::SetConsoleMode(console, cooked));
  const auto echo = [console] {
    DWORD mode = 0;
    EXPECT_TRUE(::GetConsoleMode(console, &mode));
    return (mode & ENABLE_ECHO_INPUT) != 0;
  };
  {
    auto platform = MakeSystemPlatform();
    EXPECT_FALSE(echo()) << "at start";
    Type(console, L"9\r");  // pressed while no prompt showed
    platform->BeginEntry();
    EXPECT_TRUE(echo()) << "after BeginEntry";
    Type(console, L"42\r");
    EXPECT_EQ("42\r\n", std::string(platform->Input().Peek()));
    EXPECT_FALSE(echo()) << "after the read";
  }
  DWORD mode = 0;
  EXPECT_TRUE(::GetConsoleMode(console, &mode));
  EXPECT_EQ(cooked, mode & cooked) << "after the run";
  ::SetStdHandle(STD_INPUT_HANDLE, saved_input);
  ::CloseHandle(console);
}

}  // namespace
}  // namespace ilo
