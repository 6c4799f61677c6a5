/*
 * Plays whole runs of edition 10.0 on a FakePlatform, from the level line through the drill to the
 * summary, the report file and the pause. Input, files, clock and failures are set on the platform
 * before the run; afterwards the tests compare output, files, error lines and exit status. A clock
 * fixed at 1000 gives 4 x 7 at the basic level for each draw, so 28 is right there. Where the
 * clock moves, Model must take its readings in the program's order, or the scripted answers no
 * longer fit the pairs.
 */
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "editions/editions.h"
#include "gtest/gtest.h"
#include "kernel/iloczynek.h"
#include "testkit/edition_test_util.h"
#include "testkit/fake_platform.h"

namespace ilo::testing {
namespace {

TEST(Ilo10Test, SampleRunWithDefaultTexts) {
  // The draws follow one another with no Reseed between them: without message files a verdict is a
  // built-in text and takes no clock reading.
  Model model(1, 2654435761u);
  const Pair first = model.Draw();
  const Pair second = model.Draw();
  const Pair third = model.Draw();
  FakePlatform platform("1\r\n" + RightAnswer(first) + "\r\n" +
                        WrongAnswer(second) + "\r\n" + RightAnswer(second) +
                        "\r\nkoniec\r\n\r\n");
  platform.SetClock(1, 2654435761u);
  platform.files["raport.txt"] = "old report";
  EXPECT_EQ(0, Ilo10Main(platform));
  const std::string report =
      "Ilosc zadanych pytan: 3\r\n"
      "  Odpowiedzi poprawnych : 2 (66%)\r\n"
      "  Odpowiedzi negatywnych: 1 (33%)\r\n"
      "\r\n"
      "Otrzymana ocena to: Mierny (2.0)\r\n";
  EXPECT_EQ(Banner("10.0") + kLevelQuestion + Prompt(1, first) +
                Typed("Bardzo dobrze") + Prompt(2, second) +
                Typed("Bardzo zle") + Typed(Correction(second)) +
                Prompt(3, second) + Typed("Bardzo dobrze") + Prompt(4, third) +
                "\r\n\r\n" + report + kClosingPause,
            platform.Transcript());
  EXPECT_EQ(report, platform.files["raport.txt"]);
  EXPECT_EQ(std::vector<std::string>{"raport.txt"}, platform.attribute_resets);
  EXPECT_TRUE(platform.error_lines().empty());
}

// Only a line that is exactly 2 picks the extended range: a blank before or after it, or a leading
// zero, gives the basic one. The carriage return belongs to the line end, so 2 followed by CR and
// LF still counts as 2.
TEST(Ilo10Test, LevelLines) {
  // Clock 1000 gives 4 x 7 at the basic level, 11 x 21 at the extended one.
  const std::vector<std::pair<std::string, Pair>> cases = {
      {"2\n", {11, 21}}, {"2", {11, 21}},  {"2\r\n", {11, 21}},
      {"1\n", {4, 7}},   {"\n", {4, 7}},   {" 2\n", {4, 7}},
      {"2 \n", {4, 7}},  {"02\n", {4, 7}}, {"", {4, 7}},
  };
  for (const auto& [level, pair] : cases) {
    // A level line without a line end is the last input: the run then
    // ends at the first prompt.
    const bool last = level.empty() || level.back() != '\n';
    FakePlatform platform(last ? level : level + "koniec\n");
    platform.SetClock(1000);
    EXPECT_EQ(0, Ilo10Main(platform));
    std::string expected = Banner("10.0") + kLevelQuestion + Prompt(1, pair);
    // The end of input closes the line of prompt 1; after koniec the program adds nothing, and
    // with no answer judged there is no summary either way.
    if (last) expected += "\r\n";
    EXPECT_EQ(expected, platform.Transcript()) << "'" << level << "'";
  }
}

TEST(Ilo10Test, ExtendedLevelJudgesLargeProducts) {
  const std::uint32_t clock =
      testing::ClockForDraws({{kExtendedRange, 29}, {kExtendedRange, 30}});
  // 869 misses by one, so the same pair comes back as question 2, where 870 is right.
  FakePlatform platform("2\n869\n870\nkoniec\n");
  platform.SetClock(clock);
  Ilo10Main(platform);
  const std::string out = platform.Output();
  EXPECT_NE(std::string::npos, out.find("1) 29 x 30 = "));
  EXPECT_NE(std::string::npos, out.find("     Prawidlowy wynik to 870.\r\n"));
  EXPECT_NE(std::string::npos, out.find("2) 29 x 30 = "));
  EXPECT_EQ(FormatReport(2, 1, 1), platform.files["raport.txt"]);
}

// The typed verdict lines of a run's output, without their indent. With
// nothing echoing the entries, the first typed line follows its prompt.
std::vector<std::string> VerdictLines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    std::string line = out.substr(start, end - start);
    // The first verdict shares its line with the prompt. Cutting through the blank after the
    // equals sign, three characters from where the match starts, leaves the five blanks of indent
    // and the text.
    const std::size_t prompt_end = line.find(" = ");
    if (prompt_end != std::string::npos) line.erase(0, prompt_end + 3);
    // rfind from position 0 is a prefix test. Five blanks mark a typed line; the count lines of
    // the summary have only two, and the correction line is left out by its text.
    if (line.rfind("     ", 0) == 0 &&
        line.rfind("     Prawidlowy wynik to ", 0) != 0) {
      lines.push_back(line.substr(5));
    }
  }
  return lines;
}

