/*
 * Plays whole practice and check sets against a fake platform and compares what was shown, judged
 * and read; the two summary texts are also tested on their own. The pupil's lines are all written
 * before a run starts, so they must follow the order of the questions, and a blank line stands for
 * the ENTER that ends the closing pause. Questions come either from a scripted source, which also
 * records what the set told it, or from the drawing source. For drawn questions a Model started
 * with the platform's clock values predicts the pairs, so both must get the same numbers.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editions/editions.h"
#include "editions/program_routines.h"
#include "gtest/gtest.h"
#include "kernel/iloczynek.h"
#include "testkit/edition_test_util.h"
#include "testkit/fake_platform.h"

namespace ilo::testing {
namespace {

// The practice transcripts that are compared whole start with this, so a changed title or
// attribution line breaks them together.
const std::string kPracticeBanner = "--== Iloczynek - trening ==--\r\n" +
                                    std::string(kAttributionLine) + "\r\n";

// Gives its questions in turn (the last one again once they run out),
// keeps the question numbers it was asked for and the verdicts it was told,
// and gives `progress` for the summary.
class ScriptedAsks : public PracticeSource {
 public:
  // The list of asks must not be empty unless Ending() is called: Next takes the last index as the
  // size less one, which wraps around for an empty list.
  explicit ScriptedAsks(std::vector<PracticeAsk> asks,
                        std::vector<std::string> progress = {})
      : asks_(std::move(asks)), progress_(std::move(progress)) {}
  // The set ends after the scripted questions.
  ScriptedAsks& Ending() {
    // Returning the object itself lets a test write asks.Ending() where PracticeSet takes its
    // source by reference, and still read the recorded calls afterwards.
    ends_ = true;
    return *this;
  }
  std::optional<PracticeAsk> Next(Platform& /*platform*/,
                                  std::int32_t question) override {
    // Recorded before the check for the end, so the call that ends the set leaves its number too:
    // five scripted asks give six entries.
    asked_for.push_back(question);
    if (ends_ && next_ >= asks_.size()) return std::nullopt;
    // next_ goes on growing past the end while the index stays on the last ask. With two asks the
    // indices are 0, 1, 1, 1 and so on, which makes a source that never ends.
    const std::size_t i = std::min(next_++, asks_.size() - 1);
    return asks_[i];
  }
  // PracticeSet calls this after each judged answer, repeats included. CheckSet does not call it,
  // so the list stays empty in a check.
  void Answered(bool right) override { verdicts.push_back(right); }
  std::vector<std::string> Progress() override { return progress_; }

  std::vector<std::int32_t> asked_for;
  std::vector<bool> verdicts;

 private:
  std::vector<PracticeAsk> asks_;
  std::vector<std::string> progress_;
  std::size_t next_ = 0;
  bool ends_ = false;
};

// The grade-free summary with the closing pause.
std::string Closing(Count asked, Count first_right,
                    const std::vector<std::string>& progress = {}) {
  // Built with the tested formatter itself, so the tests using it check the counts and the place
  // of the summary; its exact wording is checked against literal text in a test of its own.
  return FormatPracticeSummary(asked, first_right, progress) + kClosingPause;
}

