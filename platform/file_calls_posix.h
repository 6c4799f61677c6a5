// The read call through which the POSIX platform reads the files it opens
// for reading (the message files), taken through a table so that a test
// can put a read that blocks in its place, as a file on a hung network
// mount would. The programs never change the table.

#ifndef ILOCZYNEK_PLATFORM_FILE_CALLS_POSIX_H_
#define ILOCZYNEK_PLATFORM_FILE_CALLS_POSIX_H_

#include <sys/types.h>

#include <cstddef>

namespace ilo {

struct FileReadCalls {
  ssize_t (*read)(int fd, void* bytes, std::size_t size);
};

// The call OpenForReading's sources read with; the system's own unless a
// test set another.
FileReadCalls& MessageFileCalls();

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_FILE_CALLS_POSIX_H_
