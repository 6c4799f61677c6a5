// The quiz kernel: the routines and texts that the editions of the drill
// share. Every routine reaches the console, the clock and the files only
// through the Platform it is given. The generator's seed is the only state
// the kernel keeps.

#ifndef ILOCZYNEK_KERNEL_ILOCZYNEK_H_
#define ILOCZYNEK_KERNEL_ILOCZYNEK_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace ilo {

// ---------------------------------------------------------------------------
// Banner.

// The second banner line of every program: the project and its licence.
extern const std::string_view kAttributionLine;

// Line end of everything written, to the console and to the report file.
inline constexpr std::string_view kLineEnd = "\r\n";

// Writes "--== Iloczynek - wersja <version> ==--", a line end, the
// attribution line and a line end.
void WriteBanner(Platform& platform, std::string_view version);

// The same with any title in place of "wersja <version>".
void WriteTitledBanner(Platform& platform, std::string_view title);

// ---------------------------------------------------------------------------
// Question and answer.

// Factor ranges: factors 0..10, or 0..30 at the extended level.
inline constexpr std::uint32_t kBasicRange = 11;
inline constexpr std::uint32_t kExtendedRange = 31;

struct Pair {
  std::int32_t left = 0;
  std::int32_t right = 0;
  std::int32_t Product() const { return left * right; }
};

// Sets the seed from the platform's clock counter.
void Reseed(Platform& platform);

// Advances the seed once (seed := seed * 134775813 + 1 mod 2^32) and
// returns floor(seed * range / 2^32): a value in 0..range-1, or 0 when
// range is 0.
std::uint32_t RandomBelow(std::uint32_t range);

// The current seed, for tests and diagnostics.
std::uint32_t CurrentSeed();

// Reseed, then two draws with `range`: the left factor, then the right one.
Pair DrawPair(Platform& platform, std::uint32_t range);

// Where a drill's new pairs come from. The drill asks its source once for
// each new pair, and never for a missed pair that it asks again. The
// edition that runs the drill owns the source and whatever the source
// keeps.
class PairSource {
 public:
  virtual ~PairSource() = default;

  // The factor range the pairs come from (factors 0..range-1), as the
  // judging reports it (Platform::Judged).
  virtual std::uint32_t Range() const = 0;

  // The pair of the question with this number.
  virtual Pair Next(Platform& platform, std::int32_t question) = 0;
};

// The programs' own pairs: DrawPair with one factor range.
class DrawnPairs final : public PairSource {
 public:
  explicit DrawnPairs(std::uint32_t range) : range_(range) {}
  std::uint32_t Range() const override { return range_; }
  Pair Next(Platform& platform, std::int32_t /*question*/) override {
    return DrawPair(platform, range_);
  }

 private:
  std::uint32_t range_;
};

// Writes CR LF, then "<question>) <left> x <right> = " with no line end,
// flushed.
void WritePrompt(Platform& platform, std::int32_t question, Pair pair);

// The forms a question of the practice set asks a pair in: its product
// ("7 x 8 = "), the left factor from the product and the right one
// ("56 : 8 = ") or the right factor from the left one and the product
// ("7 x ? = 56, ? = ").
enum class QuestionForm { kProduct, kQuotient, kMissingFactor };

// Whether the form has one answer for the pair: a quotient needs a right
// factor other than 0, a missing factor a left one other than 0.
bool FormFits(Pair pair, QuestionForm form);

// The answer a question of the form wants: the product, the left factor or
// the right one.
std::int32_t FormAnswer(Pair pair, QuestionForm form);

// WritePrompt in the question's form.
void WritePrompt(Platform& platform, std::int32_t question, Pair pair,
                 QuestionForm form);

// The result of the standard integer conversion.
struct Conversion {
  bool ok = false;
  std::int32_t value = 0;
};

// Converts `text`: blanks (code 32 only), at most one sign, then decimal
// digits or a hexadecimal number after "$", "x", "X", "0x" or "0X", and
// nothing else. A NUL byte ends the text. Decimal values must fit a signed
// 32-bit integer; hexadecimal ones may have at most eight significant digits
// and are read as two's complement.
Conversion ParseInteger(std::string_view text);

