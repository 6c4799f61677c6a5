// Start-up: the time from exec to the end of a run with standard input at
// its end, for a program and for a peer that writes the same bytes, run
// alternately in the same loop so that both meet the same machine.
//
//   ilo_bench_startup [--runs N] PROGRAM PEER
//
// Both are started directly (no shell) with standard input from /dev/null
// and standard output to /dev/null, in an empty scratch directory. The
// driver first checks that both write the same bytes but for the drawn
// factors.

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/bench_util.h"

namespace {

using ilo_bench::Median;
using ilo_bench::Quantile;
using ilo_bench::Report;
using ilo_bench::RunProgram;

// The output with the digits of the prompt's factors masked.
std::string Shape(const std::string& out) {
  std::string shape = out;
  const size_t prompt = shape.find("1) ");
  if (prompt == std::string::npos) return shape;
  std::string masked;
  for (size_t i = 0; i < prompt + 3; ++i) masked += shape[i];
  bool in_number = false;
  for (size_t i = prompt + 3; i < shape.size(); ++i) {
    const bool digit = shape[i] >= '0' && shape[i] <= '9';
    if (digit && !in_number) masked += '#';
    if (!digit) masked += shape[i];
    in_number = digit;
  }
  return masked;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 201;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      if (!ilo_bench::ParseInt(argv[++i], &runs)) runs = 0;
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.size() != 2 || runs < 20) {
    (void)fprintf(stderr, "usage: %s [--runs N (>= 20)] PROGRAM PEER\n",
                  argv[0]);
    return 1;
  }
  const std::string program = ilo_bench::ExecutablePath(paths[0]);
  const std::string peer = ilo_bench::ExecutablePath(paths[1]);
  if (program.empty() || peer.empty()) return 1;
  const std::string dir = ilo_bench::MakeTempDir("/tmp", "ilo-bench-startup-");
  if (dir.empty()) {
    perror("mkdtemp");
    return 1;
  }

  const ilo_bench::Run check_program =
      RunProgram({program}, "/dev/null", true, dir);
  const ilo_bench::Run check_peer = RunProgram({peer}, "/dev/null", true, dir);
  if (check_program.exit_status != 0 || check_peer.exit_status != 0 ||
      Shape(check_program.out) != Shape(check_peer.out)) {
    (void)fprintf(stderr, "the two do not write the same bytes:\n%s\n---\n%s\n",
                  check_program.out.c_str(), check_peer.out.c_str());
    ilo_bench::RemoveTree(dir);
    return 1;
  }
  printf("both write %zu bytes (factors aside); %d runs each, alternating\n",
         check_program.out.size(), runs);

  // A few untimed runs to settle the caches.
  for (int i = 0; i < 5; ++i) {
    RunProgram({program}, "/dev/null", false, dir);
    RunProgram({peer}, "/dev/null", false, dir);
  }
  std::vector<double> program_ms;
  std::vector<double> peer_ms;
  std::vector<double> ratios;
  for (int i = 0; i < runs; ++i) {
    ilo_bench::Run a;
    ilo_bench::Run b;
    if (i % 2 == 0) {
      a = RunProgram({program}, "/dev/null", false, dir);
      b = RunProgram({peer}, "/dev/null", false, dir);
    } else {
      b = RunProgram({peer}, "/dev/null", false, dir);
      a = RunProgram({program}, "/dev/null", false, dir);
    }
    if (a.exit_status != 0 || b.exit_status != 0) {
      (void)fprintf(stderr, "run %d failed\n", i);
      ilo_bench::RemoveTree(dir);
      return 1;
    }
    program_ms.push_back(a.wall_ms);
    peer_ms.push_back(b.wall_ms);
    ratios.push_back(a.wall_ms / b.wall_ms);
  }
  ilo_bench::RemoveTree(dir);

  const double ratio = Median(program_ms) / Median(peer_ms);
  Report("program: median", Median(program_ms), "ms");
  Report("program: 10th percentile", Quantile(program_ms, 0.1), "ms");
  Report("program: 90th percentile", Quantile(program_ms, 0.9), "ms");
  Report("C peer: median", Median(peer_ms), "ms");
  Report("C peer: 10th percentile", Quantile(peer_ms, 0.1), "ms");
  Report("C peer: 90th percentile", Quantile(peer_ms, 0.9), "ms");
  Report("median of the pairwise ratios", Median(ratios), "x");
  const bool met = Report("median program / median peer", ratio, "x", "<= 1.3",
                          ratio <= 1.3);
  return met ? 0 : 2;
}
