// The real Windows programs on a console, interrupted with Ctrl-C: the run
// ends as on its quit signal, and the process ends with the status of a
// program that Ctrl-C ends. Where the test has no console (under ctest,
// output is a pipe), it runs again in a child process that has one.

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testkit/test_console_windows.h"

namespace {

using ilo::testing::HasConsoleOrRunsInOne;
using ilo::testing::ReadFileBytes;

BOOL WINAPI Swallow(DWORD /*event*/) { return TRUE; }

// The directory of this test program, where the programs are built too.
std::string BinDir() {
  char self[MAX_PATH];
  const DWORD length = ::GetModuleFileNameA(nullptr, self, sizeof self);
  std::string dir(self, length);
  return dir.substr(0, dir.find_last_of("\\/") + 1);
}

struct Case {
  const char* program;
  std::string input;     // sent at start
  std::string wait_for;  // Ctrl-C once the output holds this
  std::string output_ends_with;
  bool report;  // raport.txt written
  // A closing pause follows, which the end of input ends; without one the
  // input stays open, so the one Ctrl-C must end the run by itself.
  bool pause;
};

TEST(WindowsProgramsTest, CtrlCEndsTheRunAsItsQuitSignal) {
  if (!HasConsoleOrRunsInOne()) return;
  // The test itself takes the Ctrl-C that it sends to the whole console.
  ASSERT_TRUE(::SetConsoleCtrlHandler(Swallow, TRUE));
  char temp[MAX_PATH];
  ASSERT_NE(0u, ::GetTempPathA(sizeof temp, temp));
  const Case cases[] = {
      // Typing stops, the line is closed, the summary, the report and the
      // closing pause follow; the end of input ends the pause.
      {"ilo_10", "1\r\nx\r\n", "=      ",
       "Otrzymana ocena to: Jedynka (1.0)\r\n\r\nNacisnij klawisz ENTER...",
       true, true},
      // Nothing judged: a line end after the prompt. One Ctrl-C ends a
      // prompt's read of a line as it ends one of a number.
      {"ilo_08", "", "1) ", " = \r\n", false, false},
      {"ilo_04", "", "1) ", " = \r\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string dir = std::string(temp) + "iloczynek-ctrl-c-" +
                            std::to_string(::GetCurrentProcessId()) + "-" +
                            c.program;
    ASSERT_TRUE(::CreateDirectoryA(dir.c_str(), nullptr));
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(::CreatePipe(&read_end, &write_end, &inherit, 0));
    ::SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
    const std::string out_name = dir + "\\out.txt";
    HANDLE out = ::CreateFileA(out_name.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                               &inherit, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, out);
    std::string command = BinDir() + c.program + ".exe";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = read_end;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(::CreateProcessA(nullptr, command.data(), nullptr, nullptr,
                                 TRUE, 0, nullptr, dir.c_str(), &startup,
                                 &child))
        << command;
    ::CloseHandle(read_end);
    ::CloseHandle(out);
    DWORD written = 0;
    ::WriteFile(write_end, c.input.data(), static_cast<DWORD>(c.input.size()),
                &written, nullptr);
    for (int i = 0; i < 1000 && ReadFileBytes(out_name).find(c.wait_for) ==
                                    std::string::npos;
         ++i) {
      ::Sleep(10);
    }
    ::Sleep(150);
    EXPECT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    if (c.pause) {
      ::Sleep(500);
      ::CloseHandle(write_end);  // the end of input ends the closing pause
    }
    const DWORD waited = ::WaitForSingleObject(child.hProcess, 30000);
    if (!c.pause) ::CloseHandle(write_end);
    if (waited != WAIT_OBJECT_0) {
      ::TerminateProcess(child.hProcess, 1);
      ADD_FAILURE() << "still running";
    }
    DWORD code = 0;
    ::GetExitCodeProcess(child.hProcess, &code);
    ::CloseHandle(child.hProcess);
    ::CloseHandle(child.hThread);
    EXPECT_EQ(static_cast<DWORD>(STATUS_CONTROL_C_EXIT), code);
    const std::string output = ReadFileBytes(out_name);
    EXPECT_GE(output.size(), c.output_ends_with.size());
    EXPECT_EQ(c.output_ends_with,
              output.substr(output.size() -
                            std::min(output.size(), c.output_ends_with.size())))
        << output;
    const std::string report = ReadFileBytes(dir + "\\raport.txt");
    if (c.report) {
      EXPECT_EQ(0u, report.find("Ilosc zadanych pytan: 1\r\n")) << report;
    } else {
      EXPECT_EQ("<missing>", report);
    }
    ::DeleteFileA(out_name.c_str());
    ::DeleteFileA((dir + "\\raport.txt").c_str());
    ::RemoveDirectoryA(dir.c_str());
  }
  ::SetConsoleCtrlHandler(Swallow, FALSE);
}

}  // namespace
