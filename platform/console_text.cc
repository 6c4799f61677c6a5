#include "platform/console_text.h"

#include <cstddef>
#include <string_view>

namespace ilo {

namespace {

// What a lead byte starts: the length of its sequence (0 for a byte that
// starts none) and the range of the second byte, which rules out overlong
// forms, surrogates and values above U+10FFFF.
struct Lead {
  std::size_t length = 0;
  unsigned low = 0x80;
  unsigned high = 0xbf;
};

Lead LeadOf(unsigned byte) {
  Lead lead;
  if (byte < 0x80) {
    lead.length = 1;
  } else if (byte >= 0xc2 && byte <= 0xdf) {
    lead.length = 2;
  } else if (byte >= 0xe0 && byte <= 0xef) {
    lead.length = 3;
    if (byte == 0xe0) lead.low = 0xa0;
    if (byte == 0xed) lead.high = 0x9f;
  } else if (byte >= 0xf0 && byte <= 0xf4) {
    lead.length = 4;
    if (byte == 0xf0) lead.low = 0x90;
    if (byte == 0xf4) lead.high = 0x8f;
  }
  return lead;
}

bool IsContinuation(unsigned byte) { return byte >= 0x80 && byte <= 0xbf; }

}  // namespace

bool IsUtf8(std::string_view text) {
  const auto byte = [&text](std::size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const Lead lead = LeadOf(byte(i));
    if (lead.length == 0 || text.size() - i < lead.length) return false;
    if (lead.length > 1 &&
        (byte(i + 1) < lead.low || byte(i + 1) > lead.high)) {
      return false;
    }
    for (std::size_t k = 2; k < lead.length; ++k) {
      if (!IsContinuation(byte(i + k))) return false;
    }
    i += lead.length;
  }
  return true;
}

bool NeedsUtf8Console(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > 0x7f) return IsUtf8(text);
  }
  return false;
}

std::size_t UnfinishedUtf8Tail(std::string_view bytes) {
  const std::size_t size = bytes.size();
  for (std::size_t k = 1; k <= 3 && k <= size; ++k) {
    const auto byte = static_cast<unsigned char>(bytes[size - k]);
    if (IsContinuation(byte)) continue;
    // The last k bytes start at a lead byte: unfinished if its sequence is
    // longer and its second byte, if there, is one it allows.
    const Lead lead = LeadOf(byte);
    if (lead.length <= k) return 0;
    if (k >= 2) {
      const auto second = static_cast<unsigned char>(bytes[size - k + 1]);
      if (second < lead.low || second > lead.high) return 0;
    }
    return k;
  }
  return 0;
}

}  // namespace ilo
