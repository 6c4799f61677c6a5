/*
 * Plays whole runs of edition 8.0 on a FakePlatform and checks the dialogue, the summary's figures
 * and grade, and the closing pause. A run is scripted by input text and a clock; where the clock
 * stays at 1000 each pair is 4 x 7, so 28 is right and 5 is wrong. Ilo08MainFrom takes starting
 * counters, which lets a test reach large counts with two answers.
 */
#include <string>

#include "editions/editions.h"
#include "gtest/gtest.h"
#include "testkit/edition_test_util.h"
#include "testkit/fake_platform.h"

namespace ilo::testing {
namespace {

TEST(Ilo08Test, SampleRunWithSummaryAndPause) {
  Model model(8, 65537);
  const Pair first = model.Draw();
  const std::string_view praise1 = model.Praise();
  const Pair second = model.Draw();
  const std::string_view scold = model.Scold();
  const std::string_view praise2 = model.Praise();
  const Pair third = model.Draw();
  const std::string input = RightAnswer(first) + "\n" + WrongAnswer(second) +
                            "\n" + RightAnswer(second) +
                            "\nkoniec\n\nnot read\n";
  FakePlatform platform(input);
  platform.SetClock(8, 65537);
  platform.files["raport.txt"] = "old";
  EXPECT_EQ(0, Ilo08Main(platform));
  EXPECT_EQ(Banner("8.0") + Prompt(1, first) + Typed(praise1) +
                Prompt(2, second) + Typed(scold) + Typed(Correction(second)) +
                Prompt(3, second) + Typed(praise2) + Prompt(4, third) +
                "\r\n\r\n"
                "Ilosc zadanych pytan: 3\r\n"
                "  Odpowiedzi poprawnych : 2 (66%)\r\n"
                "  Odpowiedzi negatywnych: 1 (33%)\r\n"
                "Otrzymana ocena to: Mierny (2.0)\r\n" +
                kClosingPause,
            platform.Transcript());
  // Edition 8.0 writes no report, so the file keeps its old text.
  EXPECT_EQ("old", platform.files["raport.txt"]);
  // The pause took its one line, and nothing after it.
  EXPECT_EQ(input.size() - std::string("not read\n").size(),
            platform.input_consumed());
}

struct TallyCase {
  std::string answers;  // r or w per answer
  std::string counts;   // the two count lines' figures
  std::string grade;
};

// Percentages drop the fraction: for wwr, 100 / 3 gives 33 and 200 / 3 gives 66, so the two need
// not add up to 100.
TEST(Ilo08Test, TallyAndGrade) {
  const std::vector<TallyCase> cases = {
      {"r", "1 (100%)|0 (0%)", "Bardzo dobry (5.0)"},
      {"w", "0 (0%)|1 (100%)", "Jedynka (1.0)"},
      {"wwr", "1 (33%)|2 (66%)", "Jedynka (1.0)"},
      {"rrrw", "3 (75%)|1 (25%)", "Dostateczny (3.0)"},
      {"rw", "1 (50%)|1 (50%)", "Jedynka (1.0)"},
  };
  for (const TallyCase& c : cases) {
    std::string input;
    // The capital K keeps Koniec from being the quit word, so it counts as a wrong answer instead
    // of ending the run.
    for (char a : c.answers) input += a == 'r' ? "28\n" : "Koniec\n";
    FakePlatform platform(input + "koniec\n");
    platform.SetClock(1000);  // always the pair 4 x 7
    EXPECT_EQ(0, Ilo08Main(platform));
    const std::string right = c.counts.substr(0, c.counts.find('|'));
    const std::string wrong = c.counts.substr(c.counts.find('|') + 1);
    const std::string tail =
        "Ilosc zadanych pytan: " + std::to_string(c.answers.size()) +
        "\r\n  Odpowiedzi poprawnych : " + right +
        "\r\n  Odpowiedzi negatywnych: " + wrong +
        "\r\nOtrzymana ocena to: " + c.grade + "\r\n" + kClosingPause;
    const std::string out = platform.Output();
    // A shorter output would make the unsigned difference below wrap and substr throw.
    ASSERT_GE(out.size(), tail.size()) << c.answers;
    EXPECT_EQ(tail, out.substr(out.size() - tail.size())) << c.answers;
  }
}

TEST(Ilo08Test, EndOfInputAfterAnswersEndsWithSummary) {
  FakePlatform platform("28\n5");
  platform.SetClock(1000);
  EXPECT_EQ(0, Ilo08Main(platform));
  const std::string out = platform.Output();
  EXPECT_NE(std::string::npos,
            out.find("\r\n3) 4 x 7 = \r\n\r\n\r\nIlosc zadanych pytan: 2\r\n"));
  EXPECT_EQ(kClosingPause,
            out.substr(out.size() - std::string(kClosingPause).size()));
}

// The question number wraps as a 32-bit signed number; the tallies and
// the total do not.
TEST(Ilo08Test, CountersGoOnPastTwoToTheThirtyOne) {
  RunStart start;
  start.question = 2147483646;  // prompts 2147483647 and -2147483648 follow
  start.right = 2147483647;
  start.wrong = 2147483646;
  FakePlatform platform("28\n5\nkoniec\n\n");
  platform.SetClock(1000);  // every draw gives 4 x 7
  EXPECT_EQ(0, Ilo08MainFrom(platform, start));
  const std::string out = platform.Output();
  EXPECT_NE(std::string::npos, out.find("\r\n2147483647) 4 x 7 = "));
  EXPECT_NE(std::string::npos, out.find("\r\n-2147483648) 4 x 7 = "));
  EXPECT_NE(std::string::npos, out.find("\r\n-2147483647) 4 x 7 = "));
  // 2147483647 + 1 right and 2147483646 + 1 wrong make 4294967295. The right share is just over
  // 50% and the wrong one just under, shown as 49.
  EXPECT_NE(std::string::npos,
            out.find("Ilosc zadanych pytan: 4294967295\r\n"
                     "  Odpowiedzi poprawnych : 2147483648 (50%)\r\n"
                     "  Odpowiedzi negatywnych: 2147483647 (49%)\r\n"))
      << out;
}

}  // namespace
}  // namespace ilo::testing