TEST(PracticeTest, RepeatsAreExtraAndComeWhenTheSourceSays) {
  const Pair a{7, 8};
  const Pair b{3, 9};
  const Pair c{5, 0};
  // b missed, asked again after c; missed again, asked once more at the end.
  ScriptedAsks asks({{a, false}, {b, false}, {c, false}, {b, true}, {b, true}},
                    {"Do powtorki jutro: 2"});
  // The blank line after the five answers ends the closing pause. The 42 after it is never to be
  // read.
  const std::string input = RightAnswer(a) + "\r\n" + WrongAnswer(b) + "\r\n" +
                            RightAnswer(c) + "\r\n" + WrongAnswer(b) + "\r\n" +
                            RightAnswer(b) + "\r\n\r\n42\r\n";
  FakePlatform platform(input);
  platform.SetClock(1000);
  // The size 3 counts first asks only. The two repeats fall under their own limit, also 3, so five
  // questions fit in this set.
  EXPECT_EQ(0, PracticeSet(platform, asks.Ending(), 3));
  // A repeat takes the next number instead of its old one: b is asked as 2, 4 and 5. Its right
  // answer at 5 does not raise the score, which stays at 2 of 3.
  EXPECT_EQ(kPracticeBanner + Prompt(1, a) + Typed("Bardzo dobrze") +
                Prompt(2, b) + Typed("Bardzo zle") + Typed(Correction(b)) +
                Prompt(3, c) + Typed("Bardzo dobrze") + Prompt(4, b) +
                Typed("Bardzo zle") + Typed(Correction(b)) + Prompt(5, b) +
                Typed("Bardzo dobrze") +
                Closing(3, 2, {"Do powtorki jutro: 2"}),
            platform.Transcript());
  // The source was asked for every question, and once more, which ended
  // the set.
  EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}), asks.asked_for);
  EXPECT_EQ((std::vector<bool>{true, false, true, false, true}), asks.verdicts);
  // The four characters left over are the unread 42 with its carriage return and line feed.
  EXPECT_EQ(input.size() - 4, platform.input_consumed());
  ASSERT_EQ(5u, platform.judgements.size());
  for (const Platform::Judgement& judgement : platform.judgements) {
    EXPECT_EQ(kBasicRange, judgement.range);
  }
  EXPECT_TRUE(platform.error_lines().empty());
  // No grade in a practice set's summary.
  EXPECT_EQ(std::string::npos, platform.Output().find("ocena"));
}

TEST(PracticeTest, DivisionAndTheMissingFactorAskedJudgedAndCorrected) {
  const Pair a{7, 8};
  const Pair b{6, 9};
  const Pair c{0, 5};
  // A quotient missed, asked again in its form; a missing factor right; a
  // form that does not fit its pair (0 x ? = 0) asks the product.
  ScriptedAsks asks({{a, false, QuestionForm::kQuotient},
                     {b, false, QuestionForm::kMissingFactor},
                     {a, true, QuestionForm::kQuotient},
                     {c, false, QuestionForm::kMissingFactor}});
  // The answers in turn: 8 for 56 : 8 is wrong, 9 for the missing factor is right, 7 for the
  // repeated quotient is right, and 0 for 0 x 5 is right. The blank line ends the pause.
  FakePlatform platform("8\n9\n7\n0\n\n");
  platform.SetClock(1000);
  EXPECT_EQ(0, PracticeSet(platform, asks.Ending(), 3));
  // The correction names the answer to the form asked, so it says 7 and not the product 56.
  EXPECT_EQ(kPracticeBanner + "\r\n1) 56 : 8 = " + Typed("Bardzo zle") +
                Typed("Prawidlowy wynik to 7.") +
                "\r\n2) 6 x ? = 54, ? = " + Typed("Bardzo dobrze") +
                "\r\n3) 56 : 8 = " + Typed("Bardzo dobrze") + Prompt(4, c) +
                Typed("Bardzo dobrze") + Closing(3, 2),
            platform.Transcript());
  ASSERT_EQ(4u, platform.judgements.size());
  // A judgement keeps the factors of the pair, 7 and 8, even when the question showed 56 : 8.
  EXPECT_EQ(7, platform.judgements[0].left);
  EXPECT_EQ(8, platform.judgements[0].right);
}

TEST(PracticeTest, TheSummaryCountsFirstTriesAndKeepsPlainText) {
  struct Case {
    Count asked;
    Count first_right;
    std::vector<std::string> progress;
    std::string expected;
  };
  // In the last case the line breaks, the escape, the tab and the two bytes above ASCII are
  // dropped, while the printable rest of the escape sequence, [2J, stays. The literal is split
  // because a hex escape takes in every hex digit after it, so the d after \xb3 would become part
  // of that escape. The middle case shows that an empty progress line still gives a line end.
  const std::vector<Case> cases = {
      {10, 7, {}, "\r\n\r\nZa pierwszym razem: 7 z 10\r\n"},
      {1,
       0,
       {"Od teraz umiem: 7 x 8", ""},
       "\r\n\r\nZa pierwszym razem: 0 z 1\r\nOd teraz umiem: 7 x 8\r\n\r\n"},
      {3,
       3,
       {"a\r\nb\x1b"
        "[2Jc\xc3\xb3"
        "d\te"},
       "\r\n\r\nZa pierwszym razem: 3 z 3\r\nab[2Jcde\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected,
              FormatPracticeSummary(c.asked, c.first_right, c.progress));
  }
}

