// The device that the POSIX platform points standard output (and a
// terminal's standard error) at once a caught hang-up has come
// (Platform::CatchHangUp()), taken through this name so that a test can
// name one that cannot be opened, as where /dev/null is missing (a chroot,
// a container without it): a hang-up must end a write that waits there too.
// The programs never change it.

#ifndef ILOCZYNEK_PLATFORM_NULL_DEVICE_POSIX_H_
#define ILOCZYNEK_PLATFORM_NULL_DEVICE_POSIX_H_

namespace ilo {

// "/dev/null" unless a test set another path.
const char*& NullDevicePath();

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_NULL_DEVICE_POSIX_H_
