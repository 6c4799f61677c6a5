// ParseInteger against the model of its grammar in testkit/reference_models.h,
// on any bytes. A decimal result must also survive a round trip through its own
// digits.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "kernel/iloczynek.h"
#include "testkit/reference_models.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ilo::Conversion got = ilo::ParseInteger(text);
  const ilo::testing::ModelNumber expected =
      ilo::testing::ModelParseInteger(text);
  FUZZ_CHECK(got.ok == expected.ok);
  if (got.ok) {
    FUZZ_CHECK(got.value == expected.value);
    const ilo::Conversion again = ilo::ParseInteger(std::to_string(got.value));
    FUZZ_CHECK(again.ok && again.value == got.value);
  }
  return 0;
}
