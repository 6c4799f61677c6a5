/*
 * Checks how a practice question is drawn, written, read and judged, using a FakePlatform that
 * supplies the clock and input and keeps what is written and judged. The generator's seed is one
 * variable shared by the whole process, so each generator test sets the clock and reseeds,
 * directly or through DrawPair, before it looks at a draw. The parsing tests fix which texts count
 * as numbers, and the reader, quit and judging tests build on those rules. The reader tests run
 * once for each chunk size, since an entry must come out the same however its bytes arrive.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "kernel/iloczynek.h"
#include "testkit/fake_platform.h"
#include "testkit/generator_model.h"

namespace ilo {
namespace {

// From clock 1000 the first step gives seed 1000 * 134775813 + 1 modulo 2^32 = 1631826825, about
// 0.38 of 2^32, and the left factor is that share of the range, rounded down. The right factor
// comes from the next step, so swapping the two draws would swap the pair.
TEST(GeneratorTest, DrawPairFromKnownClock) {
  FakePlatform platform;
  platform.SetClock(1000);
  Pair pair = DrawPair(platform, kBasicRange);
  EXPECT_EQ(4, pair.left);
  EXPECT_EQ(7, pair.right);
  // This draw goes on from the seed the pair left behind; the count of clock reads stays at 1
  // because only Reseed reads the clock.
  EXPECT_EQ(1u, RandomBelow(5));
  EXPECT_EQ(1, platform.clock_reads());

  // The clock still says 1000, so the pair starts from the same seed as the first one and differs
  // only by the range it is scaled to.
  pair = DrawPair(platform, kExtendedRange);
  EXPECT_EQ(11, pair.left);
  EXPECT_EQ(21, pair.right);
  EXPECT_EQ(2, platform.clock_reads());
}

// Seed 0 is a valid start, as the added 1 moves it on: the seeds run 0, 1, 134775814. Both of the
// latter times 11 stay below 2^32, so the first two draws are 0.
TEST(GeneratorTest, SequenceFromSeedZero) {
  FakePlatform platform;
  platform.SetClock(0);
  Reseed(platform);
  EXPECT_EQ(0u, RandomBelow(11));
  EXPECT_EQ(1u, CurrentSeed());
  EXPECT_EQ(0u, RandomBelow(11));
  EXPECT_EQ(9u, RandomBelow(11));
}

// The seed is advanced before it is scaled, so even a draw that can only give 0 uses up one step
// and shifts the draws after it. The expected seed is computed in unsigned arithmetic, which wraps
// as the generator does.
TEST(GeneratorTest, RangeZeroGivesZeroAndAdvances) {
  FakePlatform platform;
  platform.SetClock(77);
  Reseed(platform);
  EXPECT_EQ(0u, RandomBelow(0));
  EXPECT_EQ(77u * 134775813u + 1u, CurrentSeed());
}

// The draw scales the seed into the range: over many clocks every value of
// the range comes up about as often as the others, and none outside it.
TEST(GeneratorTest, DrawsCoverTheRangeEvenly) {
  FakePlatform platform;
  for (std::uint32_t range : {1u, 5u, 11u, 31u}) {
    // The extra last slot collects whatever falls outside the range. A negative value turns into a
    // huge unsigned one and is clamped there too, so a bad draw is counted rather than written
    // past the vector.
    std::vector<int> seen(range + 1, 0);
    constexpr int kDraws = 31000;
    for (int i = 0; i < kDraws / 2; ++i) {
      // The multiplier is odd, so different i give different clocks, and the wrapping product
      // spreads them over the 32-bit values instead of leaving them close together.
      platform.SetClock(static_cast<std::uint32_t>(i) * 2654435761u);
      const Pair pair = DrawPair(platform, range);
      for (const std::int32_t value : {pair.left, pair.right}) {
        ++seen[std::min<std::uint32_t>(static_cast<std::uint32_t>(value),
                                       range)];
      }
    }
    EXPECT_EQ(0, seen[range]) << "outside the range " << range;
    // Each turn of the loop above gives two draws, hence kDraws in all. For range 31 the even
    // share is 1000, and a count must lie strictly between 900 and 1100.
    const int even = kDraws / static_cast<int>(range);
    for (std::uint32_t v = 0; v < range; ++v) {
      EXPECT_GT(seen[v], even * 9 / 10) << v << " of range " << range;
      EXPECT_LT(seen[v], even * 11 / 10) << v << " of range " << range;
    }
  }
}

// The tests' model of the generator, and the clock values it finds for
// wanted draws, against the generator itself.
TEST(GeneratorTest, ModelAndClockSearchAgreeWithTheGenerator) {
  using Draws = std::vector<testing::WantedDraw>;
  // Stands for a draw whose value does not matter. It must still be made, since it moves the seed
  // on to the draws that follow, as in the case with a pair before the wanted 3.
  const std::uint32_t kAny = testing::WantedDraw::kAny;
  const std::vector<Draws> cases = {
      {{5, 4}},
      {{2000, 1999}},
      {{0, 0}},
      {{kBasicRange, kAny}, {kBasicRange, kAny}, {5, 3}},
      {{kExtendedRange, 29}, {kExtendedRange, 30}},
  };
  FakePlatform platform;
  for (const Draws& draws : cases) {
    const std::uint32_t clock = testing::ClockForDraws(draws);
    platform.SetClock(clock);
    Reseed(platform);
    testing::Model model(clock);
    model.Reseed();
    for (const testing::WantedDraw& draw : draws) {
      const std::uint32_t drawn = RandomBelow(draw.range);
      if (draw.value != kAny) {
        EXPECT_EQ(draw.value, drawn) << clock;
      }
      // Compared for the kAny draws as well, so that the model and the generator are seen to keep
      // step at every draw and not only at the wanted ones.
      EXPECT_EQ(drawn, model.Below(draw.range)) << clock;
      EXPECT_EQ(CurrentSeed(), model.seed()) << clock;
    }
  }
}

// The expected vector has one element: the line end, the number and the question must go out in a
// single Write call.
TEST(PromptTest, WritesLineEndThenQuestionInOneFlushedWrite) {
  FakePlatform platform;
  WritePrompt(platform, 12, {0, 10});
  EXPECT_EQ((std::vector<std::string>{"\r\n12) 0 x 10 = "}), platform.Writes());
}

TEST(PromptTest, TheFormsOfAPracticeQuestion) {
  struct Case {
    Pair pair;
    QuestionForm form;
    std::string prompt;
    std::int32_t answer;
    bool fits;
  };
  // The pairs with a zero mark where a form stops having one answer: 0 : 0 and 0 x ? = 0 would
  // accept any number, so they do not fit. FormAnswer and WritePrompt do not check this themselves
  // and still return the pair's factor and write the prompt, so FormFits has to be asked first.
  const std::vector<Case> cases = {
      {{7, 8}, QuestionForm::kProduct, "\r\n3) 7 x 8 = ", 56, true},
      {{7, 8}, QuestionForm::kQuotient, "\r\n3) 56 : 8 = ", 7, true},
      {{0, 8}, QuestionForm::kQuotient, "\r\n3) 0 : 8 = ", 0, true},
      {{7, 0}, QuestionForm::kQuotient, "\r\n3) 0 : 0 = ", 7, false},
      {{7, 8},
       QuestionForm::kMissingFactor,
       "\r\n3) 7 x ? = 56, ? = ",
       8,
       true},
      {{7, 0}, QuestionForm::kMissingFactor, "\r\n3) 7 x ? = 0, ? = ", 0, true},
      {{0, 8},
       QuestionForm::kMissingFactor,
       "\r\n3) 0 x ? = 0, ? = ",
       8,
       false},
      {{0, 0}, QuestionForm::kProduct, "\r\n3) 0 x 0 = ", 0, true},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    WritePrompt(platform, 3, c.pair, c.form);
    EXPECT_EQ(std::vector<std::string>{c.prompt}, platform.Writes());
    EXPECT_EQ(c.answer, FormAnswer(c.pair, c.form)) << c.prompt;
    EXPECT_EQ(c.fits, FormFits(c.pair, c.form)) << c.prompt;
    // Judged against the form's answer; the pair is what is reported.
    EXPECT_TRUE(JudgeLine(platform, std::to_string(c.answer), c.pair,
                          kBasicRange, c.form));
    EXPECT_FALSE(JudgeLine(platform, std::to_string(c.answer + 1), c.pair,
                           kBasicRange, c.form));
    ASSERT_EQ(2u, platform.judgements.size());
    EXPECT_EQ(c.pair.left, platform.judgements[0].left);
    EXPECT_EQ(c.pair.right, platform.judgements[0].right);
  }
}

TEST(BannerTest, VersionLineThenAttributionLine) {
  FakePlatform platform;
  WriteBanner(platform, "6.0");
  EXPECT_EQ("--== Iloczynek - wersja 6.0 ==--\r\n" +
                std::string(kAttributionLine) + "\r\n",
            platform.Output());
  // A byte above 127 fails whether char is signed, where it is negative, or unsigned, where it is
  // too large.
  for (char c : kAttributionLine) {
    EXPECT_TRUE(c >= 32 && c < 127) << "not plain ASCII: " << int(c);
  }
}

struct Accepted {
  std::string text;
  std::int32_t value;
};

// Hexadecimal digits fill a 32-bit pattern that is then read as signed, so $FFFFFFFF is -1 and
// -$FFFFFFFF is 1, while negating $80000000 gives the same value back. The smallest value is
// written -2147483647 - 1 because 2147483648 does not fit an int literal.
TEST(ParseIntegerTest, Accepts) {
  const std::vector<Accepted> cases = {
      {"42", 42},
      {"+42", 42},
      {"042", 42},
      {"   42", 42},
      {"$2A", 42},
      {"$2a", 42},
      {"x2A", 42},
      {"X2a", 42},
      {"0x2A", 42},
      {"0X2a", 42},
      {"-42", -42},
      {"0", 0},
      {"-0", 0},
      {"00", 0},
      {"-1", -1},
      {"-01", -1},
      {"$FFFFFFFF", -1},
      {"$80000000", -2147483647 - 1},
      {"-$1", -1},
      {"-$FFFFFFFF", 1},
      {"-$80000000", -2147483647 - 1},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"000000000000000000000000000042", 42},
      {"$000000000FF", 255},            // leading zeros are not significant
      {std::string("42\0xyz", 6), 42},  // NUL ends the text
      {"0x0", 0},
      {"+$7fffffff", 2147483647},
  };
  for (const Accepted& c : cases) {
    Conversion result = ParseInteger(c.text);
    EXPECT_TRUE(result.ok) << "'" << c.text << "'";
    EXPECT_EQ(c.value, result.value) << "'" << c.text << "'";
  }
}

// Only spaces are skipped, and only in front, so a leading tab or a trailing space spoils the
// number. Decimal stops one past each limit, and $100000000 has nine significant digits. 00x1 is
// no hexadecimal prefix and fails as decimal at the x. A NUL in front leaves an empty text.
TEST(ParseIntegerTest, Rejects) {
  const std::vector<std::string> cases = {
      "",
      " ",
      "   ",
      "-",
      "+",
      "$",
      "x",
      "0x",
      "-$",
      "42 ",
      "\t42",
      "4 2",
      "- 42",
      "42.0",
      "42a",
      "2147483648",
      "-2147483649",
      "$100000000",
      "$123456789",
      "0x1G",
      "00x1",
      "$-1",
      "+-1",
      "--1",
      "koniec",
      "1e3",
      "0b1",
      "\xd9\xa4",
      std::string("\0 42", 4),
      "99999999999999999999",
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(ParseInteger(text).ok) << "'" << text << "'";
  }
}

// The entries read from `input` until the end, with chunks of `chunk` bytes;
// an entry that does not convert shows as "?".
std::vector<std::string> NumberEntries(const std::string& input,
                                       std::size_t chunk) {
  FakePlatform platform(input, chunk);
  std::vector<std::string> entries;
  // The reader gives nothing only when the input ends before a token starts; an entry that fails
  // to convert is still an entry, so the loop goes on past it.
  while (std::optional<NumberEntry> entry = ReadNumberEntry(platform)) {
    entries.push_back(entry->ok ? std::to_string(entry->value) : "?");
  }
  return entries;
}

struct ReaderCase {
  std::string input;
  std::vector<std::string> entries;
};

// The parameter is the number of bytes in a chunk of input.
class ChunkedReaderTest : public ::testing::TestWithParam<std::size_t> {};

// With 32 zeros and a 5, the token is cut before the 5, which is discarded with the rest of its
// line; with 31 zeros the 5 is the 32nd character and counts. The literal with \x01 is split in
// two because the hexadecimal escape would otherwise take in the 8.
TEST_P(ChunkedReaderTest, NumberEntry) {
  const std::vector<ReaderCase> cases = {
      {"56\n", {"56"}},
      {"56", {"56"}},  // no line end before the end of input
      {"  \t\n\n  56\n7\n", {"56", "7"}},  // blanks and empty lines skipped
      {"12 34\n56\n", {"12", "56"}},       // the rest of a line is discarded
      {"12\r\n34\r\n", {"12", "34"}},
      {std::string(32, '0') + "5\n9\n", {"0", "9"}},  // cut after 32
      {std::string(31, '0') + "5\n", {"5"}},
      {"-1\n-01\n$FFFFFFFF\n", {"-1", "-1", "-1"}},
      {"abc\n3.5\n12abc\n", {"?", "?", "?"}},
      {"", {}},
      {" \n\t\r\n", {}},
      {"7\x01"
       "8\n9\n",
       {"7", "9"}},  // a control character ends the token
      {"\xff\n", {"?"}},
  };
  for (const ReaderCase& c : cases) {
    EXPECT_EQ(c.entries, NumberEntries(c.input, GetParam()))
        << "input '" << c.input << "'";
  }
}

// Unlike number entries, lines keep their blanks, and an empty line is an entry of its own. The
// two-byte character needs both bytes within the bound: after 4095 letters it is left out, after
// 4094 it just fits.
TEST_P(ChunkedReaderTest, LineEntry) {
  const std::vector<ReaderCase> cases = {
      {"42\n", {"42"}},
      {"42", {"42"}},
      {"42\r\n43\n", {"42", "43"}},
      {"ab\rcd\r\n", {"abcd"}},  // a lone CR is dropped
      {"\n\n", {"", ""}},
      {"\r\n", {""}},
      {"", {}},
      {" 42 \t\n", {" 42 \t"}},
      {"\x1a"
       "a\n",
       {"\x1a"
        "a"}},  // Ctrl-Z is text on the console
      // A line longer than kMaxEntryBytes keeps that many bytes; its rest
      // is dropped, and the next line is read as it stands.
      {std::string(kMaxEntryBytes, 'z') + "\n", {std::string(4096, 'z')}},
      {"7" + std::string(10000, 'z') + "\r\n42\n",
       {"7" + std::string(4095, 'z'), "42"}},
      // A character the bound would split is dropped whole.
      {std::string(4095, 'z') + "\xC4\x85\n", {std::string(4095, 'z')}},
      {std::string(4094, 'z') + "\xC4\x85\n",
       {std::string(4094, 'z') + "\xC4\x85"}},
  };
  for (const ReaderCase& c : cases) {
    FakePlatform platform(c.input, GetParam());
    std::vector<std::string> lines;
    while (std::optional<std::string> line = ReadLineEntry(platform)) {
      lines.push_back(*line);
    }
    EXPECT_EQ(c.entries, lines) << "input '" << c.input << "'";
  }
}

// Sizes 1 to 3 break tokens, CR LF pairs and two-byte characters across chunks; 4096 brings the
// short inputs whole and still splits the overlong lines.
INSTANTIATE_TEST_SUITE_P(Chunks, ChunkedReaderTest,
                         ::testing::Values(1, 2, 3, 4096));

// The six bytes are "12 34" and its line end. Reading further would take input that belongs to the
// next entry.
TEST(NumberEntryTest, LeavesTheNextLineUnread) {
  FakePlatform platform("12 34\nrest");
  ASSERT_TRUE(ReadNumberEntry(platform).has_value());
  EXPECT_EQ(6u, platform.input_consumed());
}

// The readers answer a failed read as they answer the end; RunStatus is what tells the two apart,
// through Input().Failed().
TEST(NumberEntryTest, ReadErrorCountsAsEnd) {
  FakePlatform platform;
  platform.SetInput("", 4096, /*fail_at_end=*/true);
  EXPECT_FALSE(ReadNumberEntry(platform).has_value());
  EXPECT_FALSE(ReadLineEntry(platform).has_value());
}