TEST(PracticeTest, DrawnSetsEndAfterTheirFirstAsksOrSooner) {
  // Each answer: 'r' right, 'w' wrong, 'q' the quit word; a missed first
  // ask is asked again once, straight after. Answers that run out end the
  // set at the end of input; a set that ends by itself leaves lines unread.
  struct Case {
    std::int32_t questions;
    std::string answers;
    Count asked;  // first asks answered
    Count first_right;
    // Questions shown, repeats included, and also one that was shown but got no answer or the quit
    // word.
    std::int32_t prompts;
  };
  // For example, 10 with "rwrw": the first ask is right, the second is missed and its repeat
  // right, the third is missed, and its repeat is shown as question 5 when the input ends. That
  // makes three first asks, one of them right, and five prompts.
  const std::vector<Case> cases = {
      {1, "r", 1, 1, 1},
      {1, "ww", 1, 0, 2},
      {1, "wr", 1, 0, 2},
      {2, "wrwr", 2, 0, 4},
      {3, "rwq", 2, 1, 3},
      {5, "q", 0, 0, 1},
      {4, "rrrr", 4, 4, 4},
      {10, "rwrw", 3, 1, 5},
      {20, std::string(40, 'w'), 20, 0, 40},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.questions) + " " + c.answers;
    // These are the numbers given to SetClock below. If they differed, the answers would be worked
    // out for other pairs than those asked.
    Model model(5, 2654435761u);
    std::string input;
    Pair current;
    bool repeat = false;
    bool ends_itself = false;
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      // A repeat asks the last pair again without drawing, so the model must not draw for it
      // either, or the later pairs would be out of step.
      if (!repeat) current = model.Draw();
      const char answer = c.answers[i];
      if (answer == 'q') {
        input += "koniec\n";
        break;
      }
      input +=
          (answer == 'r' ? RightAnswer(current) : WrongAnswer(current)) + "\n";
      // The same rule as in DrawnPracticeAsks::Answered: a missed repeat is not asked again, so
      // "ww" uses up one pair.
      repeat = answer == 'w' && !repeat;
    }
    // The blank line ends the closing pause and the 99 must stay unread. This is added only when
    // the set ends by itself; otherwise the lines would be taken as answers to the question still
    // open.
    const std::string rest = "\n99\n";
    // A repeat still owed at the last answer means the set is waiting for input, even though all
    // its first asks are answered.
    ends_itself = c.answers.find('q') == std::string::npos &&
                  c.asked == c.questions && !repeat;
    if (ends_itself) input += rest;
    FakePlatform platform(input);
    platform.SetClock(5, 2654435761u);
    DrawnPracticeAsks asks(c.questions);
    EXPECT_EQ(0, PracticeSet(platform, asks, c.questions)) << label;
    const std::string out = platform.Output();
    // The quit word ends the set before anything is judged, so it is taken off the count.
    const std::size_t judged =
        c.answers.size() - (c.answers.find('q') == std::string::npos ? 0 : 1);
    EXPECT_EQ(judged, platform.judgements.size()) << label;
    // The highest number shown must be exactly c.prompts. The line break in front keeps "2) " from
    // being found inside "12) ".
    const std::string last = "\r\n" + std::to_string(c.prompts) + ") ";
    const std::string beyond = "\r\n" + std::to_string(c.prompts + 1) + ") ";
    EXPECT_NE(std::string::npos, out.find(last)) << label;
    EXPECT_EQ(std::string::npos, out.find(beyond)) << label;
    if (c.asked > 0) {
      const std::string closing = Closing(c.asked, c.first_right);
      ASSERT_GE(out.size(), closing.size()) << label;
      EXPECT_EQ(closing, out.substr(out.size() - closing.size())) << label;
    } else {
      // With no first ask answered, the set returns before both the summary and the pause.
      EXPECT_EQ(std::string::npos, out.find("Za pierwszym razem")) << label;
      EXPECT_EQ(std::string::npos, out.find("ENTER")) << label;
    }
    if (ends_itself) {
      // The three characters left are the 99 and its line feed.
      EXPECT_EQ(input.size() - 3, platform.input_consumed()) << label;
    }
  }
}

