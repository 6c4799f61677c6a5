/*
 * Runs practice sets against a fake platform and checks the conversation as the user would see it:
 * prompts, verdicts, corrections, summary and closing pause. Most tests write the typed lines up
 * front, hand PracticeSet a source of known pairs and compare the output with text put together by
 * shared helpers. Since a missed pair is asked again before a new one is drawn, the typed lines
 * must follow the drill's order exactly. The last test goes through the program table instead and
 * predicts the drawn pairs from the clock values.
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

const std::string kPracticeBanner = "--== Iloczynek - trening ==--\r\n" +
                                    std::string(kAttributionLine) + "\r\n";

// Gives its pairs in turn, the last one again once they run out, and keeps
// the question numbers it was asked for.
class ScriptedPairs : public PairSource {
 public:
  explicit ScriptedPairs(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}

  std::uint32_t Range() const override { return kBasicRange; }
  Pair Next(Platform& /*platform*/, std::int32_t question) override {
    asked_for.push_back(question);
    // next_ goes on counting while the index stays on the last pair: with two pairs the calls use
    // 0, 1, 1, 1. The list must hold at least one pair, since size() - 1 wraps round for an empty
    // one and the index would be out of range.
    const std::size_t i = std::min(next_++, pairs_.size() - 1);
    return pairs_[i];
  }

  std::vector<std::int32_t> asked_for;

 private:
  std::vector<Pair> pairs_;
  std::size_t next_ = 0;
};

// The summary block of the 10.0 form with the closing pause.
std::string Closing(Count asked, Count right, Count wrong) {
  return "\r\n\r\n" + FormatReport(asked, right, wrong) + kClosingPause;
}

// The miss on 3 x 9 at question 2 takes question 3 for its repeat, so the set is over before the
// scripted 5 x 0 is drawn.
TEST(PracticeTest, SetOfThreeWithAMissedPairAskedAgain) {
  const Pair first{7, 8};
  const Pair second{3, 9};
  ScriptedPairs pairs({first, second, {5, 0}});
  // After the three answers come an empty line for the closing pause and then 42, whose four bytes
  // with CR LF must still be unread when the set returns.
  const std::string input = RightAnswer(first) + "\r\n" + WrongAnswer(second) +
                            "\r\n" + RightAnswer(second) + "\r\n\r\n42\r\n";
  FakePlatform platform(input);
  platform.SetClock(1000);
  EXPECT_EQ(0, PracticeSet(platform, pairs, 3));
  EXPECT_EQ(kPracticeBanner + Prompt(1, first) + Typed("Bardzo dobrze") +
                Prompt(2, second) + Typed("Bardzo zle") +
                Typed(Correction(second)) + Prompt(3, second) +
                Typed("Bardzo dobrze") + Closing(3, 2, 1),
            platform.Transcript());
  // Asked for the two new pairs only; the third question repeats the miss.
  EXPECT_EQ((std::vector<std::int32_t>{1, 2}), pairs.asked_for);
  // The pause took its line; the line after it was never read as an entry.
  EXPECT_EQ(input.size() - 4, platform.input_consumed());
  ASSERT_EQ(3u, platform.judgements.size());
  for (const Platform::Judgement& judgement : platform.judgements) {
    // ScriptedPairs reports this range, and each judgement has to carry it.
    EXPECT_EQ(kBasicRange, judgement.range);
  }
  EXPECT_EQ(second.left, platform.judgements[2].left);
  EXPECT_EQ(second.right, platform.judgements[2].right);
  EXPECT_TRUE(platform.judgements[2].correct);
  EXPECT_TRUE(platform.error_lines().empty());
}

