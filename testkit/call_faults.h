// The bookkeeping behind a fault seam: calls of a few kinds are counted and
// logged by name, and the Nth call of a kind can be made to fail with a
// chosen error (errno on POSIX, a Win32 code on Windows).

#ifndef ILOCZYNEK_TESTKIT_CALL_FAULTS_H_
#define ILOCZYNEK_TESTKIT_CALL_FAULTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ilo::testing {

class CallFaults {
 public:
  // The names of the kinds of call, in the order of their numbers.
  explicit CallFaults(std::vector<std::string> names)
      : names_(std::move(names)),
        made_(names_.size()),
        failing_(names_.size()),
        errors_(names_.size()) {}

  // The `nth` call of kind `call` (1 for the first) fails with `error`.
  void Fail(std::size_t call, int nth, std::uint32_t error) {
    failing_.at(call) = nth;
    errors_.at(call) = error;
  }

  // Counts and logs a call; gives the error it is to fail with, or 0 if it
  // is to be made.
  std::uint32_t Count(std::size_t call) {
    const bool fails = ++made_.at(call) == failing_[call];
    log_.push_back(names_[call] + (fails ? "!" : ""));
    return fails ? errors_[call] : 0;
  }

  // The calls so far, in order, each by name, with "!" after one that was
  // made to fail.
  const std::vector<std::string>& log() const { return log_; }

 private:
  std::vector<std::string> names_;
  std::vector<int> made_;
  std::vector<int> failing_;  // which call of each kind fails, 0: none
  std::vector<std::uint32_t> errors_;
  std::vector<std::string> log_;
};

}  // namespace ilo::testing

#endif  // ILOCZYNEK_TESTKIT_CALL_FAULTS_H_
