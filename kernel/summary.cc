// The tally's account at the end of a run: summary block, grade, report
// file and the closing pause.

#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/iloczynek.h"
#include "kernel/line_reader.h"

namespace ilo {
namespace {

// The lines from "Ilosc zadanych pytan: " to the wrong count, each ending
// with a line end.
std::string CountLinesText(Count asked, Count right, Count wrong) {
  std::string text = "Ilosc zadanych pytan: ";
  text.append(std::to_string(asked)).append(kLineEnd);
  text.append("  Odpowiedzi poprawnych : ")
      .append(std::to_string(right))
      .append(" (")
      .append(std::to_string(CalcPercent(right, asked)))
      .append("%)")
      .append(kLineEnd);
  text.append("  Odpowiedzi negatywnych: ")
      .append(std::to_string(wrong))
      .append(" (")
      .append(std::to_string(CalcPercent(wrong, asked)))
      .append("%)")
      .append(kLineEnd);
  return text;
}

std::string GradeLine(Count asked, Count right) {
  std::string line = "Otrzymana ocena to: ";
  line.append(PickGrade(CalcPercent(right, asked))).append(kLineEnd);
  return line;
}

}  // namespace

std::int32_t CalcPercent(Count count, Count asked) {
  // 64-bit counts grow by one per prompt: count * 100 cannot overflow.
  return static_cast<std::int32_t>(count * 100 / asked);
}

std::string_view PickGrade(std::int32_t percent) {
  if (percent > 95) return "Bardzo dobry (5.0)";
  if (percent > 80) return "Dobry (4.0)";
  if (percent > 70) return "Dostateczny (3.0)";
  if (percent > 50) return "Mierny (2.0)";
  return "Jedynka (1.0)";
}

void WriteSummary(Platform& platform, Count asked, Count right, Count wrong,
                  SummaryForm form) {
  platform.Write(kLineEnd);
  platform.Write(kLineEnd);
  platform.Write(CountLinesText(asked, right, wrong));
  if (form == SummaryForm::kEdition10) platform.Write(kLineEnd);
  platform.Write(GradeLine(asked, right));
}

std::string FormatReport(Count asked, Count right, Count wrong) {
  std::string report = CountLinesText(asked, right, wrong);
  report.append(kLineEnd).append(GradeLine(asked, right));
  return report;
}

bool WriteReport(Platform& platform, Count asked, Count right, Count wrong) {
  const std::string name(kReportFile);
  // Clears read-only, hidden and system where files carry such attributes.
  platform.ResetAttributes(name);
  std::string reason;
  if (platform.ReplaceFile(name, FormatReport(asked, right, wrong), &reason)) {
    return true;
  }
  platform.WriteError("nie mozna zapisac pliku " + name + ": " + reason);
  return false;
}

void WaitForEnter(Platform& platform) {
  platform.BeginEntry();
  platform.Write(kLineEnd);
  platform.Write("Nacisnij klawisz ENTER...");
  const LineStatus status = ReadLine(platform.Input(), nullptr, CtrlZ::kIsText);
  // A pause that no line end closed: an interruption gets its line end, and
  // so does an end of input typed on a terminal, so that what follows (a
  // shell's prompt) starts on a line of its own.
  if (status != LineStatus::kLine &&
      (platform.InterruptedSinceEntry() || platform.TypedEndLeavesLineOpen())) {
    platform.Write(kLineEnd);
  }
}

}  // namespace ilo