TEST(PracticeTest, ASourceCannotStretchTheSetBeyondItsSize) {
  // A source that never ends: three first asks, and as many repeats.
  for (const bool repeat : {false, true}) {
    // The second ask comes again without end. As a first ask it stops the set at three answers; as
    // a repeat it allows one first ask and then three repeats, four answers in all.
    ScriptedAsks asks({{{2, 2}, false}, {{3, 3}, repeat}});
    // The blank lines serve as further answers, so it is the set's size and not the end of input
    // that stops it.
    FakePlatform platform("4\n" +
                          std::string("9\n").append(std::string(20, '\n')));
    EXPECT_EQ(0, PracticeSet(platform, asks, 3));
    EXPECT_EQ(repeat ? 4u : 3u, platform.judgements.size()) << repeat;
  }
}

TEST(PracticeTest, WritesNoReport) {
  const std::vector<std::string> earlier = {"", "old report\r\n"};
  for (const std::string& old : earlier) {
    ScriptedAsks asks({{{6, 7}, false}, {{6, 7}, false}, {{6, 7}, true}});
    FakePlatform platform("42\n41\n42\n\n");
    // An empty string stands for no earlier report, so no file is put in place.
    if (!old.empty()) platform.files["raport.txt"] = old;
    EXPECT_EQ(0, PracticeSet(platform, asks.Ending(), 3));
    EXPECT_NE(std::string::npos, platform.Output().find(Closing(2, 1)));
    if (old.empty()) {
      // count() is used because indexing the map would itself create the entry.
      EXPECT_EQ(0u, platform.files.count("raport.txt"));
    } else {
      EXPECT_EQ(old, platform.files["raport.txt"]);
    }
    EXPECT_TRUE(platform.attribute_resets.empty());
  }
}

TEST(PracticeTest, VerdictTextsFromTheMessageFiles) {
  struct Case {
    const char* kpoz;  // null: absent
    const char* kneg;
    std::string praise;
    std::string scold;
  };
  // Each file falls back to its built-in text by itself: in the last case the scolding comes from
  // the file and the praise does not.
  const std::vector<Case> cases = {
      {nullptr, nullptr, "Bardzo dobrze", "Bardzo zle"},
      {"Jedyna\n", "N0\nN1\nN2\n", "Jedyna", "N0"},
      {nullptr, "Ojej\n", "Bardzo dobrze", "Ojej"},
  };
  for (const Case& c : cases) {
    ScriptedAsks asks({{{4, 7}, false}, {{2, 2}, false}, {{2, 2}, true}});
    FakePlatform platform("28\n5\n4\n\n");
    platform.SetClock(1000);
    if (c.kpoz != nullptr) platform.files["kpoz.txt"] = c.kpoz;
    if (c.kneg != nullptr) platform.files["kneg.txt"] = c.kneg;
    EXPECT_EQ(0, PracticeSet(platform, asks.Ending(), 3));
    EXPECT_EQ(kPracticeBanner + Prompt(1, {4, 7}) + Typed(c.praise) +
                  Prompt(2, {2, 2}) + Typed(c.scold) +
                  Typed(Correction({2, 2})) + Prompt(3, {2, 2}) +
                  Typed(c.praise) + Closing(2, 1),
              platform.Transcript())
        << c.praise << " / " << c.scold;
  }
}

TEST(PracticeTest, UnreadableMessageFileWarnedOnce) {
  // The one ask is given again as question 2, again as a first ask, so the set of two ends by its
  // size.
  ScriptedAsks asks({{{1, 1}, false}});
  FakePlatform platform("1\n1\n\n");
  platform.files["kpoz.txt"] = "Brawo\n";
  // The file exists but cannot be opened, which earns a warning; a run with no message files at
  // all gives none. The two praises below share the single warning.
  platform.unopenable.insert("kpoz.txt");
  platform.files["kneg.txt"] = "Nie\n";
  EXPECT_EQ(0, PracticeSet(platform, asks, 2));
  EXPECT_EQ(
      std::vector<std::string>{"nie mozna odczytac pliku kpoz.txt, uzywam "
                               "tekstow wbudowanych: Permission denied"},
      platform.error_lines());
  EXPECT_EQ(kPracticeBanner + Prompt(1, {1, 1}) + Typed("Bardzo dobrze") +
                Prompt(2, {1, 1}) + Typed("Bardzo dobrze") + Closing(2, 2),
            platform.Transcript());
}

