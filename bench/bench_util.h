// Helpers shared by the benchmark drivers: running a program and measuring
// it from the outside, and the statistics the drivers print.

#ifndef ILOCZYNEK_BENCH_BENCH_UTIL_H_
#define ILOCZYNEK_BENCH_BENCH_UTIL_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ilo_bench {

// Milliseconds on the monotonic clock.
double NowMs();

struct Run {
  bool ok = false;       // the program was started and was waited for
  int exit_status = -1;  // exit status, or -1 if it did not exit normally
  double wall_ms = 0;    // from just before the spawn to the end of the wait
  double user_ms = 0;
  double system_ms = 0;
  std::int64_t max_rss_kb = 0;  // peak resident memory of the program
  std::string out;              // standard output, when captured
};

// Runs argv[0] (a path) with the given arguments: standard input from
// stdin_path, standard output captured into Run::out when capture is true
// and sent to /dev/null otherwise, in directory cwd when it is not empty.
Run RunProgram(const std::vector<std::string>& argv,
               const std::string& stdin_path, bool capture,
               const std::string& cwd = "");

// The q-quantile (0..1) of the values by the nearest-rank method.
double Quantile(std::vector<double> values, double q);
inline double Median(const std::vector<double>& values) {
  return Quantile(values, 0.5);
}

// The absolute path of the program the driver runs, or "" with a message
// on standard error when it is not an executable file.
std::string ExecutablePath(const std::string& path);

// A fresh directory under base; "" on failure.
std::string MakeTempDir(const std::string& base, const std::string& prefix);

// Removes the directory and the plain files in it.
void RemoveTree(const std::string& dir);

// Writes bytes to the file; false on failure.
bool WriteFile(const std::string& path, const std::string& bytes);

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