// One entry in the number entry style: a token of at most 32 characters,
// converted. A token that does not convert is judged wrong, never quits.
using NumberEntry = Conversion;

// Skips bytes of code 32 or less across lines, reads a token of at most 32
// bytes above 32, converts it and discards the rest of the line including
// its LF. Returns nothing iff standard input ended before any token byte.
std::optional<NumberEntry> ReadNumberEntry(Platform& platform);

// The most of an entry line that is kept: 4 KiB, far more than any answer
// or the quit word needs. The rest of a longer line is read up to its line
// end and dropped, and the line is judged as its first kMaxEntryBytes bytes,
// so that a line of any length (a file of zero bytes fed as input) takes no
// more memory than that.
inline constexpr std::size_t kMaxEntryBytes = 4096;

// Reads one line of standard input by the line rules: a line ends at LF, CR
// bytes are dropped (so CR LF and LF read alike), a last line without a line
// end counts, of any length, of which the first kMaxEntryBytes bytes are
// kept. Returns nothing iff standard input ended before any byte of a new
// line, or even that much cannot be held in memory: then standard input is
// given up (ByteSource::Abandon) after one line on standard error.
std::optional<std::string> ReadLineEntry(Platform& platform);

// The exit status of a run that has reached its end: 0, or 1 when reading
// standard input failed (the failure has been reported on standard error).
int RunStatus(Platform& platform);

// True iff the number entry is the quit number -1.
bool IsQuitNumber(const NumberEntry& entry);

// True iff the line is exactly "koniec".
bool IsQuitWord(std::string_view line);

// Right iff the entry converted and equals the pair's product.
bool JudgeNumber(const NumberEntry& entry, Pair pair);
bool JudgeLine(std::string_view line, Pair pair);

// The judging step of a run: JudgeNumber or JudgeLine, then
// Platform::Judged with the pair, the factor range it was drawn from and
// the result, which is returned.
bool JudgeNumber(Platform& platform, const NumberEntry& entry, Pair pair,
                 std::uint32_t range);
bool JudgeLine(Platform& platform, std::string_view line, Pair pair,
               std::uint32_t range);
// The same for a question of the form: right iff the entry equals
// FormAnswer; Platform::Judged reports the pair.
bool JudgeLine(Platform& platform, std::string_view line, Pair pair,
               std::uint32_t range, QuestionForm form);

// The question number after `question`: one more, as a signed 32-bit
// counter that goes on from 2147483647 to -2147483648.
std::int32_t NextQuestion(std::int32_t question);

// Platform::BeginEntry(), WritePrompt, then the entry in the number entry or
// the line entry style. When standard input has ended, writes the line end
// that ENTER would have echoed and returns nothing: the caller ends the run
// as on its quit signal. An interruption does the same: one that came
// before the prompt, without writing anything; one that comes while the
// entry is read, with a line end after whatever was typed, and the entry
// (if any) is not judged. An entry that the end of input cut before its
// line end is judged; on a terminal a line end follows it first.
std::optional<NumberEntry> AskNumber(Platform& platform, std::int32_t question,
                                     Pair pair);
std::optional<std::string> AskLine(Platform& platform, std::int32_t question,
                                   Pair pair);
// AskLine with the prompt in the question's form.
std::optional<std::string> AskLine(Platform& platform, std::int32_t question,
                                   Pair pair, QuestionForm form);
// AskLine for a product with the wait for its entry bounded
// (Platform::SetEntryDeadline) to `limit_ms` from the moment the prompt has
// been written; 0 for no bound. A wait that runs out returns nothing, as the
// end of input does, with the line end after the prompt;
// Platform::EntryDeadlinePassed() tells the two apart.
std::optional<std::string> AskLineWithin(Platform& platform,
                                         std::int32_t question, Pair pair,
                                         std::uint32_t limit_ms);

