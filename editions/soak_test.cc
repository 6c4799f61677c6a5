// Soak test: every program's main routine over the fake platform (pauses
// cost nothing) fed thousands of random input streams: random bytes,
// random lines, lines of 10 MB and more, no final line end, NUL bytes, only
// blanks, thousands of wrong answers in a row. Every run must end by itself
// with exit status 0, and its output must keep the dialogue's shape: each
// prompt numbered one above the last with factors in range, each typed line
// five blanks and a text from the right table, corrections naming the
// product, a repeated pair after a miss where the edition repeats, and a
// summary whose counts and percentages add up.
//
// ILO_SOAK_RUNS sets the streams per program (default 250), ILO_SOAK_SEED
// the random seed (default 1); the figures of each run go to standard
// output.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "editions/editions.h"
#include "gtest/gtest.h"
#include "kernel/iloczynek.h"
#include "testkit/edition_test_util.h"
#include "testkit/fake_platform.h"
#include "testkit/reference_models.h"

namespace ilo {
namespace {

using testing::CorrectionStyle;
using testing::Edition;
using testing::Editions;
using testing::Entry;
using testing::Verdicts;

// ---------------------------------------------------------------------------
// Random input.

class Streams {
 public:
  explicit Streams(std::uint64_t seed) : random_(seed) {}

  std::uint32_t Below(std::uint32_t n) {
    return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random_);
  }
  bool OneIn(std::uint32_t n) { return Below(n) == 0; }

  std::string RandomBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(Below(256));
    return bytes;
  }

  // One entry as a pupil (or a cat on the keyboard) might type it.
  std::string Word() {
    static const char* const kWords[] = {
        "",           " ",      "\t",        "koniec ",    " koniec",
        "Koniec",     "KONIEC", "abc",       "3.5",        "12abc",
        "$",          "0x",     "-",         "+",          "$2A",
        "x2a",        "0X2A",   "$FFFFFFFF", "-0",         "00",
        "-01",        "4 2",    "- 42",      "2147483648", "-2147483648",
        "$123456789", "\x1a",   "\xff\xfe",  "1e3",        "  ",
        "\x1b[A",     "koniec", "-1",
    };
    switch (Below(4)) {
      case 0:
        return kWords[Below(sizeof kWords / sizeof kWords[0])];
      case 1:
        return std::to_string(Below(101));
      case 2:
        return std::to_string(Below(901));
      default:
        return std::to_string(static_cast<std::int32_t>(Below(0xffffffffu)));
    }
  }

  std::string LineEnd() {
    switch (Below(5)) {
      case 0:
        return "\r\n";
      case 1:
        return "\r";
      default:
        return "\n";
    }
  }

  std::string RandomLines(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
      text += Word();
      if (OneIn(6)) text += " " + Word();
      if (OneIn(40)) text += std::string(1, '\0') + Word();
      text += LineEnd();
    }
    // Often no line end after the last line.
    if (!text.empty() && OneIn(2)) text.resize(text.size() - 1);
    return text;
  }

  std::string OnlyBlanks(std::size_t size) {
    static const char kBlanks[] = {' ', '\t', '\r', '\n', '\v', '\f'};
    std::string text(size, ' ');
    for (char& c : text) c = kBlanks[Below(sizeof kBlanks)];
    return text;
  }

  std::string WithNuls(std::size_t size) {
    std::string text = RandomLines(size / 4 + 1);
    for (std::size_t i = 0; i < text.size(); i += 1 + Below(5)) text[i] = '\0';
    return text;
  }

  // Answers no product can equal: 1000 and above, words, blanks.
  std::string WrongAnswers(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
      switch (Below(4)) {
        case 0:
          text += std::to_string(1000 + Below(100000));
          break;
        case 1:
          text += "zle";
          break;
        case 2:
          text += "-" + std::to_string(2 + Below(1000));
          break;
        default:
          text += "$" + std::to_string(1000 + Below(1000));  // hex >= 0x1000
          break;
      }
      text += LineEnd() == "\r\n" ? "\r\n" : "\n";
    }
    return text;
  }

  // A line of 10 MB or more, of one of three kinds, with a little around it.
  std::string HugeLine() {
    const std::size_t size = (10u << 20) + Below(1u << 20);
    std::string line;
    switch (Below(3)) {
      case 0:
        line = std::string(size, '7');
        break;
      case 1:
        line = OnlyBlanks(size);
        std::replace(line.begin(), line.end(), '\n', ' ');
        break;
      default:
        line = RandomBytes(size);
        std::replace(line.begin(), line.end(), '\n', 'x');
        break;
    }
    return RandomLines(Below(3)) + "\n" + line + (OneIn(2) ? "\n" : "") +
           RandomLines(Below(3));
  }

  // The stream for run `index`; runs 0 and 1 of every 250 carry the huge
  // line and the long row of wrong answers.
  std::string Make(std::size_t index, std::string* kind) {
    if (index % 250 == 0) {
      *kind = "huge line";
      return HugeLine();
    }
    if (index % 250 == 1) {
      *kind = "wrong answers";
      return WrongAnswers(3000);
    }
    switch (Below(5)) {
      case 0:
        *kind = "random bytes";
        return RandomBytes(Below(3000));
      case 1:
        *kind = "NUL bytes";
        return WithNuls(Below(400));
      case 2:
        *kind = "only blanks";
        return OnlyBlanks(Below(500));
      default:
        *kind = "random lines";
        return RandomLines(Below(60));
    }
  }

  // Message-file contents for 10.0: absent, empty or a few lines.
  bool MessageFile(std::string* contents) {
    if (OneIn(3)) return false;
    static const char* const kTexts[] = {"Super", "",      "Brawo!",  "  ",
                                         "Zle",   "Pudlo", "\xc5\x82"};
    contents->clear();
    const std::uint32_t lines = Below(6);
    for (std::uint32_t i = 0; i < lines; ++i) {
      *contents += kTexts[Below(sizeof kTexts / sizeof kTexts[0])];
      *contents += OneIn(2) ? "\r\n" : "\n";
    }
    if (OneIn(5)) *contents += "\x1aignored\n";
    return true;
  }

 private:
  std::mt19937_64 random_;
};