TEST(Ilo10Test, MessageFilesAndTheSharedLineCount) {
  struct Case {
    const char* kpoz;  // null: absent
    const char* kneg;
    std::string praise;
    std::string scold;
  };
  // Clock 1000: a shared count of 2 or 10 draws line 0 (the pair is 4 x 7).
  const std::vector<Case> cases = {
      {nullptr, nullptr, "Bardzo dobrze", "Bardzo zle"},
      {"Brawo\r\nSuper\r\nExtra\r\n", nullptr, "Brawo", "Bardzo zle"},
      {nullptr, "Ojej\nNie\n", "Bardzo dobrze", "Ojej"},
      {"Jedyna\n", "N0\nN1\nN2\nN3\nN4\nN5\nN6\nN7\nN8\nN9\n", "Jedyna", "N0"},
      {"\r\nBrawo\r\n", "\nNie\n", "Bardzo dobrze", "Bardzo zle"},
  };
  for (const Case& c : cases) {
    // Right, wrong, wrong, right: KONIEC is not the quit word, and the last 28 answers the missed
    // pair asked again.
    FakePlatform platform("1\n28\n5\nKONIEC\n28\nkoniec\n");
    platform.SetClock(1000);
    if (c.kpoz != nullptr) platform.files["kpoz.txt"] = c.kpoz;
    if (c.kneg != nullptr) platform.files["kneg.txt"] = c.kneg;
    EXPECT_EQ(0, Ilo10Main(platform));
    EXPECT_EQ((std::vector<std::string>{c.praise, c.scold, c.scold, c.praise}),
              VerdictLines(platform.Output()))
        << c.praise << " / " << c.scold;
  }
}

TEST(Ilo10Test, PicksFollowTheSharedCount) {
  FakePlatform platform;
  platform.files["kpoz.txt"] = "P0\nP1\nP2\nP3\n";
  platform.files["kneg.txt"] = "N0\nN1\n";
  // Every new pair and every pick reads the clock once.
  Model model(1000, 0x9E3779B9u);
  std::string input = "1\n";
  for (int i = 0; i < 40; ++i) {
    input += RightAnswer(model.Draw()) + "\n";
    // Stands for the reading taken by the verdict's pick. Without it the model would fall one step
    // behind at each question and its answers would miss the platform's pairs.
    model.Reseed();
  }
  platform.SetInput(input + "koniec\n");
  platform.SetClock(1000, 0x9E3779B9u);
  EXPECT_EQ(0, Ilo10Main(platform));
  const std::vector<std::string> verdicts = VerdictLines(platform.Output());
  EXPECT_EQ(40u, verdicts.size());
  // The limit is 2, the line count of kneg.txt, although kpoz.txt has 4 lines: P2 and P3 must not
  // appear, while P0 and P1 must both turn up among the 40 picks.
  EXPECT_EQ((std::set<std::string>{"P0", "P1"}),
            std::set<std::string>(verdicts.begin(), verdicts.end()));
}

