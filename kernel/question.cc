// Drawing pairs, prompting, reading entries and judging them.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "kernel/iloczynek.h"
#include "kernel/line_reader.h"

namespace ilo {
namespace {

// The generator's whole state: 0 at start, set by Reseed, advanced by
// RandomBelow.
std::uint32_t seed = 0;

constexpr std::uint32_t kMultiplier = 134775813;  // 0x08088405
constexpr std::size_t kMaxTokenLength = 32;

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads hexadecimal digits, at most eight of them significant.
Conversion ParseHex(std::string_view digits, bool negative) {
  if (digits.empty()) return {};
  std::uint32_t value = 0;
  int significant = 0;
  for (char c : digits) {
    int digit = HexDigitValue(c);
    if (digit < 0) return {};
    if (significant > 0 || digit != 0) ++significant;
    if (significant > 8) return {};
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  if (negative) value = 0u - value;
  return {true, static_cast<std::int32_t>(value)};
}

Conversion ParseDecimal(std::string_view digits, bool negative) {
  if (digits.empty()) return {};
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return {};
    value = value * 10 + (c - '0');
    if (value > limit) return {};
  }
  return {true, static_cast<std::int32_t>(negative ? -value : value)};
}

}  // namespace

const std::string_view kAttributionLine =
    "Iloczynek - cwiczenie tabliczki mnozenia, wolne oprogramowanie na "
    "licencji MIT";

void WriteBanner(Platform& platform, std::string_view version) {
  WriteTitledBanner(platform, "wersja " + std::string(version));
}

void WriteTitledBanner(Platform& platform, std::string_view title) {
  std::string banner = "--== Iloczynek - ";
  banner.append(title).append(" ==--").append(kLineEnd);
  platform.Write(banner);
  std::string attribution(kAttributionLine);
  attribution.append(kLineEnd);
  platform.Write(attribution);
}

void Reseed(Platform& platform) { seed = platform.ClockCounter(); }

std::uint32_t RandomBelow(std::uint32_t range) {
  seed = seed * kMultiplier + 1;
  return static_cast<std::uint32_t>(
      (static_cast<std::uint64_t>(seed) * range) >> 32);
}

std::uint32_t CurrentSeed() { return seed; }

Pair DrawPair(Platform& platform, std::uint32_t range) {
  Reseed(platform);
  Pair pair;
  pair.left = static_cast<std::int32_t>(RandomBelow(range));
  pair.right = static_cast<std::int32_t>(RandomBelow(range));
  return pair;
}

void WritePrompt(Platform& platform, std::int32_t question, Pair pair) {
  std::string prompt(kLineEnd);
  prompt.append(std::to_string(question))
      .append(") ")
      .append(std::to_string(pair.left))
      .append(" x ")
      .append(std::to_string(pair.right))
      .append(" = ");
  platform.Write(prompt);
}

bool FormFits(Pair pair, QuestionForm form) {
  switch (form) {
    case QuestionForm::kQuotient:
      return pair.right != 0;
    case QuestionForm::kMissingFactor:
      return pair.left != 0;
    case QuestionForm::kProduct:
      break;
  }
  return true;
}

std::int32_t FormAnswer(Pair pair, QuestionForm form) {
  switch (form) {
    case QuestionForm::kQuotient:
      return pair.left;
    case QuestionForm::kMissingFactor:
      return pair.right;
    case QuestionForm::kProduct:
      break;
  }
  return pair.Product();
}

void WritePrompt(Platform& platform, std::int32_t question, Pair pair,
                 QuestionForm form) {
  if (form == QuestionForm::kProduct) {
    WritePrompt(platform, question, pair);
    return;
  }
  std::string prompt(kLineEnd);
  prompt.append(std::to_string(question)).append(") ");
  if (form == QuestionForm::kQuotient) {
    prompt.append(std::to_string(pair.Product()))
        .append(" : ")
        .append(std::to_string(pair.right))
        .append(" = ");
  } else {
    prompt.append(std::to_string(pair.left))
        .append(" x ? = ")
        .append(std::to_string(pair.Product()))
        .append(", ? = ");
  }
  platform.Write(prompt);
}

Conversion ParseInteger(std::string_view text) {
  std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  text.remove_prefix(start);
  bool negative = false;
  if (text.front() == '-' || text.front() == '+') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return {};
  if (text.front() == '$' || text.front() == 'x' || text.front() == 'X') {
    return ParseHex(text.substr(1), negative);
  }
  if (text.size() >= 2 && text[0] == '0' &&
      (text[1] == 'x' || text[1] == 'X')) {
    return ParseHex(text.substr(2), negative);
  }
  return ParseDecimal(text, negative);
}

namespace {

// The entry readers; *unended tells whether the input ended (or the wait
// for it was cut short) inside the entry's line, before its line end.
std::optional<NumberEntry> ReadNumber(Platform& platform, bool* unended) {
  ByteSource& in = platform.Input();
  // Blanks, control characters and empty lines before the token.
  for (;;) {
    std::string_view buffer = in.Peek();
    if (buffer.empty()) return std::nullopt;
    std::size_t skip = 0;
    while (skip < buffer.size() && IsBlankOrControl(buffer[skip])) ++skip;
    in.Consume(skip);
    if (skip < buffer.size()) break;
  }
  std::string token;
  for (;;) {
    std::string_view buffer = in.Peek();
    std::size_t take = 0;
    while (take < buffer.size() && token.size() + take < kMaxTokenLength &&
           !IsBlankOrControl(buffer[take])) {
      ++take;
    }
    token.append(buffer.data(), take);
    in.Consume(take);
    if (buffer.empty() || take < buffer.size() ||
        token.size() == kMaxTokenLength) {
      break;
    }
  }
  // Whatever else stands on the line is discarded.
  *unended = ReadLine(in, nullptr, CtrlZ::kIsText) != LineStatus::kLine;
  return ParseInteger(token);
}

std::optional<std::string> ReadText(Platform& platform, bool* unended) {
  ByteSource& in = platform.Input();
  try {
    std::string line;
    const LineStatus status =
        ReadLine(in, &line, CtrlZ::kIsText, kMaxEntryBytes);
    if (status == LineStatus::kEnd) return std::nullopt;
    *unended = status != LineStatus::kLine;
    return line;
  } catch (const std::bad_alloc&) {
    // No room even for the line's first bytes: the rest of it must not be
    // read as entries, so standard input is given up and the run ends as at
    // its end.
    in.Abandon();
    platform.WriteError(std::string(kInputFailure) + std::strerror(ENOMEM));
    return std::nullopt;
  }
}

}  // namespace

std::optional<NumberEntry> ReadNumberEntry(Platform& platform) {
  bool unended = false;
  return ReadNumber(platform, &unended);
}

std::optional<std::string> ReadLineEntry(Platform& platform) {
  bool unended = false;
  return ReadText(platform, &unended);
}

int RunStatus(Platform& platform) {
  return platform.Input().Failed() || platform.OutputLost() ? 1 : 0;
}

bool IsQuitNumber(const NumberEntry& entry) {
  return entry.ok && entry.value == -1;
}

bool IsQuitWord(std::string_view line) { return line == "koniec"; }

bool JudgeNumber(const NumberEntry& entry, Pair pair) {
  return entry.ok && entry.value == pair.Product();
}

bool JudgeLine(std::string_view line, Pair pair) {
  return JudgeNumber(ParseInteger(line), pair);
}

bool JudgeNumber(Platform& platform, const NumberEntry& entry, Pair pair,
                 std::uint32_t range) {
  const bool right = JudgeNumber(entry, pair);
  platform.Judged({pair.left, pair.right, range, right});
  return right;
}

bool JudgeLine(Platform& platform, std::string_view line, Pair pair,
               std::uint32_t range) {
  return JudgeNumber(platform, ParseInteger(line), pair, range);
}

bool JudgeLine(Platform& platform, std::string_view line, Pair pair,
               std::uint32_t range, QuestionForm form) {
  const NumberEntry entry = ParseInteger(line);
  const bool right = entry.ok && entry.value == FormAnswer(pair, form);
  platform.Judged({pair.left, pair.right, range, right});
  return right;
}

std::int32_t NextQuestion(std::int32_t question) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(question) + 1u);
}