// ---------------------------------------------------------------------------
// Slow typing.

inline constexpr std::uint32_t kTypingPauseMs = 99;

// Guarded form: nothing at all for an empty text; otherwise five blanks,
// each character written, flushed and followed by a 99 ms pause, and a line
// end. Once the run is interrupted (Platform::Interrupted()), the typing
// stops after the character being typed and the line end follows; nothing
// at all is typed when the run was interrupted before.
void SlowType(Platform& platform, std::string_view text);

// Unguarded form: the same without the test, so an empty text gives five
// blanks and a line end.
void SlowTypeUnguarded(Platform& platform, std::string_view text);

// ---------------------------------------------------------------------------
// Verdict texts.

extern const std::array<std::string_view, 5> PraiseTexts;
extern const std::array<std::string_view, 5> ScoldTexts;

// One draw with range 5 (no reseed); the entry of PraiseTexts for a right
// answer, of ScoldTexts for a wrong one.
std::string_view PickVerdict(bool right);

// "Prawidlowy wynik to <product>." — the typed correction line.
std::string MakeCorrection(std::int32_t product);

// "Prawidlowy wynik to <product>" and a line end, written at once.
void WritePlainCorrection(Platform& platform, std::int32_t product);

// ---------------------------------------------------------------------------
// Message files.

inline constexpr std::string_view kPraiseFile = "kpoz.txt";
inline constexpr std::string_view kScoldFile = "kneg.txt";

// The most of a message file's line that is kept: 4 KiB, a verdict of a few
// hundred lines of the screen, typed for nearly seven minutes. A longer line
// is cut there (its rest is read past and dropped), so that a huge file
// without line ends takes no more memory than that and is not typed for
// days.
inline constexpr std::size_t kMaxMessageLineBytes = 4096;

// Set when a message file is present but cannot be opened or read; the
// call then treats the file as absent.
struct FileTrouble {
  bool failed = false;
  std::string reason;
};

// How a message file's text is stored, as its first bytes tell: bytes as
// they stand (ASCII, UTF-8, a code page), UTF-8 after a byte-order mark,
// or UTF-16 after its mark, little or big endian. CountLines and PickLine
// read the mark as no text and turn UTF-16 into UTF-8.
enum class TextForm { kBytes, kUtf8WithMark, kUtf16Le, kUtf16Be };
TextForm MessageFileForm(std::string_view start);

// The number of lines of the message file (0 when absent). Lines follow the
// line rules, and a Ctrl-Z byte ends the file. Counting and picking stop
// once the run is interrupted (Platform::Interrupted()), a buffer at most
// after the interruption; their result then no longer matters and is not
// a failure.
std::int32_t CountLines(Platform& platform, const std::string& name,
                        FileTrouble* trouble = nullptr);

// Line k of the message file, k = RandomBelow(line_count) after a Reseed,
// when that line exists and is not empty; otherwise the default text. An
// absent file gives the default text with no reseed and no draw.
std::string PickLine(Platform& platform, const std::string& name,
                     std::string_view default_text, std::int32_t line_count,
                     FileTrouble* trouble = nullptr);

// The verdict texts of a run that reads the message files: "kpoz.txt" for
// a right answer, "kneg.txt" for a wrong one, each with its default text
// ("Bardzo dobrze", "Bardzo zle"), and the smaller of their line counts
// shared by both. A file that is present but cannot be read is warned about
// on standard error once per run, and treated as absent.
class MessageVerdicts {
 public:
  // Counts the lines of "kpoz.txt", then of "kneg.txt".
  explicit MessageVerdicts(Platform& platform);

  // PickLine from the file of a right or a wrong answer.
  std::string Pick(bool right);

 private:
  void Note(const std::string& name, const FileTrouble& trouble);

  Platform& platform_;
  std::int32_t shared_lines_ = 0;
  std::set<std::string> warned_;
};

// ---------------------------------------------------------------------------
// Summary, grade and report.

enum class SummaryForm { kEdition8, kEdition10 };

inline constexpr std::string_view kReportFile = "raport.txt";