TEST(Ilo10Test, UnreadableMessageFileWarnsOnceAndUsesDefaults) {
  FakePlatform platform("1\n28\n28\n5\nkoniec\n");
  platform.SetClock(1000);
  platform.unopenable.insert("kpoz.txt");
  platform.files["kneg.txt"] = "Nie\n";
  EXPECT_EQ(0, Ilo10Main(platform));
  // The files fall back separately: kneg.txt still supplies its text. Two praises are given, yet
  // the warning below appears once.
  EXPECT_EQ((std::vector<std::string>{"Bardzo dobrze", "Bardzo dobrze", "Nie"}),
            VerdictLines(platform.Output()));
  EXPECT_EQ(
      std::vector<std::string>{"nie mozna odczytac pliku kpoz.txt, uzywam "
                               "tekstow wbudowanych: Permission denied"},
      platform.error_lines());
}

TEST(Ilo10Test, ReportThatCannotBeWrittenStillPausesAndFails) {
  FakePlatform platform("1\n28\nkoniec\n");
  platform.SetClock(1000);
  platform.files["raport.txt"] = "old report";
  platform.replace_fails = true;
  EXPECT_EQ(1, Ilo10Main(platform));
  const std::string out = platform.Output();
  EXPECT_EQ(kClosingPause,
            out.substr(out.size() - std::string(kClosingPause).size()));
  EXPECT_EQ("old report", platform.files["raport.txt"]);
  EXPECT_EQ(1u, platform.error_lines().size());
}

TEST(Ilo10Test, EndOfInputAfterAnswersWritesSummaryAndReport) {
  FakePlatform platform("1\n28\n3");
  platform.SetClock(1000);
  EXPECT_EQ(0, Ilo10Main(platform));
  // The 3 has no line end but is judged all the same, so the report counts two answers, one right
  // and one wrong.
  EXPECT_EQ(FormatReport(2, 1, 1), platform.files["raport.txt"]);
  const std::string out = platform.Output();
  EXPECT_NE(std::string::npos,
            out.find("\r\n3) 4 x 7 = \r\n\r\n\r\nIlosc zadanych pytan: 2\r\n"));
  EXPECT_EQ(kClosingPause,
            out.substr(out.size() - std::string(kClosingPause).size()));
}

TEST(Ilo10Test, CountersGoOnPastTwoToTheThirtyTwo) {
  RunStart start;
  start.question = 2147483646;
  start.right = 0;
  // One more wrong answer makes 4294967296, two to the thirty-second power. A tally of 32 bits
  // would wrap to 0, and with nothing asked the report would not be written.
  start.wrong = 4294967295;
  FakePlatform platform("1\n5\nkoniec\n\n");
  platform.SetClock(1000);
  EXPECT_EQ(0, Ilo10MainFrom(platform, start));
  EXPECT_EQ(
      "Ilosc zadanych pytan: 4294967296\r\n"
      "  Odpowiedzi poprawnych : 0 (0%)\r\n"
      "  Odpowiedzi negatywnych: 4294967296 (100%)\r\n"
      "\r\n"
      "Otrzymana ocena to: Jedynka (1.0)\r\n",
      platform.files["raport.txt"]);
}