TEST(PracticeTest, EndsAfterItsLastQuestionOrSooner) {
  // Each answer: 'r' right, 'w' wrong, 'q' the quit word. The pairs are
  // 2 x 3, 4 x 5, 6 x 7, ... each new pair the next one.
  struct Case {
    std::int32_t questions;
    std::string answers;
    Count right;
    Count wrong;
    // A repeat takes a question but no draw: "wrw" draws for questions 1 and 3 only, hence 2. The
    // draw comes before the answer is read, so "q" still counts 1 and "rwwr" counts 3, the last
    // for a fifth question that gets no answer.
    std::size_t new_pairs;  // how many times the source was asked
    // True where the output must end with the summary and the pause. For "rwwr" the input runs
    // out, and only the presence of the report is checked.
    bool summary;
  };
  const std::vector<Case> cases = {
      {1, "r", 1, 0, 1, true},
      {1, "w", 0, 1, 1, true},
      {2, "ww", 0, 2, 1, true},
      {3, "wrw", 1, 2, 2, true},
      {4, "rrrr", 4, 0, 4, true},
      {5, "rwq", 1, 1, 2, true},
      {5, "q", 0, 0, 1, false},
      {10, "rwwr", 2, 2, 3, false},
      {20, "wrwrwrwrwrwrwrwrwrwr", 10, 10, 10, true},
  };
  for (const Case& c : cases) {
    std::vector<Pair> script;
    // Left factors run from 2 to 10 and start again: i = 8 gives 10 x 3, i = 9 gives 2 x 3. The
    // longest case draws ten pairs, well within the thirty.
    for (std::int32_t i = 0; i < 30; ++i) script.push_back({2 + i % 9, 3});
    ScriptedPairs pairs(script);
    // Pairs as the drill will ask them, to write the answers.
    std::string input;
    std::size_t next = 0;
    Pair current = script[0];
    bool new_pair = true;
    for (char answer : c.answers) {
      // Mirrors the drill's rule: a wrong answer leaves current as it is, so that the next answer
      // is written for the repeated pair.
      if (new_pair) current = script[next++];
      if (answer == 'q') {
        input += "koniec\n";
        break;
      }
      input +=
          (answer == 'r' ? RightAnswer(current) : WrongAnswer(current)) + "\n";
      new_pair = answer == 'r';
    }
    // A case without 'q' and without enough answers ends at the end of
    // input; one with more than enough leaves lines unread.
    input += "\n";
    // Spare lines behind the pause's empty one. A set that ran on would find input here, and its
    // extra judgements or prompts would fail the checks below.
    for (int i = 0; i < 5; ++i) input += "99\n";
    const bool ends_at_input_end =
        !c.summary && c.answers.find('q') == std::string::npos;
    // Takes off the five spare lines of three bytes and the empty line, 16 bytes in all, so that
    // the input stops right after the last answer's line end.
    if (ends_at_input_end) input.resize(input.size() - 5 * 3 - 1);
    FakePlatform platform(input);
    EXPECT_EQ(0, PracticeSet(platform, pairs, c.questions));
    const std::string out = platform.Output();
    const std::string label = std::to_string(c.questions) + " " + c.answers;
    EXPECT_EQ(c.new_pairs, pairs.asked_for.size()) << label;
    // The quit word is not judged: "rwq" leaves two judgements.
    EXPECT_EQ(static_cast<std::size_t>(c.right + c.wrong),
              platform.judgements.size())
        << label;
    const Count asked = c.right + c.wrong;
    if (c.summary) {
      const std::string closing = Closing(asked, c.right, c.wrong);
      ASSERT_GE(out.size(), closing.size()) << label;
      EXPECT_EQ(closing, out.substr(out.size() - closing.size())) << label;
    } else if (asked > 0) {
      // The end of input ends the set as "koniec" would.
      EXPECT_NE(std::string::npos,
                out.find(FormatReport(asked, c.right, c.wrong)))
          << label;
    } else {
      // Quitting at the first prompt leaves the tally at zero, and PracticeSet then returns before
      // both the summary and the pause.
      EXPECT_EQ(std::string::npos, out.find("Ilosc zadanych pytan")) << label;
      EXPECT_EQ(std::string::npos, out.find("ENTER")) << label;
    }
    // No prompt beyond the set's last question.
    const std::string beyond = "\r\n" + std::to_string(c.questions + 1) + ") ";
    // The line end in front of the number keeps a longer number with the same last digits from
    // matching.
    EXPECT_EQ(std::string::npos, out.find(beyond)) << label;
  }
}

TEST(PracticeTest, WritesNoReport) {
  const std::vector<std::string> earlier = {"", "old report\r\n"};
  for (const std::string& old : earlier) {
    ScriptedPairs pairs({{6, 7}});
    // For 6 x 7 these are right, wrong and right on the repeat, which gives the 2 and 1 in the
    // report; the empty line ends the pause.
    FakePlatform platform("42\n41\n42\n\n");
    if (!old.empty()) platform.files["raport.txt"] = old;
    EXPECT_EQ(0, PracticeSet(platform, pairs, 3));
    EXPECT_NE(std::string::npos, platform.Output().find(FormatReport(3, 2, 1)));
    if (old.empty()) {
      // count() looks the name up without adding it, where operator[] would create the very entry
      // that must be absent.
      EXPECT_EQ(0u, platform.files.count("raport.txt"));
    } else {
      EXPECT_EQ(old, platform.files["raport.txt"]);
    }
    EXPECT_TRUE(platform.attribute_resets.empty());
  }
}