// The counts of a run: 64 bits, so that no run can make them overflow.
using Count = std::int64_t;

// count * 100 / asked, truncated. REQUIRES: asked >= 1, 0 <= count <= asked.
std::int32_t CalcPercent(Count count, Count asked);

// The grade text for a right percentage.
std::string_view PickGrade(std::int32_t percent);

// Writes the summary block: two empty lines, the three count lines, in the
// 10.0 form an empty line, and the grade line.
// REQUIRES: asked >= 1 (the percentages divide by it).
void WriteSummary(Platform& platform, Count asked, Count right, Count wrong,
                  SummaryForm form);

// The five lines of the report file, each ending with CR LF.
// REQUIRES: asked >= 1.
std::string FormatReport(Count asked, Count right, Count wrong);

// Replaces "raport.txt" with the report. Returns false, after one line on
// standard error naming the file and the reason, if it cannot be written;
// an earlier report then stays whole. REQUIRES: asked >= 1.
bool WriteReport(Platform& platform, Count asked, Count right, Count wrong);

// ---------------------------------------------------------------------------
// The drill of the number-entry editions (4.0, 5.0, 6.0).

// When a number-entry drill draws its next pair.
enum class PairPolicy {
  kNewPairEachPrompt,  // every question has a pair of its own
  kRepeatOnWrong,      // a missed pair is asked again
};

// Asks for the products of pairs drawn from [0, kBasicRange) until the quit
// number -1, the end of input or an interruption, and hands each judged
// answer to `reply(bool right, Pair pair)`, which types the verdict as the
// edition does. Returns the run's exit status (RunStatus).
//
// A template rather than a std::function: `reply` types, so it pauses, and
// on the page a call that can be on the stack during a pause must be a
// direct one (web/CMakeLists.txt, the functions that never wait).
template <typename Reply>
int RunNumberDrill(Platform& platform, PairPolicy policy, Reply reply) {
  std::int32_t question = 0;
  bool new_pair = true;
  Pair pair;
  for (;;) {
    question = NextQuestion(question);
    if (new_pair || policy == PairPolicy::kNewPairEachPrompt) {
      pair = DrawPair(platform, kBasicRange);
    }
    const std::optional<NumberEntry> entry =
        AskNumber(platform, question, pair);
    if (!entry || IsQuitNumber(*entry)) return RunStatus(platform);
    const bool right = JudgeNumber(platform, *entry, pair, kBasicRange);
    new_pair = right;
    reply(right, pair);
  }
}

// ---------------------------------------------------------------------------
// The drill of the line-entry editions (7.0, 8.0, 10.0).

// The counters of a run: the number of the last question asked, and the
// answers judged right and wrong.
struct Tally {
  std::int32_t question = 0;
  Count right = 0;
  Count wrong = 0;
};

// Asks for the products of pairs from `pairs` until the quit word, the end
// of input or an interruption, or once the answer to question number
// `last_question` (when given) has had its verdict; a missed pair is asked
// again, as a question of its own. Each judged answer gets the verdict that
// `verdict` gives for it, typed, and a wrong one the typed correction after
// it. Counts into *tally.
void RunLineDrill(Platform& platform, PairSource& pairs,
                  const std::function<std::string(bool right)>& verdict,
                  Tally* tally,
                  std::optional<std::int32_t> last_question = std::nullopt);

// The same with pairs drawn from [0, range) (DrawnPairs), with no last
// question.
void RunLineDrill(Platform& platform, std::uint32_t range,
                  const std::function<std::string(bool right)>& verdict,
                  Tally* tally);

// Platform::BeginEntry(), then writes an empty line and "Nacisnij klawisz
// ENTER...", then reads and discards one line; returns at once at the end
// of standard input, and when an interruption arrives while it waits. The
// pause's line is closed with a line end when an interruption ended it, and
// on a terminal when the end of input did.
void WaitForEnter(Platform& platform);

}  // namespace ilo

#endif  // ILOCZYNEK_KERNEL_ILOCZYNEK_H_