// Standard input that fails, or a line too long to hold, ends the run as
// the end of input does (summary, report, a pause that returns at once),
// with the reason on standard error and status 1.
TEST(Ilo10Test, FailingOrTooLongInputEndsTheRunWithStatusOne) {
  struct Case {
    const char* name;
    std::function<void(FakePlatform&)> arrange;
    const char* error;
  };
  const Case cases[] = {
      {"read error",
       [](FakePlatform& p) { p.SetInput("1\n5\n", 1, /*fail_at_end=*/true); },
       "nie mozna odczytac standardowego wejscia: Input/output error"},
      {"line too long to hold",
       [](FakePlatform& p) {
         // The two lines before the zeros take four bytes, so 10 falls inside the long line: 5 has
         // been judged by then, and the zeros never become an answer.
         p.SetInput("1\n5\n" + std::string(100, '0') + "\n\n", 1);
         p.RunOutOfMemoryAtInput(10);
       },
       "nie mozna odczytac standardowego wejscia: Cannot allocate memory"},
  };
  const Pair pair{4, 7};
  const std::string report =
      "Ilosc zadanych pytan: 1\r\n"
      "  Odpowiedzi poprawnych : 0 (0%)\r\n"
      "  Odpowiedzi negatywnych: 1 (100%)\r\n"
      "\r\n"
      "Otrzymana ocena to: Jedynka (1.0)\r\n";
  for (const Case& c : cases) {
    FakePlatform platform;
    platform.SetClock(1000);
    c.arrange(platform);
    // The report is written, so the 1 comes from RunStatus and not from the failed-report branch
    // of Ilo10MainFrom.
    EXPECT_EQ(1, Ilo10Main(platform)) << c.name;
    EXPECT_EQ(std::vector<std::string>{c.error}, platform.error_lines())
        << c.name;
    EXPECT_EQ(Banner("10.0") + kLevelQuestion + Prompt(1, pair) +
                  Typed("Bardzo zle") + Typed(Correction(pair)) +
                  Prompt(2, pair) + "\r\n\r\n\r\n" + report + kClosingPause,
              platform.Transcript())
        << c.name;
    EXPECT_EQ(report, platform.files["raport.txt"]) << c.name;
    EXPECT_TRUE(platform.Input().Failed()) << c.name;
  }
}

// The reader of standard output takes the first bytes and goes (`head -c`)
// while the answers are already read ahead: an answer is judged and
// counted only for a prompt that was written before the output was lost;
// the answers after it are neither judged nor counted, and the report holds
// what was shown and answered.
TEST(Ilo10Test, NoAnswerIsJudgedOnceTheOutputIsLost) {
  // Every draw at clock 1000 is 4 x 7: wrong, right, wrong, right, wrong.
  const std::string input = "1\n0\n28\n0\n28\n0\nkoniec\n\n";
  std::string whole;
  {
    FakePlatform platform(input);
    platform.SetClock(1000);
    ASSERT_EQ(0, Ilo10Main(platform));
    whole = platform.Output();
  }
  // Where prompt k begins, and where its verdict's text does.
  auto prompt = [&whole](int k) {
    return whole.find("\r\n" + std::to_string(k) + ") ");
  };
  auto verdict = [&whole, &prompt](int k) {
    // The searched text is eight characters, three up to the blank after the equals sign and five
    // of indent, so adding 8 lands on the verdict's first letter.
    return whole.find(" =      ", prompt(k)) + 8;
  };
  struct Case {
    std::string name;
    std::size_t taken;  // bytes the reader takes
    int asked;          // 0: no summary and no report
  };
  // A cut inside prompt k or its verdict leaves k answers judged, whereas a cut in the banner or
  // the level question leaves none and the old report stays.
  const Case cases[] = {
      {"in the banner", 10, 0},
      {"in the level question", prompt(1) - 5, 0},
      {"in prompt 1", prompt(1) + 4, 1},
      {"after prompt 1", verdict(1) - 5, 1},
      {"in verdict 1", verdict(1) + 3, 1},
      {"in prompt 2", prompt(2) + 4, 2},
      {"in verdict 2", verdict(2) + 3, 2},
      {"in prompt 3", prompt(3) + 1, 3},
      {"in verdict 3", verdict(3) + 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform(input);
    platform.SetClock(1000);
    platform.files["raport.txt"] = "old report";
    platform.output_breaks_after = c.taken;
    EXPECT_EQ(1, Ilo10Main(platform));
    EXPECT_TRUE(platform.OutputLost());
    EXPECT_EQ(whole.substr(0, platform.Output().size()), platform.Output());
    EXPECT_EQ(static_cast<std::size_t>(c.asked), platform.judgements.size());
    // Answers alternate, starting with a wrong one, so halving rounds down to the right ones: 3
    // asked gives 1 right and 2 wrong.
    const Count right = c.asked / 2;
    EXPECT_EQ(c.asked == 0 ? std::string("old report")
                           : FormatReport(c.asked, right, c.asked - right),
              platform.files["raport.txt"]);
    EXPECT_EQ(
        std::vector<std::string>{std::string(kOutputFailure) + "Broken pipe"},
        platform.error_lines());
  }
}

}  // namespace
}  // namespace ilo::testing
