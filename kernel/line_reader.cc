#include "kernel/line_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace ilo {
namespace {

constexpr char kCtrlZ = '\x1a';

// Index of the first `byte` in `bytes`, or bytes.size(). An empty view
// may have no data at all, which memchr must not be given.
std::size_t Find(std::string_view bytes, char byte) {
  if (bytes.empty()) return 0;
  const void* at = std::memchr(bytes.data(), byte, bytes.size());
  return at == nullptr ? bytes.size()
                       : static_cast<std::size_t>(static_cast<const char*>(at) -
                                                  bytes.data());
}

#if defined(__SSE2__) || defined(_M_X64)

// SSE2 is part of every x86-64 processor; a portable version follows for
// the other machines.

// The number of LF bytes in `bytes`, sixteen at a time: each compare gives
// 0 or -1 per byte, so subtracting it counts up to 255 per byte lane before
// the lanes must be summed.
std::uint64_t CountLf(std::string_view bytes) {
  const __m128i lf = _mm_set1_epi8('\n');
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  std::uint64_t count = 0;
  while (left >= 16) {
    const std::size_t blocks = std::min<std::size_t>(left / 16, 255);
    __m128i lanes = _mm_setzero_si128();
    for (std::size_t i = 0; i < blocks; ++i, p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, lf));
    }
    left -= blocks * 16;
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::uint64_t>(_mm_extract_epi16(sums, 0)) +
             static_cast<std::uint64_t>(_mm_extract_epi16(sums, 4));
  }
  for (; left > 0; ++p, --left) count += *p == '\n' ? 1 : 0;
  return count;
}

#else

// The number of LF bytes in `bytes`, eight at a time: a byte of the word
// XOR LF is zero exactly where the word holds an LF, and the bit trick
// below sets the top bit of exactly those bytes.
std::uint64_t CountLf(std::string_view bytes) {
  constexpr std::uint64_t kLf = 0x0a0a0a0a0a0a0a0aULL;
  constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  std::uint64_t count = 0;
  for (; left >= 8; p += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    word ^= kLf;
    const std::uint64_t zero = ~(((word & kLow7) + kLow7) | word | kLow7);
    // Each byte of zero >> 7 is 0 or 1; the product sums them in its top
    // byte.
    count += ((zero >> 7) * kOnes) >> 56;
  }
  for (; left > 0; ++p, --left) count += *p == '\n' ? 1 : 0;
  return count;
}

#endif

// Appends `bytes` to *text without their CR bytes, as long as *text holds
// fewer than `limit` bytes; the rest is dropped.
void AppendWithoutCr(std::string_view bytes, std::string* text,
                     std::size_t limit) {
  while (!bytes.empty() && text->size() < limit) {
    const std::size_t run = Find(bytes, '\r');
    text->append(bytes.data(), std::min(run, limit - text->size()));
    bytes.remove_prefix(run == bytes.size() ? run : run + 1);
  }
}

bool IsContinuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence that `byte` begins, 0 if it begins none.
std::size_t SequenceLength(char byte) {
  const auto b = static_cast<unsigned char>(byte);
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// Reads the line keeping one byte beyond `limit`, which tells whether the
// bound splits a character, and cuts it there.
LineStatus ReadBoundedLine(ByteSource& in, std::string* text, CtrlZ ctrl_z,
                           std::size_t limit);

}  // namespace

std::size_t CutBound(std::string_view text, std::size_t limit) {
  if (text.size() <= limit || !IsContinuation(text[limit])) return limit;
  for (std::size_t back = 1; back <= 3 && back <= limit; ++back) {
    const char byte = text[limit - back];
    if (IsContinuation(byte)) continue;
    return SequenceLength(byte) > back ? limit - back : limit;
  }
  return limit;
}

LineStatus ReadLine(ByteSource& in, std::string* text, CtrlZ ctrl_z,
                    std::size_t limit) {
  if (text == nullptr || limit == std::string::npos) {
    return ReadBoundedLine(in, text, ctrl_z, limit);
  }
  const LineStatus status = ReadBoundedLine(in, text, ctrl_z, limit + 1);
  if (text->size() > limit) text->resize(CutBound(*text, limit));
  return status;
}

namespace {

LineStatus ReadBoundedLine(ByteSource& in, std::string* text, CtrlZ ctrl_z,
                           std::size_t limit) {
  if (text != nullptr) text->clear();
  bool started = false;
  for (;;) {
    std::string_view buffer = in.Peek();
    if (buffer.empty()) {
      return started ? LineStatus::kUnended : LineStatus::kEnd;
    }
    const std::size_t stop = Find(buffer, '\n');
    if (ctrl_z == CtrlZ::kEndsFile) {
      const std::size_t at = Find(buffer.substr(0, stop), kCtrlZ);
      if (at < stop) {
        if (text != nullptr) AppendWithoutCr(buffer.substr(0, at), text, limit);
        // Nothing after the marker is read.
        return started || at > 0 ? LineStatus::kLastLine : LineStatus::kEnd;
      }
    }
    started = true;
    if (text != nullptr) AppendWithoutCr(buffer.substr(0, stop), text, limit);
    if (stop < buffer.size()) {
      in.Consume(stop + 1);
      return LineStatus::kLine;
    }
    in.Consume(stop);
  }
}

}  // namespace

std::uint64_t SkipLines(ByteSource& in, std::uint64_t n, CtrlZ ctrl_z) {
  std::uint64_t skipped = 0;
  bool started = false;  // bytes of an unfinished line have been consumed
  while (skipped < n) {
    std::string_view buffer = in.Peek();
    if (buffer.empty()) return started ? skipped + 1 : skipped;
    // Only the bytes before a marker belong to lines.
    std::size_t limit = buffer.size();
    if (ctrl_z == CtrlZ::kEndsFile) limit = Find(buffer, kCtrlZ);
    const bool marker = limit < buffer.size();
    std::string_view lines = buffer.substr(0, limit);
    const std::uint64_t wanted = n - skipped;
    const std::uint64_t lfs = CountLf(lines);
    if (lfs >= wanted) {
      // The last line to skip ends in this buffer.
      std::size_t end = 0;
      for (std::uint64_t i = 0; i < wanted; ++i) {
        end += Find(lines.substr(end), '\n') + 1;
      }
      in.Consume(end);
      return n;
    }
    skipped += lfs;
    if (!lines.empty()) started = lines.back() != '\n';
    in.Consume(limit);
    // Text before a marker is a last line of its own.
    if (marker) return started ? skipped + 1 : skipped;
  }
  return skipped;
}

}  // namespace ilo
