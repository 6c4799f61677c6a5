// Interruptions of a run over the fake platform: the interrupt key and a
// hang-up arriving while a line is typed, while a prompt waits and at the
// closing pause, in every edition.

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "editions/editions.h"
#include "gtest/gtest.h"
#include "kernel/iloczynek.h"
#include "testkit/edition_test_util.h"
#include "testkit/fake_platform.h"

namespace ilo {
namespace {

using testing::Banner;
using testing::Correction;
using testing::CorrectionStyle;
using testing::Edition;
using testing::Editions;
using testing::kClosingPause;
using testing::kLevelQuestion;
using testing::Model;
using testing::Prompt;
using testing::Typed;
using testing::TypedUnguarded;

constexpr std::uint32_t kClock = 1000;  // every draw gives the pair 4 x 7
constexpr Pair kPair{4, 7};
const char kReportOneWrong[] =
    "Ilosc zadanych pytan: 1\r\n"
    "  Odpowiedzi poprawnych : 0 (0%)\r\n"
    "  Odpowiedzi negatywnych: 1 (100%)\r\n"
    "\r\n"
    "Otrzymana ocena to: Jedynka (1.0)\r\n";

// The summary block of one wrong answer.
std::string SummaryOneWrong(SummaryForm form) {
  std::string block =
      "\r\n\r\nIlosc zadanych pytan: 1\r\n"
      "  Odpowiedzi poprawnych : 0 (0%)\r\n"
      "  Odpowiedzi negatywnych: 1 (100%)\r\n";
  if (form == SummaryForm::kEdition10) block += "\r\n";
  return block + "Otrzymana ocena to: Jedynka (1.0)\r\n";
}

// A typed line cut after its first `n` characters (n >= 1): the indent,
// each character with its pause, and the line end.
std::string TypedCut(std::string_view text, std::size_t n) {
  return Typed(text.substr(0, n));
}

// The scold text the edition draws for a wrong answer to the first pair.
std::string_view FirstScold(bool edition10) {
  if (edition10) return "Bardzo zle";
  Model model(kClock);
  model.Draw();
  return model.Scold();
}

struct Script {
  std::string input;
  std::function<void(FakePlatform&)> arrange;
};

// --- Editions 8.0 and 10.0: the run ends as on the quit word ---------------

struct ClosingCase {
  const char* name;
  std::string answers;  // after the level line in 10.0
  // Arranges the interruptions; `start` is where the answers begin in the
  // input.
  std::function<void(FakePlatform&, std::size_t start)> arrange;
  // What follows the banner (and the level question) up to the summary.
  std::function<std::string(std::string_view scold)> dialogue;
  std::size_t unread;  // input bytes the run leaves unread
  // What closes the pause: nothing at the end of input, a line end when an
  // interruption ends it.
  const char* pause_end = "";
};

const ClosingCase kClosingCases[] = {
    {"TypingCutMidLine", "5\n\nmore\n",
     [](FakePlatform& p, std::size_t) { p.InterruptAtPause(3); },
     [](std::string_view scold) {
       return Prompt(1, kPair) + TypedCut(scold, 3);
     },
     5},
    {"CorrectionCutAtItsFirstCharacter", "5\n\n",
     [](FakePlatform& p, std::size_t) { p.InterruptAtPause(11); },
     [](std::string_view scold) {
       // The eleventh pause falls in the verdict or in the correction
       // line, by the length of the verdict.
       if (scold.size() >= 11) return Prompt(1, kPair) + TypedCut(scold, 11);
       return Prompt(1, kPair) + Typed(scold) +
              TypedCut(Correction(kPair), 11 - scold.size());
     },
     0},
    {"PromptInterrupted", "5\n\n",
     [](FakePlatform& p, std::size_t start) { p.InterruptAtInput(start + 2); },
     [](std::string_view scold) {
       return Prompt(1, kPair) + Typed(scold) + Typed(Correction(kPair)) +
              Prompt(2, kPair) + "\r\n";
     },
     0},
    {"PauseEndedByASecondInterrupt", "5\nleft unread\n",
     [](FakePlatform& p, std::size_t start) {
       p.InterruptAtInput(start + 2);
       p.InterruptAtInput(start + 2);
     },
     [](std::string_view scold) {
       return Prompt(1, kPair) + Typed(scold) + Typed(Correction(kPair)) +
              Prompt(2, kPair) + "\r\n";
     },
     12, "\r\n"},
    {"EntryReadWhenTheInterruptCameIsNotJudged", "5\n28\n\n",
     [](FakePlatform& p, std::size_t start) {
       p.InterruptAtInput(start + 3);  // inside the answer 28
     },
     [](std::string_view scold) {
       // The line is closed after the half-typed entry.
       return Prompt(1, kPair) + Typed(scold) + Typed(Correction(kPair)) +
              Prompt(2, kPair) + "\r\n";
     },
     1},
};

// Only the first answer was judged: an entry that the interruption cut
// short is not announced either.
void ExpectOneWrongJudged(const FakePlatform& platform) {
  ASSERT_EQ(1u, platform.judgements.size());
  const Platform::Judgement& judged = platform.judgements[0];
  EXPECT_EQ(kPair.left, judged.left);
  EXPECT_EQ(kPair.right, judged.right);
  EXPECT_EQ(kBasicRange, judged.range);
  EXPECT_FALSE(judged.correct);
}

void PrintTo(const ClosingCase& c, std::ostream* out) { *out << c.name; }

class ClosingTest : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(ClosingTest, Edition8) {
  const ClosingCase& c = GetParam();
  FakePlatform platform(c.answers, 1);
  platform.SetClock(kClock);
  c.arrange(platform, 0);
  EXPECT_EQ(0, Ilo08Main(platform));
  EXPECT_EQ(Interruption::kInterrupt, platform.Interrupted());
  EXPECT_EQ(Banner("8.0") + c.dialogue(FirstScold(false)) +
                SummaryOneWrong(SummaryForm::kEdition8) + kClosingPause +
                c.pause_end,
            platform.Transcript());
  EXPECT_EQ(c.answers.size() - c.unread, platform.input_consumed());
  ExpectOneWrongJudged(platform);
}

TEST_P(ClosingTest, Edition10) {
  const ClosingCase& c = GetParam();
  FakePlatform platform("1\n" + c.answers, 1);
  platform.SetClock(kClock);
  platform.files["raport.txt"] = "old";
  c.arrange(platform, 2);
  EXPECT_EQ(0, Ilo10Main(platform));
  EXPECT_EQ(Interruption::kInterrupt, platform.Interrupted());
  EXPECT_EQ(Banner("10.0") + kLevelQuestion + c.dialogue(FirstScold(true)) +
                SummaryOneWrong(SummaryForm::kEdition10) + kClosingPause +
                c.pause_end,
            platform.Transcript());
  EXPECT_EQ(kReportOneWrong, platform.files["raport.txt"]);
  EXPECT_EQ(2 + c.answers.size() - c.unread, platform.input_consumed());
  ExpectOneWrongJudged(platform);
}

INSTANTIATE_TEST_SUITE_P(Interruptions, ClosingTest,
                         ::testing::ValuesIn(kClosingCases),
                         [](const ::testing::TestParamInfo<ClosingCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(InterruptionTest, NothingJudgedEndsWithALineEndOnly) {
  for (std::size_t at : {0u, 2u}) {  // at the level question, at prompt 1
    FakePlatform platform("1\nkoniec\n", 1);
    platform.SetClock(kClock);
    platform.files["raport.txt"] = "old";
    platform.InterruptAtInput(at);
    EXPECT_EQ(0, Ilo10Main(platform));
    const std::string shown =
        at == 0 ? kLevelQuestion : kLevelQuestion + Prompt(1, kPair);
    EXPECT_EQ(Banner("10.0") + shown + "\r\n", platform.Transcript());
    EXPECT_EQ("old", platform.files["raport.txt"]);
  }
  FakePlatform platform("koniec\n", 1);
  platform.SetClock(kClock);
  platform.InterruptAtInput(0);
  EXPECT_EQ(0, Ilo08Main(platform));
  EXPECT_EQ(Banner("8.0") + Prompt(1, kPair) + "\r\n", platform.Transcript());
}

// Where the terminal is told that an entry begins: right before each prompt
// and before the closing pause's text, never after writing them.
TEST(InterruptionTest, EntriesBeginBeforeEachPromptAndThePause) {
  FakePlatform platform("1\n5\n28\nkoniec\n\n");
  platform.SetClock(kClock);
  EXPECT_EQ(0, Ilo10Main(platform));
  const std::string marked = platform.MarkedTranscript();
  EXPECT_EQ(Banner("10.0") + "\r\n{entry}" + kLevelQuestion.substr(2) +
                "{entry}" + Prompt(1, kPair),
            marked.substr(0, marked.find(" = ") + 3));
  std::size_t prompts = 0;
  for (std::size_t at = marked.find(") 4 x 7 = "); at != std::string::npos;
       at = marked.find(") 4 x 7 = ", at + 1)) {
    ++prompts;
    const std::size_t line = marked.rfind("\r\n", at);
    EXPECT_EQ("{entry}", marked.substr(line - 7, 7)) << "prompt " << prompts;
  }
  EXPECT_EQ(3u, prompts);
  const std::string pause_end = "{entry}" + kClosingPause;
  EXPECT_EQ(pause_end, marked.substr(marked.size() - pause_end.size()));
}

// --- Hang-up --------------------------------------------------------------

TEST(InterruptionTest, HangUpInEdition10SavesTheReportSilently) {
  struct Case {
    const char* name;
    std::function<void(FakePlatform&)> arrange;
    std::string shown;  // the console up to the hang-up
  };
  const std::string scold = "Bardzo zle";
  const Case cases[] = {
      {"while typing",
       [](FakePlatform& p) { p.InterruptAtPause(4, Interruption::kHangUp); },
       Prompt(1, kPair) + "     B{99}a{99}r{99}d{99}"},
      {"at a prompt",
       [](FakePlatform& p) { p.InterruptAtInput(4, Interruption::kHangUp); },
       Prompt(1, kPair) + Typed(scold) + Typed(Correction(kPair)) +
           Prompt(2, kPair)},
      {"after an interrupt, at the pause",
       [](FakePlatform& p) {
         p.InterruptAtInput(4);
         p.InterruptAtInput(4, Interruption::kHangUp);
       },
       Prompt(1, kPair) + Typed(scold) + Typed(Correction(kPair)) +
           Prompt(2, kPair) + "\r\n" +
           SummaryOneWrong(SummaryForm::kEdition10) + kClosingPause},
  };
  for (const Case& c : cases) {
    FakePlatform platform("1\n5\nnever read\n", 1);
    platform.SetClock(kClock);
    c.arrange(platform);
    EXPECT_EQ(0, Ilo10Main(platform)) << c.name;
    EXPECT_TRUE(platform.hang_up_caught());
    EXPECT_EQ(Interruption::kHangUp, platform.Interrupted()) << c.name;
    EXPECT_EQ(Banner("10.0") + kLevelQuestion + c.shown, platform.Transcript())
        << c.name;
    EXPECT_EQ(kReportOneWrong, platform.files["raport.txt"]) << c.name;
    EXPECT_EQ(4u, platform.input_consumed()) << c.name;
  }
}

TEST(InterruptionTest, HangUpBeforeAnyAnswerLeavesTheOldReport) {
  FakePlatform platform("1\nkoniec\n", 1);
  platform.SetClock(kClock);
  platform.files["raport.txt"] = "old";
  platform.InterruptAtInput(2, Interruption::kHangUp);
  EXPECT_EQ(0, Ilo10Main(platform));
  EXPECT_EQ(Banner("10.0") + kLevelQuestion + Prompt(1, kPair),
            platform.Transcript());
  EXPECT_EQ("old", platform.files["raport.txt"]);
}

// The other programs do not catch a hang-up: the process ends at once.
TEST(InterruptionTest, HangUpEndsTheOtherProgramsAtOnce) {
  for (const Edition& edition : Editions()) {
    if (edition.level) continue;  // 10.0 saves its report first
    FakePlatform platform("5\n", 1);
    platform.SetClock(kClock);
    platform.InterruptAtInput(2, Interruption::kHangUp);
    EXPECT_THROW(edition.main(platform), HungUp) << edition.name;
    EXPECT_FALSE(platform.hang_up_caught()) << edition.name;
  }
}

// --- Editions 4.0 to 7.0: a line end, nothing to keep ----------------------

TEST(InterruptionTest, EarlierEditionsEndWithTheLineClosed) {
  for (const Edition& program : Editions()) {
    // 6.0 a writes its plain correction before the verdict.
    if (program.summary ||
        program.correction == CorrectionStyle::kPlainBefore) {
      continue;
    }
    {  // cut after two characters of the verdict
      FakePlatform platform("5\n-1\nkoniec\n", 1);
      platform.SetClock(kClock);
      platform.InterruptAtPause(2);
      EXPECT_EQ(0, program.main(platform)) << program.name;
      const std::string out = platform.Transcript();
      const std::string head =
          Banner(program.version) + Prompt(1, kPair) + "     ";
      ASSERT_EQ(head, out.substr(0, head.size())) << program.name;
      // Two characters with their pauses, the line end, and nothing more.
      EXPECT_EQ(head.size() + 2 * 5 + 2, out.size()) << program.name << out;
      EXPECT_EQ("\r\n", out.substr(out.size() - 2)) << program.name;
      EXPECT_EQ(2u, platform.input_consumed()) << program.name;
    }
    {  // at the second prompt
      FakePlatform platform("5\n-1\nkoniec\n", 1);
      platform.SetClock(kClock);
      platform.InterruptAtInput(2);
      EXPECT_EQ(0, program.main(platform)) << program.name;
      const std::string out = platform.Transcript();
      const std::string tail = Prompt(2, kPair) + "\r\n";
      EXPECT_EQ(tail, out.substr(out.size() - tail.size())) << program.name;
      EXPECT_EQ(Interruption::kInterrupt, platform.Interrupted());
    }
  }
}

// --- The line after an interruption or an end of input ---------------------

// An interruption closes the line whatever was typed before it, on pipes
// too; an end of input typed on a terminal (Ctrl-D) closes it where no line
// end did, and on pipes the bytes stay those of ENTER's absence.
TEST(InterruptionTest, LineIsClosedAfterAnInterruptionOrATypedEnd) {
  struct Case {
    const char* name;
    std::function<int(Platform&)> main;
    std::string input;
    bool terminal;
    std::function<void(FakePlatform&)> arrange;
    std::string expected;  // what the output ends with, or holds
    bool at_end;
  };
  const auto none = [](FakePlatform&) {};
  const auto interrupt_at = [](std::size_t offset) {
    return [offset](FakePlatform& p) { p.InterruptAtInput(offset); };
  };
  const Case cases[] = {
      {"number half-typed, interrupt", Ilo04Main, "5", false, interrupt_at(1),
       Prompt(1, kPair) + "\r\n", true},
      {"line half-typed, interrupt", Ilo07Main, "5", false, interrupt_at(1),
       Prompt(1, kPair) + "\r\n", true},
      {"line half-typed, interrupt, terminal", Ilo07Main, "5", true,
       interrupt_at(1), Prompt(1, kPair) + "\r\n", true},
      {"line half-typed, Ctrl-D on a terminal: judged on the next line",
       Ilo07Main, "5", true, none, Prompt(1, kPair) + "\r\n     ", false},
      {"line half-typed, end of a pipe: as before", Ilo07Main, "5", false, none,
       Prompt(1, kPair) + "     ", false},
      {"number half-typed, Ctrl-D on a terminal",
       [](Platform& p) { return Ilo06Main(p, Build6::kD); }, "5", true, none,
       Prompt(1, kPair) + "\r\n     ", false},
      {"nothing typed, end of a pipe: as before", Ilo07Main, "", false, none,
       Prompt(1, kPair) + "\r\n", true},
      {"pause, Ctrl-D on a terminal", Ilo10Main, "1\n5\nkoniec\n", true, none,
       kClosingPause + "\r\n", true},
      {"pause, end of a pipe: as before", Ilo10Main, "1\n5\nkoniec\n", false,
       none, kClosingPause, true},
      {"pause, half-typed line ending a pipe: as before", Ilo08Main,
       "5\nkoniec\nab", false, none, kClosingPause, true},
      {"pause, interrupt", Ilo08Main, "5\nkoniec\nab", false, interrupt_at(11),
       kClosingPause + "\r\n", true},
  };
  for (const Case& c : cases) {
    FakePlatform platform(c.input, 1);
    platform.SetClock(kClock);
    platform.terminal_input = c.terminal;
    c.arrange(platform);
    (void)c.main(platform);
    const std::string out = platform.Output();
    if (c.at_end) {
      ASSERT_LE(c.expected.size(), out.size()) << c.name;
      EXPECT_EQ(c.expected, out.substr(out.size() - c.expected.size()))
          << c.name;
    } else {
      EXPECT_NE(std::string::npos, out.find(c.expected)) << c.name << out;
    }
  }
}

// --- Message files that take long to read ------------------------------------

// Counting and picking lines stop once the run is interrupted, a buffer
// after it at most: the rest of a huge file is never read, and the run ends
// as at that point.
TEST(InterruptionTest, ReadingMessageFilesStopsAtAnInterruption) {
  std::string lines;
  for (int i = 0; i < 2000; ++i)
    lines += "Tekst numer " + std::to_string(i) + "\n";
  struct Case {
    const char* name;
    const char* file;   // the file the interruption comes in
    std::string input;  // after the level line
    Interruption kind;
    std::string shown;   // the console after the level question
    const char* report;  // nullptr: the old report stays
  };
  const Case cases[] = {
      {"counting", "kneg.txt", "28\n", Interruption::kInterrupt, "\r\n",
       nullptr},
      {"counting, hang-up", "kpoz.txt", "28\n", Interruption::kHangUp, "",
       nullptr},
      {"picking a praise", "kpoz.txt", "28\nkoniec\n\n",
       Interruption::kInterrupt,
       Prompt(1, kPair) + "\r\n\r\nIlosc zadanych pytan: 1\r\n", "x"},
  };
  for (const Case& c : cases) {
    FakePlatform platform("1\n" + c.input, 1);
    platform.SetClock(kClock);
    platform.files["kpoz.txt"] = lines;
    platform.files["kneg.txt"] = lines;
    platform.files["raport.txt"] = "old";
    // Counting opens each file once; picking opens kpoz.txt again, and
    // whatever line it picks, it reads past the first buffer.
    const bool picking = std::string(c.name).rfind("picking", 0) == 0;
    platform.InterruptInFile(c.file, picking ? 2 : 1, picking ? 7 : 700,
                             c.kind);
    EXPECT_EQ(0, Ilo10Main(platform)) << c.name;
    EXPECT_EQ(c.kind, platform.Interrupted()) << c.name;
    const std::string out = platform.Output();
    const std::string head = Banner("10.0") + kLevelQuestion + c.shown;
    EXPECT_EQ(head, out.substr(0, head.size())) << c.name << out;
    if (!picking) {
      EXPECT_EQ(head, out) << c.name;
      // Stopped within a buffer (7 bytes here) of the interruption.
      EXPECT_GE(707u, platform.files_read_to[c.file]) << c.name;
    }
    EXPECT_TRUE(platform.error_lines().empty()) << c.name;
    if (c.report == nullptr) {
      EXPECT_EQ("old", platform.files["raport.txt"]) << c.name;
    } else {
      EXPECT_NE(std::string::npos,
                platform.files["raport.txt"].find("poprawnych : 1 (100%)"))
          << c.name;
    }
  }
}

}  // namespace
}  // namespace ilo