namespace {

// The prompt and its entry; each instance has one caller, which takes it
// in (a function of its own would carry a name beginning "std::", which
// the page's build takes for one that never waits). An interruption that came
// before the prompt ends the run without one; one that comes while the entry is
// read ends the run too, with a line end after whatever was typed, and the
// entry is not judged. An end of input closes the line where ENTER would have:
// on every output when nothing was typed, and on a terminal after an entry that
// it cut (there it shows, and the verdict would follow it).
template <typename Entry, typename Reader>
std::optional<Entry> Ask(Platform& platform, std::int32_t question, Pair pair,
                         Reader read,
                         QuestionForm form = QuestionForm::kProduct) {
  platform.BeginEntry();
  if (platform.Interrupted() != Interruption::kNone) return std::nullopt;
  WritePrompt(platform, question, pair, form);
  bool unended = false;
  std::optional<Entry> entry = read(platform, &unended);
  const bool interrupted = platform.Interrupted() != Interruption::kNone;
  if (!entry || interrupted || (unended && platform.TypedEndLeavesLineOpen())) {
    platform.Write(kLineEnd);
  }
  if (interrupted) return std::nullopt;
  return entry;
}

}  // namespace

std::optional<NumberEntry> AskNumber(Platform& platform, std::int32_t question,
                                     Pair pair) {
  return Ask<NumberEntry>(platform, question, pair, ReadNumber);
}

std::optional<std::string> AskLine(Platform& platform, std::int32_t question,
                                   Pair pair) {
  return AskLine(platform, question, pair, QuestionForm::kProduct);
}

std::optional<std::string> AskLine(Platform& platform, std::int32_t question,
                                   Pair pair, QuestionForm form) {
  return Ask<std::string>(platform, question, pair, ReadText, form);
}

std::optional<std::string> AskLineWithin(Platform& platform,
                                         std::int32_t question, Pair pair,
                                         std::uint32_t limit_ms) {
  // The bound is set once the prompt shows: its time is the pupil's.
  const auto read = [limit_ms](Platform& on, bool* unended) {
    if (limit_ms > 0) on.SetEntryDeadline(limit_ms);
    return ReadText(on, unended);
  };
  return Ask<std::string>(platform, question, pair, read);
}

}  // namespace ilo
