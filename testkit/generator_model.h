// The draw generator written out on its own, for tests, fuzz targets and
// benchmarks: what a clock value will draw (Model), and which clock value
// draws what a test wants (ClockForDraws). The kernel's generator is pinned
// by exact vectors in question_test.cc; this model is checked against it.

#ifndef ILOCZYNEK_TESTKIT_GENERATOR_MODEL_H_
#define ILOCZYNEK_TESTKIT_GENERATOR_MODEL_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "kernel/iloczynek.h"

namespace ilo::testing {

inline constexpr std::uint32_t kGeneratorMultiplier = 0x08088405u;

// Follows the clock the way FakePlatform::SetClock(start, step) hands it
// out (one clock read per reseed), and the generator's arithmetic.
class Model {
 public:
  explicit Model(std::uint32_t clock_start, std::uint32_t clock_step = 0)
      : clock_(clock_start), step_(clock_step) {}

  void Reseed() {
    seed_ = clock_;
    clock_ += step_;
  }
  std::uint32_t Below(std::uint32_t range) {
    seed_ = seed_ * kGeneratorMultiplier + 1u;
    return static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(seed_) * range) >> 32);
  }
  Pair Draw(std::uint32_t range = kBasicRange) {
    Reseed();
    Pair pair;
    pair.left = static_cast<std::int32_t>(Below(range));
    pair.right = static_cast<std::int32_t>(Below(range));
    return pair;
  }
  std::string_view Praise() { return PraiseTexts[Below(5)]; }
  std::string_view Scold() { return ScoldTexts[Below(5)]; }
  std::uint32_t seed() const { return seed_; }

 private:
  std::uint32_t clock_;
  std::uint32_t step_;
  std::uint32_t seed_ = 0;
};

// One draw after a reseed that a test wants: a value below `range`, or
// any value. A range of 0 draws 0, as RandomBelow does.
struct WantedDraw {
  static constexpr std::uint32_t kAny = 0xffffffffu;
  std::uint32_t range = 0;
  std::uint32_t value = kAny;
};

// A clock value that, read by a reseed, makes the draws that follow it give
// the wanted values in order. When the first value is fixed the search runs
// over just the seeds that give it, so any one draw is found at once.
inline std::uint32_t ClockForDraws(const std::vector<WantedDraw>& draws) {
  auto gives = [&draws](std::uint32_t clock) {
    Model model(clock);
    model.Reseed();
    for (const WantedDraw& draw : draws) {
      const std::uint32_t value = model.Below(draw.range);
      if (draw.value != WantedDraw::kAny && value != draw.value) return false;
    }
    return true;
  };
  if (!draws.empty() && draws.front().value != WantedDraw::kAny &&
      draws.front().range != 0) {
    const WantedDraw& first = draws.front();
    // The seeds after the first draw that give its value: from
    // ceil(value * 2^32 / range) up to the next value's first seed.
    const std::uint64_t range = first.range;
    const std::uint64_t from =
        ((std::uint64_t{first.value} << 32) + range - 1) / range;
    const std::uint64_t to =
        ((std::uint64_t{first.value + 1} << 32) + range - 1) / range;
    std::uint32_t inverse = kGeneratorMultiplier;  // Newton's iteration
    for (int i = 0; i < 5; ++i) inverse *= 2u - kGeneratorMultiplier * inverse;
    for (std::uint64_t after = from; after < to; ++after) {
      const std::uint32_t clock =
          (static_cast<std::uint32_t>(after) - 1u) * inverse;
      if (gives(clock)) return clock;
    }
  } else {
    for (std::uint64_t clock = 0; clock <= 0xffffffffu; ++clock) {
      if (gives(static_cast<std::uint32_t>(clock))) {
        return static_cast<std::uint32_t>(clock);
      }
    }
  }
  (void)std::fprintf(stderr, "no clock value gives the wanted draws\n");
  std::abort();
}

}  // namespace ilo::testing

#endif  // ILOCZYNEK_TESTKIT_GENERATOR_MODEL_H_
