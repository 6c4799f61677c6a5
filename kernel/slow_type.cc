// Typing a line character by character, like a typewriter.

#include <string_view>

#include "kernel/iloczynek.h"

namespace ilo {

void SlowTypeUnguarded(Platform& platform, std::string_view text) {
  platform.WillType(text);
  for (int i = 0; i < 5; ++i) platform.Write(" ");
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each character goes out on its own before its pause.
    platform.Write(text.substr(i, 1));
    platform.SleepMs(kTypingPauseMs);
  }
  platform.Write(kLineEnd);
}

void SlowType(Platform& platform, std::string_view text) {
  if (text.empty()) return;
  SlowTypeUnguarded(platform, text);
}

}  // namespace ilo
