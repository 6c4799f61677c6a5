// What the Windows platform does with a console control event: Ctrl-C,
// Ctrl-Break, a closed console window, logging off and shutting down. The
// system calls it on a thread of its own for each event once a platform is
// made; tests call it the same way to bring the events that no console can
// send them (wine cannot close one, and Ctrl-C needs one).

#ifndef ILOCZYNEK_PLATFORM_CONSOLE_CONTROL_WINDOWS_H_
#define ILOCZYNEK_PLATFORM_CONSOLE_CONTROL_WINDOWS_H_

#include "platform/windows_api.h"

namespace ilo {

// A caught hang-up holds the calling thread until the process ends, as
// the system's thread is held.
BOOL WINAPI OnConsoleControl(DWORD event);

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_CONSOLE_CONTROL_WINDOWS_H_
