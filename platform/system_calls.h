// The system calls of a console platform that a test may put others in the
// place of, handed to the platform when it is made: the report's file
// operations (ReplaceFile), the read of the files opened for reading, and
// the device that output goes to after a caught hang-up. The programs make
// their platform with the system's own (MakeSystemPlatform()); a test makes
// one over others, such as the test kit's ReportFaults, which makes a chosen
// call fail and logs every one, or a read that blocks as a file on a hung
// network mount does. A platform keeps the calls it was made with, and
// nothing else sees them.

#ifndef ILOCZYNEK_PLATFORM_SYSTEM_CALLS_H_
#define ILOCZYNEK_PLATFORM_SYSTEM_CALLS_H_

#if !defined(_WIN32)
#include <sys/types.h>
#endif

#include <cstddef>
#include <memory>

#include "platform/platform.h"
#include "platform/replace_by_temporary.h"

namespace ilo {

struct SystemCalls {
  // What ReplaceFile makes its replacement with.
  ReportFileOps report;
#if !defined(_WIN32)
  // The read that the sources of OpenForReading make.
  ssize_t (*read_file)(int fd, void* bytes, std::size_t size) = nullptr;
  // Where standard output (and a terminal's standard error) goes once a
  // caught hang-up has come (Platform::CatchHangUp()); a path that cannot
  // be opened stands for a machine without /dev/null (a chroot, a
  // container without it). Its bytes must outlive the platform.
  const char* null_device = nullptr;
#endif
};

// The system's own calls.
SystemCalls RealSystemCalls();

// The system platform, making the calls `calls`; MakeSystemPlatform() is
// this with RealSystemCalls().
std::unique_ptr<Platform> MakeSystemPlatform(const SystemCalls& calls);

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_SYSTEM_CALLS_H_
