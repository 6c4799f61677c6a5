// The system calls that write the report on Windows, taken through a table
// so that a test can make one of them fail (a full disk on the Nth write, a
// flush that fails, a move refused) on the real implementation. The
// programs never change the table.

#ifndef ILOCZYNEK_PLATFORM_REPORT_CALLS_WINDOWS_H_
#define ILOCZYNEK_PLATFORM_REPORT_CALLS_WINDOWS_H_

#include "platform/windows_api.h"

namespace ilo {

struct ReportCalls {
  BOOL(WINAPI* write)
  (HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written,
   LPOVERLAPPED overlapped);
  BOOL(WINAPI* flush)(HANDLE file);
  BOOL(WINAPI* move)(LPCSTR from, LPCSTR to, DWORD flags);
  BOOL(WINAPI* remove)(LPCSTR name);
};

// The calls ReplaceFile makes; the system's own unless a test set others.
ReportCalls& ReportFileCalls();

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_REPORT_CALLS_WINDOWS_H_
