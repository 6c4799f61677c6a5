// The reason for a failed Windows call, as the programs and the launcher
// give it.

#include "platform/windows_api.h"
// After <windows.h>:
#include <string>

#include "platform/error_reasons.h"

namespace ilo {

std::string WindowsErrorText(unsigned long code) {
  if (const char* polish = WindowsErrorReason(code)) return polish;
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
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

}  // namespace ilo
