// Reference models of the kernel's input grammars, written out on their
// own without looking at how the kernel reads its input: the integer
// conversion and the line rules. The fuzz targets and the soak test compare
// the kernel with them.

#ifndef ILOCZYNEK_TESTKIT_REFERENCE_MODELS_H_
#define ILOCZYNEK_TESTKIT_REFERENCE_MODELS_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ilo::testing {

struct ModelNumber {
  bool ok = false;
  std::int32_t value = 0;
  bool operator==(const ModelNumber& other) const {
    return ok == other.ok && (!ok || value == other.value);
  }
};

// The standard integer conversion, step by step as its grammar reads:
// blanks (code 32), one optional sign, a decimal number or a prefix "$",
// "x", "X", "0x", "0X" with hexadecimal digits, and nothing after. The text
// ends at its first NUL. Decimal values must fit 32 signed bits; hexadecimal
// numbers may have at most eight digits after their leading zeros and are
// two's complement.
inline ModelNumber ModelParseInteger(std::string_view text) {
  const std::size_t end = std::min(text.find('\0'), text.size());
  std::size_t i = 0;
  while (i < end && text[i] == ' ') ++i;
  bool minus = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
  int base = 10;
  if (i < end && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    i += 1;
  } else if (i + 1 < end && text[i] == '0' &&
             (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::vector<int> digits;
  for (; i < end; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    const std::size_t at = kDigits.find(c);
    if (at == std::string_view::npos || at >= static_cast<std::size_t>(base)) {
      return {};
    }
    digits.push_back(static_cast<int>(at));
  }
  if (digits.empty()) return {};
  const auto first = std::find_if(digits.begin(), digits.end(),
                                  [](int digit) { return digit != 0; });
  const auto significant = static_cast<std::size_t>(digits.end() - first);
  if (significant > (base == 16 ? 8u : 10u)) return {};
  std::uint64_t magnitude = 0;
  for (auto digit = first; digit != digits.end(); ++digit) {
    magnitude = magnitude * static_cast<std::uint64_t>(base) +
                static_cast<std::uint64_t>(*digit);
  }
  std::uint32_t bits = 0;
  if (base == 16) {
    bits = static_cast<std::uint32_t>(magnitude);
    if (minus) bits = ~bits + 1u;
  } else {
    if (magnitude > (minus ? 2147483648u : 2147483647u)) return {};
    bits = static_cast<std::uint32_t>(magnitude);
    if (minus) bits = ~bits + 1u;
  }
  std::int32_t value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return {true, value};
}

// The lines of a byte stream by the line rules: split at every LF; text
// after the last LF is one more line when there is any; CR bytes vanish
// from the texts. With ctrl_z_ends, the stream stops at its first Ctrl-Z.
inline std::vector<std::string> ModelLines(std::string_view bytes,
                                           bool ctrl_z_ends) {
  if (ctrl_z_ends) bytes = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t lf = bytes.find('\n', start);
    std::size_t stop = lf == std::string_view::npos ? bytes.size() : lf;
    std::string line;
    for (std::size_t i = start; i < stop; ++i) {
      if (bytes[i] != '\r') line += bytes[i];
    }
    lines.push_back(line);
    start = stop + 1;
  }
  return lines;
}

// A message file's bytes as the text that its lines are taken from: a
// UTF-8 mark dropped, UTF-16 after its mark (either byte order) written
// as UTF-8, anything else as it stands. Written for clarity: the whole file
// is decoded at once, code point by code point.
inline std::string ModelText(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
  const bool le = bytes.substr(0, 2) == "\xFF\xFE";
  const bool be = bytes.substr(0, 2) == "\xFE\xFF";
  if (!le && !be) return std::string(bytes);
  std::vector<std::uint32_t> units;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(le ? a + 256u * b : 256u * a + b);
  }
  std::vector<std::uint32_t> codes;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t u = units[i];
    const bool high = u >= 0xD800 && u < 0xDC00;
    const bool low = u >= 0xDC00 && u < 0xE000;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      codes.push_back(0x10000 + (u - 0xD800) * 0x400 + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      codes.push_back(high || low ? 0xFFFD : u);
    }
  }
  if (bytes.size() % 2 == 1) codes.push_back(0xFFFD);  // the odd last byte
  std::string text;
  for (std::uint32_t c : codes) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 + c / 64);
      text += static_cast<char>(0x80 + c % 64);
    } else if (c < 0x10000) {
      text += static_cast<char>(0xE0 + c / 4096);
      text += static_cast<char>(0x80 + c / 64 % 64);
      text += static_cast<char>(0x80 + c % 64);
    } else {
      text += static_cast<char>(0xF0 + c / 262144);
      text += static_cast<char>(0x80 + c / 4096 % 64);
      text += static_cast<char>(0x80 + c / 64 % 64);
      text += static_cast<char>(0x80 + c % 64);
    }
  }
  return text;
}

}  // namespace ilo::testing

#endif  // ILOCZYNEK_TESTKIT_REFERENCE_MODELS_H_
