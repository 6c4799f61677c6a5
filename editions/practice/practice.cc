// The practice set of the web page: the line dialogue of edition 10.0 at
// the basic level, with verdict texts from the message files, whose
// questions come from the page (a PracticeSource) and which ends by itself
// after the set's last question. Its summary is the set's progress, not a
// grade. It writes no report file: the page keeps its record. The page's
// check against the clock is the same dialogue with each wait bounded.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editions/editions.h"
#include "kernel/iloczynek.h"

namespace ilo {

std::optional<PracticeAsk> DrawnPracticeAsks::Next(Platform& platform,
                                                   std::int32_t /*question*/) {
  if (again_) {
    again_ = false;
    return PracticeAsk{last_.pair, true};
  }
  if (given_ >= questions_) return std::nullopt;
  ++given_;
  last_ = PracticeAsk{DrawPair(platform, kBasicRange), false};
  return last_;
}

void DrawnPracticeAsks::Answered(bool right) {
  again_ = !right && !last_.repeat;
  last_.repeat = last_.repeat || again_;
}

std::string FormatPracticeSummary(Count asked, Count first_right,
                                  const std::vector<std::string>& progress) {
  std::string text(kLineEnd);
  text.append(kLineEnd);
  text.append("Za pierwszym razem: ")
      .append(std::to_string(first_right))
      .append(" z ")
      .append(std::to_string(asked))
      .append(kLineEnd);
  for (const std::string& line : progress) {
    std::string kept;
    for (const char c : line) {
      if (c >= ' ' && c <= '~') kept.push_back(c);
    }
    text.append(kept).append(kLineEnd);
  }
  return text;
}

int PracticeSet(Platform& platform, PracticeSource& source,
                std::int32_t questions) {
  WriteTitledBanner(platform, "trening");
  // An interruption while the files are counted ends the drill before its
  // first prompt.
  MessageVerdicts verdicts(platform);
  const std::int32_t first_asks = std::max<std::int32_t>(questions, 1);
  Count asked = 0;        // first asks answered
  Count first_right = 0;  // of them, right
  Count repeats = 0;
  std::int32_t question = 0;
  for (;;) {
    const std::int32_t number = NextQuestion(question);
    const std::optional<PracticeAsk> ask = source.Next(platform, number);
    if (!ask || (ask->repeat ? repeats >= first_asks : asked >= first_asks)) {
      break;
    }
    question = number;
    const QuestionForm form =
        FormFits(ask->pair, ask->form) ? ask->form : QuestionForm::kProduct;
    const std::optional<std::string> entry =
        AskLine(platform, question, ask->pair, form);
    // Once standard output is lost, nothing more is shown: an entry read
    // after that answers no question the pupil saw.
    if (!entry || platform.OutputLost() || IsQuitWord(*entry)) break;
    const bool right =
        JudgeLine(platform, *entry, ask->pair, kBasicRange, form);
    if (ask->repeat) {
      ++repeats;
    } else {
      ++asked;
      if (right) ++first_right;
    }
    source.Answered(right);
    SlowType(platform, verdicts.Pick(right));
    if (!right) SlowType(platform, MakeCorrection(FormAnswer(ask->pair, form)));
  }
  if (asked <= 0) return RunStatus(platform);
  platform.Write(FormatPracticeSummary(asked, first_right, source.Progress()));
  WaitForEnter(platform);
  return RunStatus(platform);
}

std::string FormatCheckSummary(Count asked, Count right,
                               const std::vector<Pair>& missed) {
  std::string text(kLineEnd);
  text.append(kLineEnd);
  text.append("Sprawdzian: ")
      .append(std::to_string(right))
      .append(" z ")
      .append(std::to_string(asked))
      .append(kLineEnd);
  if (missed.empty()) return text.append("Bez bledow.").append(kLineEnd);
  text.append("Do powtorki:");
  const char* separator = " ";
  for (const Pair& pair : missed) {
    text.append(separator)
        .append(std::to_string(pair.left))
        .append(" x ")
        .append(std::to_string(pair.right))
        .append(" = ")
        .append(std::to_string(pair.Product()));
    separator = ", ";
  }
  return text.append(kLineEnd);
}

int CheckSet(Platform& platform, PracticeSource& source, std::int32_t questions,
             std::uint32_t limit_ms) {
  WriteTitledBanner(platform, "sprawdzian");
  MessageVerdicts verdicts(platform);
  Count asked = 0;
  Count right_answers = 0;
  std::vector<Pair> missed;
  std::int32_t question = 0;
  while (asked < std::max<std::int32_t>(questions, 1)) {
    const std::int32_t number = NextQuestion(question);
    const std::optional<PracticeAsk> ask = source.Next(platform, number);
    if (!ask) break;
    question = number;
    const std::optional<std::string> entry =
        AskLineWithin(platform, question, ask->pair, limit_ms);
    const bool timed_out = !entry && platform.EntryDeadlinePassed() &&
                           platform.Interrupted() == Interruption::kNone;
    if ((!entry && !timed_out) || platform.OutputLost() ||
        (entry && IsQuitWord(*entry))) {
      break;
    }
    const bool right =
        JudgeLine(platform, entry ? *entry : "", ask->pair, kBasicRange);
    ++asked;
    if (right) {
      ++right_answers;
    } else {
      missed.push_back(ask->pair);
    }
    if (!timed_out) {
      SlowType(platform, verdicts.Pick(right));
      continue;
    }
    SlowType(platform, "Czas minal.");
    if (asked >= questions) break;
    // The pause before the next question, which ENTER cuts short.
    platform.BeginEntry();
    platform.SetEntryDeadline(kCheckGapMs);
    const std::optional<std::string> line = ReadLineEntry(platform);
    if (platform.Interrupted() != Interruption::kNone ||
        (!line && !platform.EntryDeadlinePassed()) ||
        (line && IsQuitWord(*line))) {
      break;
    }
  }
  if (asked <= 0) return RunStatus(platform);
  platform.Write(FormatCheckSummary(asked, right_answers, missed));
  WaitForEnter(platform);
  return RunStatus(platform);
}

int PracticeMain(Platform& platform) {
  DrawnPracticeAsks asks(kPracticeQuestions);
  return PracticeSet(platform, asks, kPracticeQuestions);
}

}  // namespace ilo
