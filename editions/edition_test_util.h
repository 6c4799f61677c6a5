// Helpers for the tests of the main routines: a model of the generator that
// predicts pairs and picks, and builders of the expected transcript in the
// form FakePlatform::Transcript() gives it (pauses as "{99}").

#ifndef ILOCZYNEK_EDITIONS_EDITION_TEST_UTIL_H_
#define ILOCZYNEK_EDITIONS_EDITION_TEST_UTIL_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/iloczynek.h"

namespace ilo::testing {

// Follows the clock the way FakePlatform::SetClock(start, step) hands it
// out, and the generator's arithmetic, written out on its own.
class Model {
 public:
  explicit Model(std::uint32_t clock_start, std::uint32_t clock_step = 0)
      : clock_(clock_start), step_(clock_step) {}

  void Reseed() {
    seed_ = clock_;
    clock_ += step_;
  }
  std::uint32_t Below(std::uint32_t range) {
    seed_ = seed_ * 0x08088405u + 1u;
    return static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(seed_) * range) >> 32);
  }
  Pair Draw(std::uint32_t range = 11) {
    Reseed();
    Pair pair;
    pair.left = static_cast<std::int32_t>(Below(range));
    pair.right = static_cast<std::int32_t>(Below(range));
    return pair;
  }
  std::string_view Praise() { return PraiseTexts[Below(5)]; }
  std::string_view Scold() { return ScoldTexts[Below(5)]; }

 private:
  std::uint32_t clock_;
  std::uint32_t step_;
  std::uint32_t seed_ = 0;
};

std::string Banner(std::string_view version);
std::string Prompt(int question, Pair pair);
// The guarded typing of `text`: nothing when empty.
std::string Typed(std::string_view text);
// The unguarded typing: five blanks and a line end even when empty.
std::string TypedUnguarded(std::string_view text);
std::string Correction(Pair pair);
// A number that is never the product of `pair`.
std::string WrongAnswer(Pair pair);
std::string RightAnswer(Pair pair);

}  // namespace ilo::testing

#endif  // ILOCZYNEK_EDITIONS_EDITION_TEST_UTIL_H_