// The value decides, not the spelling, so $FFFFFFFF quits as well.
TEST(QuitTest, QuitNumberIsMinusOneOnly) {
  EXPECT_TRUE(IsQuitNumber(ParseInteger("-1")));
  EXPECT_TRUE(IsQuitNumber(ParseInteger("$FFFFFFFF")));
  for (const char* text : {"1", "-2", "2147483647", "0", "abc"}) {
    EXPECT_FALSE(IsQuitNumber(ParseInteger(text))) << text;
  }
}

// The line is compared whole, without trimming or folding case; anything else goes on to be judged
// as an answer.
TEST(QuitTest, QuitWordIsExactlyKoniec) {
  EXPECT_TRUE(IsQuitWord("koniec"));
  for (const char* text :
       {"Koniec", "KONIEC", " koniec", "koniec ", "koniec\r", "", "konie"}) {
    EXPECT_FALSE(IsQuitWord(text)) << "'" << text << "'";
  }
}

TEST(JudgeTest, LineEntryAgainstProduct) {
  const Pair six_seven{6, 7};
  for (const char* right : {"42", "+42", "042", "  42", "$2A", "0x2a"}) {
    EXPECT_TRUE(JudgeLine(right, six_seven)) << right;
  }
  // 4294967338 is 2^32 + 42: it would pass as 42 if the parser let the value wrap instead of
  // stopping at the limit.
  for (const char* wrong : {"42 ", "\t42", "4 2", "- 42", "42.0", "42a", "",
                            "41", "-42", "4294967338"}) {
    EXPECT_FALSE(JudgeLine(wrong, six_seven)) << "'" << wrong << "'";
  }
  const Pair zero{0, 9};
  for (const char* right : {"0", "-0", "00"}) {
    EXPECT_TRUE(JudgeLine(right, zero)) << right;
  }
}