// The two files are independent: where one is absent its built-in text is used, while the other
// still supplies its own. The answers 28, 5 and 4 are right, wrong and right on the repeat, so
// each case shows the praise twice and the scold once.
TEST(PracticeTest, VerdictTextsFromTheMessageFiles) {
  struct Case {
    const char* kpoz;  // null: absent
    const char* kneg;
    std::string praise;
    std::string scold;
  };
  const std::vector<Case> cases = {
      {nullptr, nullptr, "Bardzo dobrze", "Bardzo zle"},
      {"Jedyna\n", "N0\nN1\nN2\n", "Jedyna", "N0"},
      {nullptr, "Ojej\n", "Bardzo dobrze", "Ojej"},
  };
  for (const Case& c : cases) {
    ScriptedPairs pairs({{4, 7}, {2, 2}});
    FakePlatform platform("28\n5\n4\n\n");
    platform.SetClock(1000);
    if (c.kpoz != nullptr) platform.files["kpoz.txt"] = c.kpoz;
    if (c.kneg != nullptr) platform.files["kneg.txt"] = c.kneg;
    EXPECT_EQ(0, PracticeSet(platform, pairs, 3));
    EXPECT_EQ(kPracticeBanner + Prompt(1, {4, 7}) + Typed(c.praise) +
                  Prompt(2, {2, 2}) + Typed(c.scold) +
                  Typed(Correction({2, 2})) + Prompt(3, {2, 2}) +
                  Typed(c.praise) + Closing(3, 2, 1),
              platform.Transcript())
        << c.praise << " / " << c.scold;
  }
}

TEST(PracticeTest, UnreadableMessageFileWarnedOnce) {
  ScriptedPairs pairs({{1, 1}});
  FakePlatform platform("1\n1\n\n");
  platform.files["kpoz.txt"] = "Brawo\n";
  // The file exists but refuses to open. Unlike an absent file, which brings the built-in text
  // silently, this must give a warning, and only one although praise is shown twice.
  platform.unopenable.insert("kpoz.txt");
  platform.files["kneg.txt"] = "Nie\n";
  EXPECT_EQ(0, PracticeSet(platform, pairs, 2));
  EXPECT_EQ(
      std::vector<std::string>{"nie mozna odczytac pliku kpoz.txt, uzywam "
                               "tekstow wbudowanych: Permission denied"},
      platform.error_lines());
  EXPECT_EQ(kPracticeBanner + Prompt(1, {1, 1}) + Typed("Bardzo dobrze") +
                Prompt(2, {1, 1}) + Typed("Bardzo dobrze") + Closing(2, 2, 0),
            platform.Transcript());
}

TEST(PracticeTest, InterruptedWhileTypingClosesWithTheSummary) {
  ScriptedPairs pairs({{3, 3}});
  FakePlatform platform("9\n9\n\n");
  platform.InterruptAtPause(2);
  // The first answer counts and no second prompt appears, so the closing reports one question of
  // the five. The returned status is not compared here.
  PracticeSet(platform, pairs, 5);
  const std::string out = platform.Output();
  EXPECT_EQ(std::string::npos, out.find("2) "));
  const std::string closing = Closing(1, 1, 0);
  ASSERT_GE(out.size(), closing.size());
  EXPECT_EQ(closing, out.substr(out.size() - closing.size()));
}

// The routine takes only the platform, so its pairs cannot be scripted. They are predicted by a
// Model started with the same two values as the platform's clock; change one and the other must
// follow.
TEST(PracticeTest, TheTablesRoutineDrawsTenPairsAsTheProgramsDo) {
  const Routine routine = RoutineOf(Program::kPractice);
  EXPECT_FALSE(FactsOf(Program::kPractice).console);
  Model model(5, 2654435761u);
  std::string input;
  std::string expected = kPracticeBanner;
  for (int question = 1; question <= kPracticeQuestions; ++question) {
    // One draw for each question holds only because all the answers are right; a wrong one would
    // repeat its pair and put the model out of step.
    const Pair pair = model.Draw();
    input += RightAnswer(pair) + "\n";
    expected += Prompt(question, pair) + Typed("Bardzo dobrze");
  }
  FakePlatform platform(input + "\n");
  platform.SetClock(5, 2654435761u);
  EXPECT_EQ(0, routine(platform));
  EXPECT_EQ(expected + Closing(kPracticeQuestions, kPracticeQuestions, 0),
            platform.Transcript());
}

}  // namespace
}  // namespace ilo::testing
