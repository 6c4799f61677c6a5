// The system calls that write the report on POSIX systems, taken through a
// table so that a test can make one of them fail (a full disk on the Nth
// write, a flush that fails, a rename refused) on the real implementation.
// The programs never change the table.

#ifndef ILOCZYNEK_PLATFORM_REPORT_CALLS_POSIX_H_
#define ILOCZYNEK_PLATFORM_REPORT_CALLS_POSIX_H_

#include <sys/types.h>

#include <cstddef>

namespace ilo {

struct ReportCalls {
  ssize_t (*write)(int fd, const void* bytes, std::size_t size);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* name);
};

// The calls ReplaceFile makes; the system's own unless a test set others.
ReportCalls& ReportFileCalls();

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_REPORT_CALLS_POSIX_H_
