// <windows.h> as the platform's Windows code includes it: without the
// min/max macros and the rarely used parts of the API.

#ifndef ILOCZYNEK_PLATFORM_WINDOWS_API_H_
#define ILOCZYNEK_PLATFORM_WINDOWS_API_H_

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#endif  // ILOCZYNEK_PLATFORM_WINDOWS_API_H_
