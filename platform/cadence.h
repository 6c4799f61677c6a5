// The deadline of a pause in a run of pauses, such as the typing of a line:
// kept free of the operating system so that it can be tested on numbers.

#ifndef ILOCZYNEK_PLATFORM_CADENCE_H_
#define ILOCZYNEK_PLATFORM_CADENCE_H_

#include <cstdint>

namespace ilo {

// A pause that starts within this long after the previous pause's deadline
// continues that pause's cadence.
inline constexpr std::uint64_t kCadenceSlackNs = 10'000'000;  // 10 ms

// When a pause of `ms` milliseconds that starts at now_ns should end, given
// the deadline of the previous pause (0 for none). A pause that follows the
// previous one closely is counted from that one's deadline rather than from
// now, so that the time spent waking up and writing between pauses does not
// add up over a typed line; any other pause is counted from now. A pause
// never ends before now.
inline std::uint64_t CadenceDeadlineNs(std::uint64_t now_ns,
                                       std::uint64_t previous_deadline_ns,
                                       std::uint32_t ms) {
  const std::uint64_t length = static_cast<std::uint64_t>(ms) * 1'000'000;
  const bool continues = previous_deadline_ns != 0 &&
                         now_ns >= previous_deadline_ns &&
                         now_ns - previous_deadline_ns <= kCadenceSlackNs;
  const std::uint64_t deadline =
      (continues ? previous_deadline_ns : now_ns) + length;
  return deadline > now_ns ? deadline : now_ns;
}

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_CADENCE_H_
