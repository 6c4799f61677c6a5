// Typing a line character by character, like a typewriter.

#include <string_view>

#include "kernel/iloczynek.h"

namespace ilo {

// An interruption stops the typing where it is and closes the line; once
// the run is interrupted nothing more is typed.
void SlowTypeUnguarded(Platform& platform, std::string_view text) {
  if (platform.Interrupted() != Interruption::kNone) return;
  platform.WillType(text);
  for (int i = 0; i < 5; ++i) platform.Write(" ");
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each character goes out on its own before its pause.
    platform.Write(text.substr(i, 1));
    platform.SleepMs(kTypingPauseMs);
    if (platform.Interrupted() != Interruption::kNone) break;
  }
  platform.Write(kLineEnd);
}

void SlowType(Platform& platform, std::string_view text) {
  if (text.empty()) return;
  SlowTypeUnguarded(platform, text);
}

}  // namespace ilo
