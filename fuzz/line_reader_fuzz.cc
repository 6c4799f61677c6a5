// The line reader over any byte stream, handed out in chunks of a size the
// input chooses: it always ends, no line holds a CR or LF, the lines are
// those of the model in testkit/reference_models.h (so they rebuild the input
// without its CR bytes), skipping a line consumes exactly what reading it does,
// and after a Ctrl-Z that ends the stream nothing more is consumed.
//
// Input layout: byte 0 picks the chunk size, byte 1 the Ctrl-Z rule; the
// rest is the stream.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "kernel/iloczynek.h"
#include "kernel/line_reader.h"
#include "testkit/fake_platform.h"
#include "testkit/reference_models.h"

namespace {

struct Reading {
  std::vector<std::string> lines;
  std::vector<std::size_t> consumed;  // after each line
};

Reading ReadAllLines(std::string_view bytes, std::size_t chunk,
                     ilo::CtrlZ ctrl_z, bool keep_text) {
  ilo::StringSource source{std::string(bytes), chunk};
  Reading reading;
  // Every line but the last consumes at least its LF, so more calls than
  // bytes + 1 would mean the reader stopped making progress.
  for (std::size_t calls = 0;; ++calls) {
    FUZZ_CHECK(calls <= bytes.size() + 1);
    std::string line = "stale";
    const ilo::LineStatus status =
        ilo::ReadLine(source, keep_text ? &line : nullptr, ctrl_z);
    if (status == ilo::LineStatus::kEnd) break;
    reading.lines.push_back(keep_text ? line : std::string());
    reading.consumed.push_back(source.consumed());
    if (status == ilo::LineStatus::kLastLine) {
      FUZZ_CHECK(ctrl_z == ilo::CtrlZ::kEndsFile);
      break;
    }
  }
  if (ctrl_z == ilo::CtrlZ::kIsText) {
    FUZZ_CHECK(source.consumed() == bytes.size());
    // The end stays the end.
    FUZZ_CHECK(ilo::ReadLine(source, nullptr, ctrl_z) == ilo::LineStatus::kEnd);
  } else {
    FUZZ_CHECK(source.consumed() <= bytes.find('\x1a'));
  }
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2) return 0;
  const std::size_t chunk = data[0] < 200 ? 1 + data[0] % 17 : 4096;
  const bool ctrl_z_ends = (data[1] & 1) != 0;
  const ilo::CtrlZ ctrl_z =
      ctrl_z_ends ? ilo::CtrlZ::kEndsFile : ilo::CtrlZ::kIsText;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2,
                               size - 2);

  const Reading kept = ReadAllLines(bytes, chunk, ctrl_z, true);
  for (const std::string& line : kept.lines) {
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
    if (ctrl_z_ends) FUZZ_CHECK(line.find('\x1a') == std::string::npos);
  }
  FUZZ_CHECK(kept.lines == ilo::testing::ModelLines(bytes, ctrl_z_ends));

  // The lines joined by LF are the input without CRs (up to the marker),
  // less the LF that may end it.
  std::string rebuilt;
  for (std::size_t i = 0; i < kept.lines.size(); ++i) {
    if (i > 0) rebuilt += '\n';
    rebuilt += kept.lines[i];
  }
  std::string expected;
  for (char c : bytes.substr(
           0, ctrl_z_ends ? bytes.find('\x1a') : std::string_view::npos)) {
    if (c != '\r') expected += c;
  }
  FUZZ_CHECK(rebuilt == expected || rebuilt + '\n' == expected);

  // Skipping lines without keeping them moves through the stream alike.
  const Reading skipped = ReadAllLines(bytes, chunk, ctrl_z, false);
  FUZZ_CHECK(skipped.consumed == kept.consumed);

  // Line entry reads standard input by the same rules, Ctrl-Z as text.
  if (!ctrl_z_ends) {
    ilo::FakePlatform platform(std::string(bytes), chunk);
    std::vector<std::string> entries;
    while (std::optional<std::string> entry = ilo::ReadLineEntry(platform)) {
      entries.push_back(*entry);
      FUZZ_CHECK(entries.size() <= bytes.size());
    }
    // Each entry keeps at most its first kMaxEntryBytes bytes.
    std::vector<std::string> expected_entries;
    for (const std::string& line : kept.lines) {
      expected_entries.push_back(line.substr(0, ilo::kMaxEntryBytes));
    }
    FUZZ_CHECK(entries == expected_entries);
  }
  return 0;
}
