// <windows.h> first: the C++ headers of mingw-w64 define NOMINMAX too.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include "testkit/test_console_windows.h"

#include <windows.h>

#include <string>

#include "gtest/gtest.h"

namespace ilo::testing {

std::string ReadFileBytes(const std::string& name) {
  HANDLE handle =
      ::CreateFileA(name.c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  // The marker keeps a file that cannot be opened apart from an empty one, which gives "".
  if (handle == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  // At the end of the file ReadFile succeeds with 0 bytes, hence the second condition.
  while (::ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    bytes.append(buffer, got);
  }
  ::CloseHandle(handle);
  return bytes;
}

long RunAgainWithConsole(std::string* output) {
  const ::testing::TestInfo* test =
      ::testing::UnitTest::GetInstance()->current_test_info();
  char self[MAX_PATH];
  char temp[MAX_PATH];
  char log[MAX_PATH];
  // With 0 as its number, GetTempFileNameA picks an unused name and creates the file, which
  // CREATE_ALWAYS then truncates.
  if (::GetModuleFileNameA(nullptr, self, sizeof self) == 0 ||
      ::GetTempPathA(sizeof temp, temp) == 0 ||
      ::GetTempFileNameA(temp, "ilo", 0, log) == 0) {
    return -1;
  }
  // TRUE makes the log's handle inheritable; the child can write to it only with this and with the
  // TRUE passed to CreateProcessA.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = ::CreateFileA(log, GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return -1;
  // The quotes keep a program path with spaces in one piece, and the filter limits the child to
  // the current test.
  std::string command = std::string("\"") + self +
                        "\" --gtest_filter=" + test->test_suite_name() + "." +
                        test->name();
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  startup.hStdOutput = out;
  startup.hStdError = out;
  PROCESS_INFORMATION child{};
  ::SetEnvironmentVariableA("ILO_TEST_CHILD", "1");
  // The child gets a copy of this process's environment, so ILO_TEST_CHILD is set just before the
  // start and cleared right after.
  const bool started =
      ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW, nullptr, nullptr, &startup, &child);
  ::SetEnvironmentVariableA("ILO_TEST_CHILD", nullptr);
  ::CloseHandle(out);
  DWORD code = static_cast<DWORD>(-1);
  if (started) {
    // After 120000 ms, two minutes, the child is ended. The second wait lets it finish ending
    // before its exit code and log are read.
    if (::WaitForSingleObject(child.hProcess, 120000) != WAIT_OBJECT_0) {
      ::TerminateProcess(child.hProcess, static_cast<UINT>(-1));
      ::WaitForSingleObject(child.hProcess, INFINITE);
    }
    if (!::GetExitCodeProcess(child.hProcess, &code)) code = -1;
    ::CloseHandle(child.hProcess);
    ::CloseHandle(child.hThread);
  }
  *output = ReadFileBytes(log);
  ::DeleteFileA(log);
  // An ended child's code 0xFFFFFFFF becomes -1 in the 32-bit long of Windows, the same value as
  // for one that never started.
  return started ? static_cast<long>(code) : -1;
}

bool HasConsoleOrRunsInOne() {
  // The code page is 0 when the process has no console.
  if (::GetConsoleOutputCP() != 0) return true;
  char child[2];
  EXPECT_EQ(0u, ::GetEnvironmentVariableA("ILO_TEST_CHILD", child, 2))
      << "no console in the child process either";
  std::string output;
  EXPECT_EQ(0, RunAgainWithConsole(&output)) << output;
  // Exit code 0 alone is not enough, as a filter that matches no test can give it too.
  EXPECT_NE(std::string::npos, output.find("[  PASSED  ] 1 test")) << output;
  return false;
}

}  // namespace ilo::testing
