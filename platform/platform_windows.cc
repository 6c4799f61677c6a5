// The platform on Windows: the console and files through Win32 handles, so
// every byte passes unchanged and every write reaches the system at once.
//
// Choices made here:
// - The C run-time's standard streams start in text mode, which would turn
//   "\r\n" into "\r\r\n" and stop reading at a Ctrl-Z byte. They are switched
//   to binary mode at start; the console itself is written and read with
//   WriteFile/ReadFile, which never translate anything.
// - End of input is a read of 0 bytes, the broken pipe of a writer that has
//   gone, or any failing read (a closed or invalid standard input); all of
//   them end the input, and only a real error sets Failed().
// - The report is written to a fresh temporary file in the same directory,
//   flushed, and moved over the old one with MoveFileExA. The old file's
//   attributes are reset to the archive attribute first, because Windows
//   refuses to replace a read-only file.

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// <windows.h> maps ReplaceFile to ReplaceFileA; the name is ours here.
#undef ReplaceFile

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace ilo {
namespace {

// Console reads and writes are kept below the sizes that older consoles
// refuse; files are read in larger pieces.
constexpr DWORD kConsoleChunk = 16 * 1024;
constexpr DWORD kFileChunk = 64 * 1024;

// The system's text for an error code, without its trailing line end.
std::string ErrorText(DWORD code) {
  char* text = nullptr;
  DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result;
  if (length > 0 && text != nullptr) result.assign(text, length);
  if (text != nullptr) ::LocalFree(text);
  while (!result.empty() && (result.back() == '\r' || result.back() == '\n' ||
                             result.back() == ' ' || result.back() == '.')) {
    result.pop_back();
  }
  if (result.empty()) result = "blad " + std::to_string(code);
  return result;
}

bool IsOpen(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// Writes all bytes to the handle, in pieces a console accepts.
bool WriteAll(HANDLE handle, std::string_view bytes) {
  if (!IsOpen(handle)) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  while (!bytes.empty()) {
    DWORD piece =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kConsoleChunk));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), piece, &written, nullptr)) {
      return false;
    }
    if (written == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

class HandleSource : public ByteSource {
 public:
  HandleSource(HANDLE handle, bool owned, DWORD chunk)
      : handle_(handle), owned_(owned), buffer_(chunk) {}
  ~HandleSource() override {
    if (owned_) ::CloseHandle(handle_);
  }
  HandleSource(const HandleSource&) = delete;
  HandleSource& operator=(const HandleSource&) = delete;

  std::string_view Peek() override {
    if (begin_ == end_ && !ended_) Fill();
    return std::string_view(buffer_.data() + begin_, end_ - begin_);
  }

  void Consume(std::size_t n) override { begin_ += n; }

  bool Failed() const override { return failed_; }

  void Abandon() override {
    begin_ = end_ = 0;
    ended_ = failed_ = true;
  }

 private:
  void Fill() {
    begin_ = end_ = 0;
    DWORD got = 0;
    if (IsOpen(handle_) &&
        ::ReadFile(handle_, buffer_.data(), static_cast<DWORD>(buffer_.size()),
                   &got, nullptr)) {
      end_ = got;
      if (got == 0) ended_ = true;
      return;
    }
    // A pipe whose writer has closed it ends like a file; anything else is a
    // read error, which ends the input as well.
    const DWORD error =
        IsOpen(handle_) ? ::GetLastError() : ERROR_INVALID_HANDLE;
    if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) {
      failed_ = true;
    }
    ended_ = true;
  }

  HANDLE handle_;
  bool owned_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

// A name for the temporary report beside `name`, unlikely to be taken.
std::string TemporaryName(const std::string& name) {
  static std::mt19937_64 generator([] {
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    return static_cast<std::uint64_t>(counter.QuadPart) ^
           (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
           ::GetTickCount();
  }());
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string result = "." + name + ".";
  for (int i = 0; i < 8; ++i) result += kDigits[generator() % 36];
  return result + ".tmp";
}

bool IsDirectory(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

class WindowsPlatform : public Platform {
 public:
  WindowsPlatform()
      : output_(::GetStdHandle(STD_OUTPUT_HANDLE)),
        input_(::GetStdHandle(STD_INPUT_HANDLE), /*owned=*/false,
               kConsoleChunk) {
    // Anything that still goes through the C run-time passes bytes unchanged.
    // A closed stream is left alone: the run-time may treat its descriptor
    // as an invalid argument.
    if (IsOpen(::GetStdHandle(STD_INPUT_HANDLE))) {
      (void)::_setmode(::_fileno(stdin), _O_BINARY);
    }
    if (IsOpen(output_)) (void)::_setmode(::_fileno(stdout), _O_BINARY);
  }

  void Write(std::string_view bytes) override {
    if (!WriteAll(output_, bytes)) {
      const DWORD error = ::GetLastError();
      WriteError("nie mozna pisac na standardowe wyjscie: " + ErrorText(error));
      ::_exit(1);
    }
  }

  void WriteError(std::string_view line) override {
    std::string text(line);
    text += "\r\n";
    (void)WriteAll(::GetStdHandle(STD_ERROR_HANDLE), text);
  }

  ByteSource& Input() override { return input_; }

  void SleepMs(std::uint32_t ms) override { ::Sleep(ms); }

  std::uint32_t ClockCounter() override {
    LARGE_INTEGER counter{};
    if (::QueryPerformanceCounter(&counter)) {
      return static_cast<std::uint32_t>(counter.QuadPart);
    }
    return static_cast<std::uint32_t>(::GetTickCount());
  }

  bool IsPresentFile(const std::string& name) override {
    const DWORD attributes = ::GetFileAttributesA(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !IsDirectory(attributes);
  }

  std::unique_ptr<ByteSource> OpenForReading(const std::string& name,
                                             std::string* error) override {
    HANDLE handle =
        ::CreateFileA(name.c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      *error = ErrorText(::GetLastError());
      return nullptr;
    }
    // Only files on disk are read, never a device or a pipe of that name.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
      ::CloseHandle(handle);
      *error = "to nie jest zwykly plik";
      return nullptr;
    }
    return std::make_unique<HandleSource>(handle, /*owned=*/true, kFileChunk);
  }

  void ResetAttributes(const std::string& name) override {
    (void)::SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  }

  bool ReplaceFile(const std::string& name, std::string_view contents,
                   std::string* error) override {
    std::string temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD code = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 100; ++attempt) {
      temporary = TemporaryName(name);
      handle = ::CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) break;
      code = ::GetLastError();
      if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) break;
    }
    if (handle == INVALID_HANDLE_VALUE) {
      *error = ErrorText(code);
      return false;
    }
    bool ok = WriteAll(handle, contents) && ::FlushFileBuffers(handle);
    if (!ok) code = ::GetLastError();
    if (!::CloseHandle(handle) && ok) {
      ok = false;
      code = ::GetLastError();
    }
    // A read-only `name` makes the move fail (the caller resets its
    // attributes first), and so does a directory.
    if (ok &&
        !::MoveFileExA(temporary.c_str(), name.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      ok = false;
      code = ::GetLastError();
    }
    if (!ok) {
      (void)::DeleteFileA(temporary.c_str());
      *error = ErrorText(code);
    }
    return ok;
  }

 private:
  HANDLE output_;
  HandleSource input_;
};

}  // namespace

std::unique_ptr<Platform> MakeSystemPlatform() {
  return std::make_unique<WindowsPlatform>();
}

}  // namespace ilo
