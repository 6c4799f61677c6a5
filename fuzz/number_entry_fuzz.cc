// The number-entry reader over any byte stream, in chunks of a size the
// input chooses, against a model of the entry style: skip every byte of
// code 32 or less, take a token of at most 32 bytes above 32, convert it,
// drop the rest of the line with its LF. After each entry the reader must
// have consumed exactly what the model did (so no token is longer than 32
// bytes and nothing of the next line is lost), and it must report the end
// of input once the model runs dry.
//
// Input layout: byte 0 picks the chunk size; the rest is standard input.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "kernel/iloczynek.h"
#include "testkit/fake_platform.h"
#include "testkit/reference_models.h"

namespace {

struct ModelEntry {
  ilo::testing::ModelNumber number;
  std::size_t consumed;
};

std::vector<ModelEntry> ModelEntries(std::string_view in) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::vector<ModelEntry> entries;
  std::size_t pos = 0;
  for (;;) {
    while (pos < in.size() && blank(in[pos])) ++pos;
    if (pos == in.size()) return entries;
    const std::size_t start = pos;
    while (pos < in.size() && pos - start < 32 && !blank(in[pos])) ++pos;
    const std::string_view token = in.substr(start, pos - start);
    const std::size_t lf = in.find('\n', pos);
    pos = lf == std::string_view::npos ? in.size() : lf + 1;
    entries.push_back({ilo::testing::ModelParseInteger(token), pos});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 1) return 0;
  const std::size_t chunk = data[0] < 200 ? 1 + data[0] % 37 : 4096;
  const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<ModelEntry> expected = ModelEntries(in);

  ilo::FakePlatform platform(std::string(in), chunk);
  std::size_t index = 0;
  for (;;) {
    const std::optional<ilo::NumberEntry> entry =
        ilo::ReadNumberEntry(platform);
    if (!entry) break;
    FUZZ_CHECK(index < expected.size());
    const ilo::testing::ModelNumber got{entry->ok, entry->value};
    FUZZ_CHECK(got == expected[index].number);
    FUZZ_CHECK(platform.input_consumed() == expected[index].consumed);
    ++index;
  }
  FUZZ_CHECK(index == expected.size());
  FUZZ_CHECK(platform.input_consumed() == in.size());
  // The end stays the end, and reading it writes nothing.
  FUZZ_CHECK(!ilo::ReadNumberEntry(platform));
  FUZZ_CHECK(platform.events().empty());
  return 0;
}
