// The report's replacement, written once for every system: the new contents
// go under a fresh temporary name beside the report, are flushed and
// renamed over it, and a failure on the way removes the temporary file and
// leaves the old report as it was. Each system supplies its file
// operations (ReportFileOps), which a test can wrap (the test kit's
// ReportFaults makes one of them fail).

#ifndef ILOCZYNEK_PLATFORM_REPLACE_BY_TEMPORARY_H_
#define ILOCZYNEK_PLATFORM_REPLACE_BY_TEMPORARY_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ilo {

// The file operations the replacement makes. A file is a descriptor or a
// handle; an error is the system's code (errno, a Win32 error code), 0 for
// success, never 0 for a failure.
struct ReportFileOps {
  using File = std::intptr_t;
  using Error = std::uint32_t;

  // Creates the file `name` for writing, only if nothing of that name is
  // there; *taken then tells that something was. POSIX makes it with the
  // permission bits `mode` less the umask (a file that will replace
  // another is private at first); other systems have no such bits.
  std::function<Error(const std::string& name, std::uint32_t mode, File* file,
                      bool* taken)>
      create;
  // Writes the start of `bytes`, at least one byte; *written says how many.
  std::function<Error(File file, std::string_view bytes, std::size_t* written)>
      write;
  // Hands what was written to the disk.
  std::function<Error(File file)> flush;
  // Closes the file, which is closed even when this fails.
  std::function<Error(File file)> close;
  // Puts `from` in the place of `to`, whatever file `to` is.
  std::function<Error(const std::string& from, const std::string& to)> rename;
  std::function<Error(const std::string& name)> remove;
  // The system's words for an error.
  std::function<std::string(Error error)> error_text;
};

// A name for the temporary report beside `name`, unlikely to be taken:
// ".<name>.<8 letters or digits>.tmp".
std::string TemporaryName(const std::string& name);

// Writes the whole of `bytes` to `file`, piece after piece. Returns 0 or
// the error of the write that failed.
ReportFileOps::Error WriteWhole(const ReportFileOps& ops,
                                ReportFileOps::File file,
                                std::string_view bytes);

// What a system gives the temporary file before its contents (POSIX: what
// it keeps of the old report); returns 0 or the error.
using PrepareTemporary =
    std::function<ReportFileOps::Error(ReportFileOps::File)>;

// Creates a file under a fresh temporary name beside `name` (another name
// while the one drawn is taken) with the permission bits `mode`, prepares
// it, writes `contents`, flushes
// and closes it, and renames it over `name`. Returns 0, or the error of
// the first step that failed; a temporary file made is then removed (as
// far as the system lets it) and `name` is as it was.
ReportFileOps::Error ReplaceByTemporary(
    const ReportFileOps& ops, const std::string& name,
    std::string_view contents, std::uint32_t mode = 0666,
    const PrepareTemporary& prepare = nullptr);

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_REPLACE_BY_TEMPORARY_H_