// The product is 0 on purpose: a failed conversion that happened to hold the value 0 would pass if
// ok were not tested first.
TEST(JudgeTest, NumberEntryThatDidNotConvertIsWrong) {
  EXPECT_FALSE(JudgeNumber(ParseInteger("abc"), {0, 0}));
  EXPECT_TRUE(JudgeNumber(ParseInteger("0"), {0, 0}));
}

// The judging step with a platform announces each judgement, after the
// same test as without one, and writes nothing.
TEST(JudgeTest, JudgingStepAnnouncesPairRangeAndResult) {
  FakePlatform platform;
  EXPECT_TRUE(JudgeLine(platform, "42", {6, 7}, kBasicRange));
  // The judging step does not look for the quit word, so here it is announced as a wrong answer; a
  // caller has to test for it beforehand.
  EXPECT_FALSE(JudgeLine(platform, "koniec", {6, 7}, kBasicRange));
  EXPECT_TRUE(
      JudgeNumber(platform, ParseInteger("$2A"), {21, 2}, kExtendedRange));
  EXPECT_FALSE(JudgeNumber(platform, ParseInteger("abc"), {0, 0}, kBasicRange));
  struct Seen {
    std::int32_t left, right;
    std::uint32_t range;
    bool correct;
  };
  const std::vector<Seen> expected = {{6, 7, kBasicRange, true},
                                      {6, 7, kBasicRange, false},
                                      {21, 2, kExtendedRange, true},
                                      {0, 0, kBasicRange, false}};
  // Stops the test on a differing count, since the loop below indexes both vectors by the expected
  // size.
  ASSERT_EQ(expected.size(), platform.judgements.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Platform::Judgement& judged = platform.judgements[i];
    EXPECT_EQ(expected[i].left, judged.left) << i;
    EXPECT_EQ(expected[i].right, judged.right) << i;
    EXPECT_EQ(expected[i].range, judged.range) << i;
    EXPECT_EQ(expected[i].correct, judged.correct) << i;
  }
  EXPECT_EQ("", platform.Output());
}

}  // namespace
}  // namespace ilo
