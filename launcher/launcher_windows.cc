// The Start menu's way into the programs of an installed Iloczynek (the MSI
// package): iloczynek.exe <program>, for example iloczynek.exe ilo_10.
//
// The programs read kpoz.txt and kneg.txt and write raport.txt in the
// folder they start in, and the folder they are installed in (Program
// Files) is not the pupil's to write. So this launcher starts the program
// in the user's own folder Documents\Iloczynek (wherever the user's
// Documents are, also when a school redirects them to a network drive):
// - it makes the folder when it is missing;
// - it copies the sample kpoz.txt and kneg.txt from its own folder into it
//   only where no file of that name is there (CopyFile with bFailIfExists),
//   so a teacher's edited texts are never overwritten, and a deleted sample
//   comes back;
// - it starts the program with that folder as its working folder, on this
//   console and these standard streams, waits for it and ends with its exit
//   status.
//
// The one argument only chooses a console program's name from the build's
// table of the programs (editions/programs.tsv, program_choice.h), read as
// the UTF-16 the system hands over (GetCommandLineW), so that no code
// page's best fit turns a look-alike name into one of the table's; the
// program started is that name's .exe in the launcher's own folder, and
// nothing else from outside goes into its command line. An argument that
// is not in the table starts nothing. Ctrl-C and Ctrl-Break reach the program,
// which handles them; the launcher only waits on.
//
// When it cannot start the program, the launcher says why on standard error
// in Polish (without Polish letters, as the programs do), waits for ENTER
// where standard input is a console, so that the message stays on the
// screen of a window opened from the Start menu, and ends with status 1.

#include "platform/windows_api.h"
// The known folders (Documents); after <windows.h>.
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <string_view>
#include <vector>

#include "editions/program_table.h"
#include "launcher/program_choice.h"
#include "platform/error_reasons.h"

namespace {

using ilo::WindowsErrorText;

constexpr wchar_t kFolderName[] = L"Iloczynek";
constexpr const wchar_t* kSamples[] = {L"kpoz.txt", L"kneg.txt"};
constexpr char kPrefix[] = "iloczynek: ";

void WriteError(std::string_view text) {
  HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (error != nullptr && error != INVALID_HANDLE_VALUE) {
    (void)::WriteFile(error, text.data(), static_cast<DWORD>(text.size()),
                      &written, nullptr);
  }
}

// Says why nothing was started, holds a console window open until ENTER,
// and gives the status for that.
int Fail(const std::string& message) {
  WriteError(kPrefix + message + "\r\n");
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (input != nullptr && input != INVALID_HANDLE_VALUE &&
      ::GetConsoleMode(input, &mode)) {
    WriteError("Nacisnij klawisz ENTER...");
    (void)::FlushConsoleInputBuffer(input);
    char buffer[64];
    DWORD read = 0;
    (void)::ReadConsoleA(input, buffer, sizeof buffer, &read, nullptr);
  }
  return 1;
}

// The folder this launcher lies in, with a backslash at its end.
bool OwnFolder(std::wstring& folder) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(),
                                              static_cast<DWORD>(path.size()));
    if (length == 0) return false;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return false;
  folder = path.substr(0, slash + 1);
  return true;
}

// Documents\Iloczynek of the user who runs the launcher, made when missing.
// On failure, message says what failed.
bool PupilFolder(std::wstring& folder, std::string& message) {
  wchar_t* documents = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(
      FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &documents);
  if (FAILED(result) || documents == nullptr) {
    ::CoTaskMemFree(documents);
    message = "nie mozna znalezc folderu Dokumenty: " +
              WindowsErrorText(static_cast<DWORD>(result));
    return false;
  }
  folder = documents;
  ::CoTaskMemFree(documents);
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  folder += kFolderName;
  if (!::CreateDirectoryW(folder.c_str(), nullptr)) {
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (error != ERROR_ALREADY_EXISTS ||
        attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      message = "nie mozna utworzyc folderu Dokumenty\\Iloczynek: " +
                WindowsErrorText(
                    error == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : error);
      return false;
    }
  }
  return true;
}

// A sample message file copied where the pupil's folder has no file of its
// name; a failure is told and the program starts all the same (it then
// uses its built-in texts).
void CopySample(const std::wstring& from, const std::wstring& to,
                const wchar_t* name) {
  if (::CopyFileW((from + name).c_str(), (to + L'\\' + name).c_str(), TRUE)) {
    return;
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return;
  std::string narrow;
  for (const wchar_t* c = name; *c != L'\0'; ++c) {
    narrow += static_cast<char>(*c);
  }
  WriteError(std::string(kPrefix) + "nie mozna skopiowac pliku " + narrow +
             " do folderu Dokumenty\\Iloczynek: " + WindowsErrorText(error) +
             "\r\n");
}

// A standard handle as an inheritable copy for the program, or none.
HANDLE InheritableCopy(DWORD which) {
  HANDLE handle = ::GetStdHandle(which);
  HANDLE copy = nullptr;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(),
                         &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

// Ctrl-C and Ctrl-Break are the program's to handle; the launcher goes on
// waiting for it. Other events end the launcher as usual, not the program.
BOOL WINAPI KeepWaiting(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

// The arguments after the launcher's own name, as the system hands them
// over; none where they cannot be read.
std::vector<std::u16string> Arguments() {
  std::vector<std::u16string> arguments;
  int count = 0;
  wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (words == nullptr) return arguments;
  for (int i = 1; i < count; ++i) {
    const std::wstring_view word(words[i]);
    arguments.emplace_back(word.begin(), word.end());
  }
  ::LocalFree(static_cast<HLOCAL>(words));
  return arguments;
}

}  // namespace

int main() {
  const ilo::ProgramFacts* chosen = ilo::ChooseProgram(Arguments());
  if (chosen == nullptr) {
    return Fail("podaj jeden program: " + ilo::ConsoleProgramNames());
  }
  const std::string name(chosen->name);

  std::wstring own;
  if (!OwnFolder(own)) {
    return Fail("nie mozna ustalic folderu programow: " +
                WindowsErrorText(::GetLastError()));
  }
  std::wstring pupil;
  std::string message;
  if (!PupilFolder(pupil, message)) return Fail(message);
  for (const wchar_t* sample : kSamples) CopySample(own, pupil, sample);

  std::wstring program = own;
  for (char c : name) program += static_cast<wchar_t>(c);
  program += L".exe";
  std::wstring command = L"\"" + program + L"\"";

  (void)::SetConsoleCtrlHandler(KeepWaiting, TRUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = InheritableCopy(STD_INPUT_HANDLE);
  startup.hStdOutput = InheritableCopy(STD_OUTPUT_HANDLE);
  startup.hStdError = InheritableCopy(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started =
      ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                       0, nullptr, pupil.c_str(), &startup, &process);
  const DWORD start_error = ::GetLastError();
  for (HANDLE handle :
       {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (handle != nullptr) ::CloseHandle(handle);
  }
  if (!started) {
    return Fail("nie mozna uruchomic " + name +
                ".exe: " + WindowsErrorText(start_error));
  }
  ::CloseHandle(process.hThread);
  DWORD status = 1;
  if (::WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !::GetExitCodeProcess(process.hProcess, &status)) {
    status = 1;
  }
  ::CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
