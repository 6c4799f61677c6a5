// The cadence of a run of pauses, on numbers: shared by every system
// platform, so it is tested in every build.

#include "platform/cadence.h"

#include "gtest/gtest.h"

namespace ilo {
namespace {

TEST(CadenceTest, PausesThatFollowCloselyKeepTheCadence) {
  constexpr std::uint64_t kMs = 1'000'000;
  struct Case {
    std::uint64_t now, previous;
    std::uint32_t ms;
    std::uint64_t deadline;
  };
  const Case cases[] = {
      {1000 * kMs, 0, 99, 1099 * kMs},                      // the first pause
      {1000 * kMs + 150'000, 1000 * kMs, 99, 1099 * kMs},   // woke late
      {1000 * kMs + 10 * kMs, 1000 * kMs, 99, 1099 * kMs},  // at the slack
      {1000 * kMs + 10 * kMs + 1, 1000 * kMs, 99,
       1109 * kMs + 1},                          // after a longer break
      {5000 * kMs, 1000 * kMs, 99, 5099 * kMs},  // a new line, later
      {999 * kMs, 1000 * kMs, 99, 1098 * kMs},   // clock before deadline
      {1000 * kMs, 999 * kMs, 0, 1000 * kMs},    // no pause at all
      {1009 * kMs, 1000 * kMs, 5, 1009 * kMs},   // never in the past
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.deadline, CadenceDeadlineNs(c.now, c.previous, c.ms))
        << "now " << c.now << " previous " << c.previous;
  }
}

}  // namespace
}  // namespace ilo