TEST(PracticeTest, InterruptedWhileTypingClosesWithTheSummary) {
  ScriptedAsks asks({{{3, 3}, false}});
  FakePlatform platform("9\n9\n\n");
  // The answer is counted before its verdict is typed, so an interruption during the typing still
  // leaves 1 of 1 in the summary, and no second question is shown.
  platform.InterruptAtPause(2);
  PracticeSet(platform, asks, 5);
  const std::string out = platform.Output();
  EXPECT_EQ(std::string::npos, out.find("2) "));
  const std::string closing = Closing(1, 1);
  ASSERT_GE(out.size(), closing.size());
  EXPECT_EQ(closing, out.substr(out.size() - closing.size()));
}

TEST(PracticeTest, TheTablesRoutineDrawsTenPairsAsTheProgramsDo) {
  // Taken from the program table rather than called directly, so the test also covers the table's
  // entry for this program.
  const Routine routine = RoutineOf(Program::kPractice);
  EXPECT_FALSE(FactsOf(Program::kPractice).console);
  Model model(5, 2654435761u);
  std::string input;
  std::string expected = kPracticeBanner;
  // The pairs are drawn in asking order. All answers are right, so no repeat comes between them
  // and each question uses one draw.
  for (int question = 1; question <= kPracticeQuestions; ++question) {
    const Pair pair = model.Draw();
    input += RightAnswer(pair) + "\n";
    expected += Prompt(question, pair) + Typed("Bardzo dobrze");
  }
  FakePlatform platform(input + "\n");
  platform.SetClock(5, 2654435761u);
  EXPECT_EQ(0, routine(platform));
  EXPECT_EQ(expected + Closing(kPracticeQuestions, kPracticeQuestions),
            platform.Transcript());
}

const std::string kCheckBanner = "--== Iloczynek - sprawdzian ==--\r\n" +
                                 std::string(kAttributionLine) + "\r\n";

// A check of a, b, c (six seconds each) in which b's time runs out: the
// pupil answers a right and c wrong, and after b the pause is cut short by
// ENTER or runs out too.
TEST(CheckTest, AQuestionWhoseTimeRunsOutIsMissedAndTheNextComesAfterThePause) {
  const Pair a{7, 8};
  const Pair b{6, 9};
  const Pair c{4, 3};
  for (const bool enter_in_pause : {true, false}) {
    SCOPED_TRACE(enter_in_pause ? "ENTER in the pause" : "the pause runs out");
    ScriptedAsks asks({{a, false}, {b, false}, {c, true}});
    const std::string first = RightAnswer(a) + "\n";
    // The extra blank line is there only when ENTER cuts the pause short. Without that case it
    // would be read as the answer to c.
    const std::string input =
        first + (enter_in_pause ? "\n" : "") + WrongAnswer(c) + "\n" + "\n";
    FakePlatform platform(input);
    platform.SetClock(1000);
    platform.TimeOutAtInput(first.size());
    // The second time out is set at the same place as the first, because b's wait read nothing and
    // the pause starts at the same input position.
    if (!enter_in_pause) platform.TimeOutAtInput(first.size());
    EXPECT_EQ(0, CheckSet(platform, asks, 3, kCheckLimitMs));
    // No correction, no repeat; the repeat flag of c asks nothing twice.
    EXPECT_EQ(kCheckBanner + Prompt(1, a) + Typed("Bardzo dobrze") +
                  Prompt(2, b) + "\r\n" + Typed("Czas minal.") + Prompt(3, c) +
                  Typed("Bardzo zle") + FormatCheckSummary(3, 1, {b, c}) +
                  kClosingPause,
              platform.Transcript());
    // Every question had its bound; the pause after b had its own.
    EXPECT_EQ((std::vector<std::uint32_t>{kCheckLimitMs, kCheckLimitMs,
                                          kCheckGapMs, kCheckLimitMs}),
              platform.deadlines);
    // The clock: the pauses typed, b's six seconds and the pause's three
    // when it ran out.
    EXPECT_EQ(platform.TotalSleepMs() + kCheckLimitMs +
                  (enter_in_pause ? 0 : kCheckGapMs),
              platform.now_ms());
    // The question that ran out of time is judged too, with an empty answer, so it counts as wrong
    // and is kept with the others.
    ASSERT_EQ(3u, platform.judgements.size());
    EXPECT_TRUE(platform.judgements[0].correct);
    EXPECT_FALSE(platform.judgements[1].correct);
    EXPECT_EQ(b.left, platform.judgements[1].left);
    EXPECT_FALSE(platform.judgements[2].correct);
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3}), asks.asked_for);
    EXPECT_TRUE(asks.verdicts.empty());
  }
}

