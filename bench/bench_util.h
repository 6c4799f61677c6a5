// Helpers shared by the benchmark drivers: a clock, statistics, scratch
// files, parsing, and the rows the drivers print.

#ifndef ILOCZYNEK_BENCH_BENCH_UTIL_H_
#define ILOCZYNEK_BENCH_BENCH_UTIL_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ilo_bench {

// Milliseconds on the monotonic clock.
double NowMs();

// The q-quantile (0..1) of the values by the nearest-rank method.
double Quantile(std::vector<double> values, double q);
inline double Median(const std::vector<double>& values) {
  return Quantile(values, 0.5);
}

// The absolute path of the program the driver runs, or "" with a message
// on standard error when it is not an executable file.
std::string ExecutablePath(const std::string& path);

// Takes the decimal integer at the front of *text, after any blanks, into
// *value and drops it from *text; false, with *text left as it was, when
// there is none or it does not fit.
bool TakeInt(std::string_view* text, std::int64_t* value);

// Parses an argument that is a decimal integer and nothing else; false when
// it is not one or does not fit an int.
bool ParseInt(const std::string& text, int* value);

// Reads a question prompt "Q) L x R = " at the start of text.
bool ParsePrompt(std::string_view text, int* question, int* left, int* right);

// Prints a row "name  value unit" and, with a target, "target ..., met/MISSED".
// Returns whether the target was met.
bool Report(const std::string& name, double value, const std::string& unit,
            const std::string& target = "", bool met = true);

}  // namespace ilo_bench

#endif  // ILOCZYNEK_BENCH_BENCH_UTIL_H_