// ---------------------------------------------------------------------------
// Checking the output's shape.

// A fake platform that refuses to go on writing far beyond what the input
// could explain, so that a program that loops shows as a failure, not as a
// hang.
class BoundedPlatform : public FakePlatform {
 public:
  BoundedPlatform(std::string input, std::size_t chunk, std::size_t limit)
      : FakePlatform(std::move(input), chunk), limit_(limit) {}
  void Write(std::string_view bytes) override {
    if (++writes_ > limit_) throw std::runtime_error("runaway output");
    FakePlatform::Write(bytes);
  }

 private:
  std::size_t limit_;
  std::size_t writes_ = 0;
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ == text_.size(); }
  std::size_t pos() const { return pos_; }
  bool Eat(std::string_view literal) {
    if (text_.substr(pos_, literal.size()) != literal) return false;
    pos_ += literal.size();
    return true;
  }
  bool Peek(std::string_view literal) const {
    return text_.substr(pos_, literal.size()) == literal;
  }
  // Plain decimal: no sign, no leading zero.
  bool Number(std::int64_t* value) {
    std::size_t end = pos_;
    while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9') ++end;
    if (end == pos_ || end - pos_ > 10 ||
        (text_[pos_] == '0' && end > pos_ + 1))
      return false;
    *value = std::stoll(std::string(text_.substr(pos_, end - pos_)));
    pos_ = end;
    return true;
  }
  // Five blanks, a text, CR LF; the text goes to *text.
  bool TypedLine(std::string* text) {
    if (!Eat("     ")) return false;
    const std::size_t end = text_.find("\r\n", pos_);
    if (end == std::string_view::npos) return false;
    *text = std::string(text_.substr(pos_, end - pos_));
    pos_ = end + 2;
    return true;
  }
  std::string Rest() const { return std::string(text_.substr(pos_, 120)); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

struct RunFigures {
  std::int64_t prompts = 0;
  std::int64_t right = 0;
  std::int64_t wrong = 0;
  bool ended_by_input = false;
};

std::string_view Grade(std::int64_t percent) {
  if (percent >= 96) return "Bardzo dobry (5.0)";
  if (percent >= 81) return "Dobry (4.0)";
  if (percent >= 71) return "Dostateczny (3.0)";
  if (percent >= 51) return "Mierny (2.0)";
  return "Jedynka (1.0)";
}

// The texts PickLine may give for a message file under a shared count.
std::set<std::string> FileTexts(const FakePlatform& platform,
                                const std::string& name, std::size_t shared,
                                std::string_view default_text) {
  std::set<std::string> texts = {std::string(default_text)};
  auto file = platform.files.find(name);
  if (file == platform.files.end()) return texts;
  const std::vector<std::string> lines =
      testing::ModelLines(file->second, /*ctrl_z_ends=*/true);
  for (std::size_t k = 0; k < std::max<std::size_t>(shared, 1); ++k) {
    if (k < lines.size() && !lines[k].empty()) texts.insert(lines[k]);
  }
  return texts;
}

std::size_t CountOf(const FakePlatform& platform, const std::string& name) {
  auto file = platform.files.find(name);
  return file == platform.files.end()
             ? 0
             : testing::ModelLines(file->second, /*ctrl_z_ends=*/true).size();
}

// Checks the output of one run; returns an empty string or what is wrong.
std::string CheckShape(const Edition& edition, const BoundedPlatform& platform,
                       std::string_view input, RunFigures* figures) {
  const std::string output = platform.Output();
  Reader out(output);
  if (!out.Eat(testing::Banner(edition.version))) return "banner";

  std::int64_t range = 11;
  std::set<std::string> praise, scold;
  if (edition.verdicts == Verdicts::kFixed) {
    praise = {"Odpowiedz jest prawidlowa!"};
    scold = {"Niestety odpowiedz jest zla!!!"};
  } else if (edition.verdicts == Verdicts::kTables) {
    praise = {PraiseTexts.begin(), PraiseTexts.end()};
    scold = {ScoldTexts.begin(), ScoldTexts.end()};
  } else {
    const std::size_t shared =
        std::min(CountOf(platform, "kpoz.txt"), CountOf(platform, "kneg.txt"));
    praise = FileTexts(platform, "kpoz.txt", shared, "Bardzo dobrze");
    scold = FileTexts(platform, "kneg.txt", shared, "Bardzo zle");
  }
  if (edition.level) {
    if (!out.Eat(testing::kLevelQuestion)) {
      return "level question";
    }
    const std::vector<std::string> lines = testing::ModelLines(input, false);
    if (!lines.empty() && lines[0] == "2") range = 31;
  }

  std::int64_t question = 0;
  std::int64_t left = -1, right_factor = -1;
  bool last_wrong = false;
  for (;;) {
    // The prompt.
    std::int64_t n = 0, a = 0, b = 0;
    if (!out.Eat("\r\n") || !out.Number(&n) || !out.Eat(") ") ||
        !out.Number(&a) || !out.Eat(" x ") || !out.Number(&b) ||
        !out.Eat(" = ")) {
      return "prompt expected at " + std::to_string(out.pos()) + ": " +
             out.Rest();
    }
    if (n != ++question) return "prompt number " + std::to_string(n);
    if (a >= range || b >= range) return "factor out of range";
    if (edition.repeat_on_wrong && last_wrong &&
        (a != left || b != right_factor)) {
      return "missed pair not repeated at question " + std::to_string(n);
    }
    left = a;
    right_factor = b;
    figures->prompts = question;
    const std::string product = std::to_string(a * b);

    // The end of the run. The quit signal leaves nothing after the prompt
    // but the summary; the end of input first writes the line end that
    // stands in for ENTER.
    if (out.AtEnd() || out.Peek("\r\n\r\nIlosc zadanych pytan: ")) break;
    if (out.Peek("\r\n")) {
      out.Eat("\r\n");
      if (!out.AtEnd() && !out.Peek("\r\n\r\nIlosc zadanych pytan: ")) {
        return "unexpected line end after prompt " + std::to_string(n);
      }
      figures->ended_by_input = true;
      break;
    }

    // The verdict, with its correction line where the edition writes one.
    std::string verdict, correction;
    bool plain_correction = false;
    if (edition.correction == CorrectionStyle::kPlainBefore &&
        out.Eat("Prawidlowy wynik to ")) {
      if (!out.Eat(product + "\r\n")) return "plain correction";
      plain_correction = true;
    }
    if (!out.TypedLine(&verdict)) return "verdict line: " + out.Rest();
    bool wrong = false;
    switch (edition.correction) {
      case CorrectionStyle::kNone:
        wrong = scold.count(verdict) != 0;
        break;
      case CorrectionStyle::kPlainBefore:
        wrong = plain_correction;
        break;
      case CorrectionStyle::kTypedUnguarded:
        if (!out.TypedLine(&correction)) return "correction line";
        if (!correction.empty() &&
            correction != "Prawidlowy wynik to " + product + ".") {
          return "correction text: " + correction;
        }
        wrong = !correction.empty();
        break;
      case CorrectionStyle::kTyped:
        if (out.Peek("     Prawidlowy wynik to ")) {
          if (!out.TypedLine(&correction) ||
              correction != "Prawidlowy wynik to " + product + ".") {
            return "correction text: " + correction;
          }
          wrong = true;
        }
        break;
    }
    if ((wrong ? scold : praise).count(verdict) == 0) {
      return "verdict text not from its table: " + verdict;
    }
    ++(wrong ? figures->wrong : figures->right);
    last_wrong = wrong;
  }

  const std::int64_t asked = question - 1;
  if (asked != figures->right + figures->wrong) return "tally";
  if (edition.summary && asked > 0) {
    std::int64_t s_asked = 0, s_right = 0, s_right_pct = 0, s_wrong = 0,
                 s_wrong_pct = 0;
    const std::size_t block_start = out.pos();
    if (!out.Eat("\r\n\r\nIlosc zadanych pytan: ") || !out.Number(&s_asked) ||
        !out.Eat("\r\n  Odpowiedzi poprawnych : ") || !out.Number(&s_right) ||
        !out.Eat(" (") || !out.Number(&s_right_pct) || !out.Eat("%)\r\n") ||
        !out.Eat("  Odpowiedzi negatywnych: ") || !out.Number(&s_wrong) ||
        !out.Eat(" (") || !out.Number(&s_wrong_pct) || !out.Eat("%)\r\n")) {
      return "summary: " + out.Rest();
    }
    if (s_asked != asked || s_right != figures->right ||
        s_wrong != figures->wrong || s_right + s_wrong != s_asked ||
        s_right_pct != s_right * 100 / asked ||
        s_wrong_pct != s_wrong * 100 / asked) {
      return "summary figures do not add up";
    }
    if (edition.level && !out.Eat("\r\n")) return "10.0 summary form";
    if (!out.Eat("Otrzymana ocena to: " + std::string(Grade(s_right_pct)) +
                 "\r\n")) {
      return "grade line";
    }
    if (edition.level) {
      auto report = platform.files.find("raport.txt");
      const std::string lines =
          output.substr(block_start + 4, out.pos() - block_start - 4);
      if (report == platform.files.end() || report->second != lines) {
        return "report file differs from the summary";
      }
    }
    if (!out.Eat(testing::kClosingPause)) return "closing pause";
  } else if (edition.level && platform.files.count("raport.txt") != 0) {
    return "report written without an answer";
  }
  if (!out.AtEnd()) return "output after the end: " + out.Rest();
  if (!platform.error_lines().empty()) return "standard error written";
  return "";
}

// ---------------------------------------------------------------------------

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::stoull(value) : fallback;
}

