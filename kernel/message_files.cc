// Verdict texts read from the message files, one text per line.
//
// A file that is present but cannot be opened or read is treated as absent
// for that call, and the caller learns why through FileTrouble. Only the
// line being returned is ever held in memory, in storage of its own size;
// the lines before it are skipped in bulk, a buffer at a time.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "kernel/iloczynek.h"
#include "kernel/line_reader.h"

namespace ilo {
namespace {

std::unique_ptr<ByteSource> Open(Platform& platform, const std::string& name,
                                 FileTrouble* trouble) {
  std::string reason;
  std::unique_ptr<ByteSource> file = platform.OpenForReading(name, &reason);
  if (file == nullptr && trouble != nullptr) *trouble = {true, reason};
  return file;
}

void NoteReadError(FileTrouble* trouble) {
  if (trouble != nullptr) *trouble = {true, "read error"};
}

}  // namespace

std::int32_t CountLines(Platform& platform, const std::string& name,
                        FileTrouble* trouble) {
  if (!platform.IsPresentFile(name)) return 0;
  std::unique_ptr<ByteSource> file = Open(platform, name, trouble);
  if (file == nullptr) return 0;
  // A count beyond the type's range stops there.
  const auto count = static_cast<std::int32_t>(SkipLines(
      *file, std::numeric_limits<std::int32_t>::max(), CtrlZ::kEndsFile));
  if (file->Failed()) {
    NoteReadError(trouble);
    return 0;
  }
  return count;
}

std::string PickLine(Platform& platform, const std::string& name,
                     std::string_view default_text, std::int32_t line_count,
                     FileTrouble* trouble) {
  std::string result(default_text);
  if (!platform.IsPresentFile(name)) return result;
  // Opened before the draw, so that an unreadable file draws nothing.
  std::unique_ptr<ByteSource> file = Open(platform, name, trouble);
  if (file == nullptr) return result;
  Reseed(platform);
  const std::uint32_t k =
      RandomBelow(line_count > 0 ? static_cast<std::uint32_t>(line_count) : 0);
  try {
    std::string line;
    if (SkipLines(*file, k, CtrlZ::kEndsFile) == k &&
        ReadLine(*file, &line, CtrlZ::kEndsFile) != LineStatus::kEnd &&
        !line.empty()) {
      result = std::move(line);
    }
  } catch (const std::bad_alloc&) {
    // A line too long to hold: the file counts as unreadable.
    if (trouble != nullptr) *trouble = {true, std::strerror(ENOMEM)};
    return std::string(default_text);
  }
  if (file->Failed()) {
    NoteReadError(trouble);
    return std::string(default_text);
  }
  return result;
}

}  // namespace ilo
