// Edition 10.0: edition 8.0 with a choice of level, verdict texts from the
// message files "kpoz.txt" and "kneg.txt", and the report file
// "raport.txt".
//
// A message file that is present but unreadable is treated as absent, with
// one warning per file on standard error. A report that cannot be written
// leaves any earlier one whole, is reported on standard error, and makes the
// exit status 1 after the closing pause.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editions/editions.h"
#include "kernel/iloczynek.h"

namespace ilo {
namespace {

// The level question, and the factor range its line chooses: the extended
// one for exactly "2", the basic one for any other line and for the end of
// input. Nothing when an interruption ends the run there; the question's
// line is then closed. Unlike a prompt of the drill (AskLine), the end of
// input leaves the line open: the first prompt starts with a line end.
std::optional<std::uint32_t> AskLevel(Platform& platform) {
  platform.BeginEntry();
  std::string level;
  if (platform.Interrupted() == Interruption::kNone) {
    platform.Write("Ktory poziom wybierasz: 1 - podstawowy, 2 - rozszerzony: ");
    level = ReadLineEntry(platform).value_or(std::string());
  }
  if (platform.Interrupted() != Interruption::kNone) {
    platform.Write(kLineEnd);
    return std::nullopt;
  }
  return level == "2" ? kExtendedRange : kBasicRange;
}

}  // namespace

int Ilo10Main(Platform& platform) {
  return Ilo10MainFrom(platform, RunStart());
}

int Ilo10MainFrom(Platform& platform, const RunStart& start) {
  // A hang-up still saves the report of the answers judged so far.
  platform.CatchHangUp();
  WriteBanner(platform, "10.0");
  platform.Write(kLineEnd);
  const std::optional<std::uint32_t> chosen = AskLevel(platform);
  if (!chosen) return RunStatus(platform);
  const std::uint32_t range = *chosen;

  MessageVerdicts verdicts(platform);
  // Interrupted while the files were counted: nothing was judged.
  if (platform.Interrupted() != Interruption::kNone) {
    platform.Write(kLineEnd);
    return RunStatus(platform);
  }

  Tally tally{start.question, start.right, start.wrong};
  RunLineDrill(
      platform, range, [&](bool right) { return verdicts.Pick(right); },
      &tally);
  // Every prompt but the last was judged.
  const Count asked = tally.right + tally.wrong;
  if (asked <= 0) return RunStatus(platform);
  WriteSummary(platform, asked, tally.right, tally.wrong,
               SummaryForm::kEdition10);
  const bool reported = WriteReport(platform, asked, tally.right, tally.wrong);
  WaitForEnter(platform);
  return reported ? RunStatus(platform) : 1;
}

}  // namespace ilo
