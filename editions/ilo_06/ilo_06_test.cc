#include <string>
#include <vector>

#include "editions/editions.h"
#include "gtest/gtest.h"
#include "testkit/edition_test_util.h"
#include "testkit/fake_platform.h"

namespace ilo::testing {
namespace {

constexpr std::uint32_t kClock = 2024;
constexpr std::uint32_t kStep = 104729;

// What each build writes for one judged answer.
std::string Answer(Build6 build, Model& model, Pair pair, bool right) {
  const std::string_view verdict = right ? model.Praise() : model.Scold();
  switch (build) {
    case Build6::kA:
      return (right ? ""
                    : "Prawidlowy wynik to " + std::to_string(pair.Product()) +
                          "\r\n") +
             TypedUnguarded(verdict);
    case Build6::kB:
      return TypedUnguarded(verdict) +
             TypedUnguarded(right ? "" : Correction(pair));
    case Build6::kC:
    case Build6::kD:
      return Typed(verdict) + Typed(right ? "" : Correction(pair));
  }
  return {};
}

class Ilo06Test : public ::testing::TestWithParam<Build6> {};

// Wrong, wrong, right, wrong, right, then -1: the builds' differences in
// the correction line, the typing form and the pair policy, for many clocks.
TEST_P(Ilo06Test, SessionOfMixedAnswers) {
  const Build6 build = GetParam();
  const bool repeat = build == Build6::kD;
  const std::vector<bool> answers = {false, false, true, false, true};
  for (std::uint32_t clock = kClock; clock < kClock + 50 * kStep;
       clock += kStep) {
    Model model(clock, kStep);
    std::string input;
    std::string expected = Banner("6.0");
    Pair pair;
    bool new_pair = true;
    int question = 0;
    for (bool right : answers) {
      if (new_pair || !repeat) pair = model.Draw();
      expected += Prompt(++question, pair);
      input += (right ? RightAnswer(pair) : WrongAnswer(pair)) + "\n";
      expected += Answer(build, model, pair, right);
      new_pair = right;
    }
    if (new_pair || !repeat) pair = model.Draw();
    expected += Prompt(++question, pair);
    FakePlatform platform(input + "-1\n");
    platform.SetClock(clock, kStep);
    EXPECT_EQ(0, Ilo06Main(platform, build));
    EXPECT_EQ(expected, platform.Transcript()) << "clock " << clock;
    EXPECT_EQ(repeat ? 3 : 6, platform.clock_reads());
  }
}

TEST_P(Ilo06Test, NotANumberIsJudgedWrong) {
  Model model(kClock);
  const Pair pair = model.Draw();
  FakePlatform platform("3.5\n-1\n");
  platform.SetClock(kClock);
  EXPECT_EQ(0, Ilo06Main(platform, GetParam()));
  std::string expected =
      Banner("6.0") + Prompt(1, pair) + Answer(GetParam(), model, pair, false);
  expected += Prompt(2, pair);  // the clock is fixed: every draw is this pair
  EXPECT_EQ(expected, platform.Transcript());
}

INSTANTIATE_TEST_SUITE_P(Builds, Ilo06Test,
                         ::testing::Values(Build6::kA, Build6::kB, Build6::kC,
                                           Build6::kD),
                         [](const ::testing::TestParamInfo<Build6>& info) {
                           return std::string(
                               1, "abcd"[static_cast<int>(info.param)]);
                         });

// The literal bytes after the first prompt, independent of the builders
// above: build A's plain correction comes first, without a period; build
// B's right answer leaves a line of five blanks.
TEST(Ilo06Test, WhatFollowsTheFirstPrompt) {
  struct Case {
    Build6 build;
    const char* input;
    const char* starts;    // right after the prompt
    const char* contains;  // somewhere after it
  };
  const Case cases[] = {
      {Build6::kA, "5\n-1\n", "Prawidlowy wynik to 28\r\n     ", "\r\n2) "},
      {Build6::kB, "28\n-1\n", "     ", "\r\n     \r\n\r\n2) "},
  };
  for (const Case& c : cases) {
    FakePlatform platform(c.input);
    platform.SetClock(1000);  // the pair 4 x 7
    EXPECT_EQ(0, Ilo06Main(platform, c.build));
    const std::string out = platform.Output();
    const std::string prompt = "1) 4 x 7 = ";
    const std::size_t at = out.find(prompt);
    ASSERT_NE(std::string::npos, at) << c.input;
    const std::string after = out.substr(at + prompt.size());
    EXPECT_EQ(0u, after.find(c.starts)) << c.input;
    EXPECT_NE(std::string::npos, after.find(c.contains)) << c.input;
  }
}

}  // namespace
}  // namespace ilo::testing
