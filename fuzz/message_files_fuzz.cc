// The message-file reader on any file contents: CountLines gives the
// number of lines of the model in testkit/reference_models.h (its text
// model drops a UTF-8 mark and reads UTF-16 after its mark as UTF-8; Ctrl-Z
// ends the file), and for every k below that count a PickLine that draws k
// gives line k, or the default text when line k is empty. A line count beyond
// the file's lines gives the default text, and a file whose read fails counts 0
// lines and gives the default text once a pick meets the failure.
//
// Input layout: byte 0 chooses the mode (bit 0: the read fails at the end;
// bit 1: the shared count is larger than the file's); the rest is the file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "kernel/iloczynek.h"
#include "testkit/fake_platform.h"
#include "testkit/generator_model.h"
#include "testkit/reference_models.h"

namespace {

constexpr const char* kFile = "kpoz.txt";
constexpr const char* kDefault = "Bardzo dobrze";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 1) return 0;
  const bool read_fails = (data[0] & 1) != 0;
  const bool count_beyond = (data[0] & 2) != 0;
  const std::string contents(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<std::string> lines =
      ilo::testing::ModelLines(ilo::testing::ModelText(contents), true);

  ilo::FakePlatform platform;
  platform.files[kFile] = contents;
  if (read_fails) platform.failing_reads.insert(kFile);

  ilo::FileTrouble trouble;
  const std::int32_t count = ilo::CountLines(platform, kFile, &trouble);
  if (read_fails) {
    // Counting reads to the end, or to a Ctrl-Z, and so meets the error
    // unless a Ctrl-Z stopped it first.
    if (contents.find('\x1a') == std::string::npos) FUZZ_CHECK(trouble.failed);
    FUZZ_CHECK(trouble.failed
                   ? count == 0
                   : static_cast<std::size_t>(count) == lines.size());
    // A pick stops at its line: it sees the error only if it reads that
    // far, and then gives the default text.
    ilo::FileTrouble pick_trouble;
    const std::string picked =
        ilo::PickLine(platform, kFile, kDefault, 0, &pick_trouble);
    const bool line_zero = !lines.empty() && !lines[0].empty();
    FUZZ_CHECK(picked == (pick_trouble.failed || !line_zero
                              ? std::string(kDefault)
                              : lines[0].substr(0, ilo::kMaxMessageLineBytes)));
    return 0;
  }
  FUZZ_CHECK(!trouble.failed);
  FUZZ_CHECK(count >= 0 && static_cast<std::size_t>(count) == lines.size());

  // The shared count that the picks get, and the indexes to draw: every one
  // below the count for small files, a spread of them for large ones.
  const std::uint32_t shared =
      static_cast<std::uint32_t>(count) + (count_beyond ? 3u : 0u);
  std::vector<std::uint32_t> indexes;
  const std::uint32_t step = std::max<std::uint32_t>(1, shared / 64);
  for (std::uint32_t k = 0; k < shared; k += step) indexes.push_back(k);
  if (shared > 0) indexes.push_back(shared - 1);
  if (shared == 0) indexes.push_back(0);  // a count of 0 draws line 0

  for (std::uint32_t k : indexes) {
    const std::uint32_t clock =
        shared == 0 ? 12345u : ilo::testing::ClockForDraws({{shared, k}});
    ilo::testing::Model model(clock);
    model.Reseed();
    model.Below(shared);
    const std::uint32_t seed_after = model.seed();
    platform.SetClock(clock);
    const std::string picked = ilo::PickLine(platform, kFile, kDefault,
                                             static_cast<std::int32_t>(shared));
    if (shared > 0) FUZZ_CHECK(ilo::CurrentSeed() == seed_after);
    const std::string expected =
        k < lines.size() && !lines[k].empty()
            ? lines[k].substr(0, ilo::kMaxMessageLineBytes)
            : kDefault;
    FUZZ_CHECK(picked == expected);
  }
  // Neither routine writes to the console.
  FUZZ_CHECK(platform.events().empty() && platform.error_lines().empty());
  return 0;
}
