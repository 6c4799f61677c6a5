/*
 * Gives benchmark drivers a monotonic clock, quantiles, an executable check, parsing and result
 * rows. Parsing rests on TakeInt, which consumes a number from the front of a view. ParseInt then
 * requires an empty remainder, while ParsePrompt alternates numbers with fixed separators.
 */
#include "bench/bench_util.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>

namespace ilo_bench {

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 +
         static_cast<double>(now.tv_nsec) / 1e6;
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  // Sorts the by-value copy, so the caller's order is kept.
  std::sort(values.begin(), values.end());
  auto rank =
      static_cast<size_t>(std::ceil(q * static_cast<double>(values.size())));
  // A q of 0 gives rank 0, raised here to pick the minimum. Four values at q 0.5 give rank 2, the
  // lower middle one, with no averaging.
  if (rank < 1) rank = 1;
  return values[std::min(rank, values.size()) - 1];
}

std::string ExecutablePath(const std::string& path) {
  std::array<char, PATH_MAX> resolved{};
  if (realpath(path.c_str(), resolved.data()) == nullptr ||
      access(resolved.data(), X_OK) != 0) {
    (void)fprintf(stderr, "not an executable: %s\n", path.c_str());
    return "";
  }
  return resolved.data();
}

bool TakeInt(std::string_view* text, std::int64_t* value) {
  std::string_view rest = *text;
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
    rest.remove_prefix(1);
  }
  std::int64_t parsed = 0;
  const char* const end = rest.data() + rest.size();
  const auto [next, error] = std::from_chars(rest.data(), end, parsed);
  if (error != std::errc()) return false;
  *value = parsed;
  // Counted from the original start, so skipped blanks go too: " 42 x" leaves " x".
  text->remove_prefix(static_cast<size_t>(next - text->data()));
  return true;
}

bool ParseInt(const std::string& text, int* value) {
  std::string_view rest = text;
  std::int64_t parsed = 0;
  if (!TakeInt(&rest, &parsed) || !rest.empty() || parsed < INT_MIN ||
      parsed > INT_MAX) {
    return false;
  }
  *value = static_cast<int>(parsed);
  return true;
}

namespace {

// Drops prefix from the front of *text; false when text does not start
// with it.
bool Skip(std::string_view* text, std::string_view prefix) {
  if (text->substr(0, prefix.size()) != prefix) return false;
  text->remove_prefix(prefix.size());
  return true;
}

bool TakeSmallInt(std::string_view* text, int* value) {
  std::int64_t parsed = 0;
  // An out-of-range number has already been consumed from *text when this returns false, unlike a
  // TakeInt failure.
  if (!TakeInt(text, &parsed) || parsed < INT_MIN || parsed > INT_MAX) {
    return false;
  }
  *value = static_cast<int>(parsed);
  return true;
}

}  // namespace

bool ParsePrompt(std::string_view text, int* question, int* left, int* right) {
  // Stops at the first mismatch, so outputs parsed before it stay written. Text after " = " is not
  // checked.
  return TakeSmallInt(&text, question) && Skip(&text, ") ") &&
         TakeSmallInt(&text, left) && Skip(&text, " x ") &&
         TakeSmallInt(&text, right) && Skip(&text, " = ");
}

bool Report(const std::string& name, double value, const std::string& unit,
            const std::string& target, bool met) {
  printf("%-44s %12.3f %-6s", name.c_str(), value, unit.c_str());
  if (!target.empty()) {
    printf("  target %-22s %s", target.c_str(), met ? "met" : "MISSED");
  }
  printf("\n");
  (void)fflush(stdout);
  // Without a target no verdict is printed, but met is still returned.
  return met;
}

}  // namespace ilo_bench
