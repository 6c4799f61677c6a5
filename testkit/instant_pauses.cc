// Loaded into a real program by a test (LD_PRELOAD) where the program's
// typing would take minutes: every pause ends at once, and the bytes the
// program writes are those of the run at its own pace.

#include <time.h>

extern "C" {

int clock_nanosleep(clockid_t /*clock*/, int /*flags*/,
                    const struct timespec* /*until*/,
                    struct timespec* /*left*/) {
  return 0;
}

int nanosleep(const struct timespec* /*request*/, struct timespec* /*left*/) {
  return 0;
}

}  // extern "C"
