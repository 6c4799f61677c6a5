// The fuzz targets' check: it stops the run with a message. The models the
// targets compare the kernel with are in testkit/reference_models.h.

#ifndef ILOCZYNEK_FUZZ_FUZZ_CHECK_H_
#define ILOCZYNEK_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

// Aborts the run, so that libFuzzer saves the input that broke the rule.
#define FUZZ_CHECK(condition)                                           \
  do {                                                                  \
    if (!(condition)) {                                                 \
      (void)std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, \
                         __LINE__, #condition);                         \
      std::abort();                                                     \
    }                                                                   \
  } while (false)

#endif  // ILOCZYNEK_FUZZ_FUZZ_CHECK_H_
