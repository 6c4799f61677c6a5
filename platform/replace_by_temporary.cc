/*
 * Writes the new contents to a temporary file and renames it over the target only once they are
 * written, flushed and closed, so a failure before the rename leaves the old file untouched.
 * System calls go through the ReportFileOps passed in, and the first error, where 0 means success,
 * goes back to the caller.
 */
#include "platform/replace_by_temporary.h"

#include <chrono>
#include <random>

namespace ilo {
namespace {

// How many names are drawn before a directory full of taken ones counts
// as a failure.
constexpr int kNameAttempts = 100;

// Differs from run to run and between programs started at once.
std::uint64_t Seed() {
  auto seed = static_cast<std::uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    seed ^= (std::uint64_t{device()} << 32) ^ device();
  } catch (...) {  // no source of randomness: the clock alone
  }
  return seed;
}

}  // namespace

std::string TemporaryName(const std::string& name) {
  static std::mt19937_64 generator(Seed());
  static constexpr std::string_view kDigits =
      "0123456789abcdefghijklmnopqrstuvwxyz";
  // The dot goes before the whole string, so `name` must carry no directory: "raport.txt" gives
  // ".raport.txt.", eight drawn characters and ".tmp".
  std::string result = "." + name + ".";
  for (int i = 0; i < 8; ++i) result += kDigits[generator() % kDigits.size()];
  return result + ".tmp";
}

ReportFileOps::Error WriteWhole(const ReportFileOps& ops,
                                ReportFileOps::File file,
                                std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t written = 0;
    if (const ReportFileOps::Error error = ops.write(file, bytes, &written)) {
      return error;
    }
    // A write may take only part: if 4 of 10 bytes went out, the next turn offers the other 6.
    bytes.remove_prefix(written);
  }
  return 0;
}

ReportFileOps::Error ReplaceByTemporary(const ReportFileOps& ops,
                                        const std::string& name,
                                        std::string_view contents,
                                        std::uint32_t mode,
                                        const PrepareTemporary& prepare) {
  std::string temporary;
  ReportFileOps::File file{};
  ReportFileOps::Error error = 0;
  bool taken = true;
  for (int attempt = 0; attempt < kNameAttempts && taken; ++attempt) {
    temporary = TemporaryName(name);
    // Cleared each time, so only a taken name leads to another draw; other errors end the loop.
    taken = false;
    error = ops.create(temporary, mode, &file, &taken);
  }
  if (error != 0) return error;
  if (prepare) error = prepare(file);
  if (error == 0) error = WriteWhole(ops, file, contents);
  if (error == 0) error = ops.flush(file);
  // Closed even after a failed step, but an earlier error is kept.
  const ReportFileOps::Error closed = ops.close(file);
  if (error == 0) error = closed;
  if (error == 0) error = ops.rename(temporary, name);
  if (error != 0) (void)ops.remove(temporary);
  return error;
}

}  // namespace ilo
