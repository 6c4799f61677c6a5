// Helpers for Windows tests that need real files and a real console. Under
// ctest the output is a pipe and the process has no console: such a test
// runs itself again in a child process that has one.

#ifndef ILOCZYNEK_TESTKIT_TEST_CONSOLE_WINDOWS_H_
#define ILOCZYNEK_TESTKIT_TEST_CONSOLE_WINDOWS_H_

#include <string>

namespace ilo::testing {

// The bytes of a file, read through the Win32 API alone, or "<missing>".
std::string ReadFileBytes(const std::string& name);

// Runs the current test again in a child process that has a console of its
// own without a window, its output going to a temporary file. Returns the
// child's exit code, or -1 if it could not be run; *output gets its output.
long RunAgainWithConsole(std::string* output);

// True if the calling test can run here, in a process with a console.
// Otherwise runs it again in a child process that has one, checks that it
// passed there, and returns false.
bool HasConsoleOrRunsInOne();

}  // namespace ilo::testing

#endif  // ILOCZYNEK_TESTKIT_TEST_CONSOLE_WINDOWS_H_