class SoakTest : public ::testing::TestWithParam<Edition> {};

TEST_P(SoakTest, RandomStreamsEndCleanlyAndKeepTheDialogueShape) {
  const Edition& edition = GetParam();
  const std::uint64_t runs =
      std::max<std::uint64_t>(2, EnvNumber("ILO_SOAK_RUNS", 250));
  const std::uint64_t seed = EnvNumber("ILO_SOAK_SEED", 1);
  Streams streams(seed * 1000003u + std::hash<std::string>()(edition.name));

  std::int64_t questions = 0, prompts = 0, ended_by_input = 0;
  std::uint64_t bytes = 0;
  for (std::uint64_t run = 0; run < runs; ++run) {
    std::string kind;
    const std::string input = streams.Make(run, &kind);
    bytes += input.size();
    const std::size_t chunk = streams.OneIn(3) ? 1 + streams.Below(16) : 65536;
    BoundedPlatform platform(input, chunk, 200 * input.size() + 10000);
    platform.SetClock(static_cast<std::uint32_t>(streams.Below(0xffffffffu)),
                      streams.Below(100000));
    if (edition.verdicts == Verdicts::kFiles) {
      std::string contents;
      if (streams.MessageFile(&contents)) platform.files["kpoz.txt"] = contents;
      if (streams.MessageFile(&contents)) platform.files["kneg.txt"] = contents;
    }
    const auto files_before = platform.files;

    int status = -1;
    try {
      status = edition.main(platform);
    } catch (const std::exception& e) {
      FAIL() << edition.name << " run " << run << " (" << kind << ", seed "
             << seed << "): " << e.what();
    }
    ASSERT_EQ(0, status) << edition.name << " run " << run << " (" << kind
                         << ")";
    RunFigures figures;
    const std::string problem = CheckShape(edition, platform, input, &figures);
    ASSERT_EQ("", problem) << edition.name << " run " << run << " (" << kind
                           << ", seed " << seed << ", chunk " << chunk << ")";
    // Message files are read, never written.
    auto files_after = platform.files;
    files_after.erase("raport.txt");
    ASSERT_EQ(files_before, files_after) << edition.name << " run " << run;
    // A run that did not quit read its input to the end.
    if (figures.ended_by_input) {
      ++ended_by_input;
      ASSERT_EQ(input.size(), platform.input_consumed())
          << edition.name << " run " << run << " (" << kind << ")";
    }
    questions += figures.right + figures.wrong;
    prompts += figures.prompts;
  }
  std::cout << "soak " << edition.name << ": " << runs << " runs (seed " << seed
            << "), " << bytes << " input bytes, " << prompts << " prompts, "
            << questions << " questions answered, " << ended_by_input
            << " runs ended by the end of input\n";
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, SoakTest, ::testing::ValuesIn(Editions()),
                         [](const ::testing::TestParamInfo<Edition>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ilo