TEST(CheckTest, WithoutALimitAWaitHasNoBoundAndKoniecEndsTheCheck) {
  const Pair a{9, 9};
  const Pair b{2, 5};
  ScriptedAsks asks({{a, false}, {b, false}});
  const std::string first = RightAnswer(a) + "\n";
  FakePlatform platform(first + "koniec\n\n");
  platform.SetClock(1000);
  // This time out is set where b's answer is read. With a limit of 0 no deadline is set, so it
  // does not take effect and the quit word is read instead.
  platform.TimeOutAtInput(first.size());
  EXPECT_EQ(0, CheckSet(platform, asks, 25, 0));
  EXPECT_TRUE(platform.deadlines.empty());
  // The score is out of the questions answered, here 1, and not out of the 25 the check was given.
  EXPECT_EQ(kCheckBanner + Prompt(1, a) + Typed("Bardzo dobrze") +
                Prompt(2, b) + FormatCheckSummary(1, 1, {}) + kClosingPause,
            platform.Transcript());
}

TEST(CheckTest, TheCheckEndsAfterItsQuestionsOrAnInterruption) {
  const Pair a{3, 3};
  {
    ScriptedAsks asks({{a, false}});
    FakePlatform platform(RightAnswer(a) + "\n" + RightAnswer(a) + "\n\n");
    platform.SetClock(1000);
    EXPECT_EQ(0, CheckSet(platform, asks, 2, kCheckLimitMs));
    EXPECT_EQ(FormatCheckSummary(2, 2, {}) + kClosingPause,
              platform.Output().substr(
                  platform.Output().size() -
                  (FormatCheckSummary(2, 2, {}) + kClosingPause).size()));
    EXPECT_EQ((std::vector<std::int32_t>{1, 2}), asks.asked_for);
  }
  {
    // The last question's time runs out: the summary follows at once.
    ScriptedAsks asks({{a, false}});
    FakePlatform platform(RightAnswer(a) + "\n\n");
    platform.SetClock(1000);
    // The position just after the first answer and its line end, where the wait for the second
    // question begins.
    platform.TimeOutAtInput(RightAnswer(a).size() + 1);
    EXPECT_EQ(0, CheckSet(platform, asks, 2, kCheckLimitMs));
    EXPECT_EQ(kCheckBanner + Prompt(1, a) + Typed("Bardzo dobrze") +
                  Prompt(2, a) + "\r\n" + Typed("Czas minal.") +
                  FormatCheckSummary(2, 1, {a}) + kClosingPause,
              platform.Transcript());
    // There is no gap deadline here: after the last question the check leaves before the pause,
    // and the blank line left in the input ends the closing pause.
    EXPECT_EQ((std::vector<std::uint32_t>{kCheckLimitMs, kCheckLimitMs}),
              platform.deadlines);
  }
  {
    // An interruption while the pupil thinks is no time out: nothing is
    // judged, and the run ends with no summary.
    ScriptedAsks asks({{a, false}});
    FakePlatform platform("");
    platform.SetClock(1000);
    // The wait ends with no entry, as in a time out, but the interruption makes the check stop
    // before judging. With nothing asked so far it returns without a summary.
    platform.InterruptAtInput(0);
    CheckSet(platform, asks, 25, kCheckLimitMs);
    EXPECT_TRUE(platform.judgements.empty());
    EXPECT_EQ(std::string::npos, platform.Output().find("Sprawdzian:"));
  }
}

TEST(CheckTest, TheSummaryGivesTheScoreAndTheFactsMissed) {
  EXPECT_EQ("\r\n\r\nSprawdzian: 25 z 25\r\nBez bledow.\r\n",
            FormatCheckSummary(25, 25, {}));
  // Missed facts are listed in the order given, with a comma between them and none after the last.
  EXPECT_EQ(
      "\r\n\r\nSprawdzian: 8 z 10\r\nDo powtorki: 7 x 8 = 56, 9 x 6 = 54\r\n",
      FormatCheckSummary(10, 8, {{7, 8}, {9, 6}}));
}

}  // namespace
}  // namespace ilo::testing
