// Verdict texts read from the message files, one text per line.
//
// A file that is present but cannot be opened or read is treated as absent
// for that call, and the caller learns why through FileTrouble. Only the
// line being returned is ever held in memory, at most kMaxMessageLineBytes
// of it; the lines before it are skipped in bulk, a buffer at a time.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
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
  if (trouble != nullptr) *trouble = {true, "blad odczytu"};
}

// A message file read for a run that may be interrupted: once it is, the
// file reads as ended at the next buffer, so that a huge or endless file
// (a sparse file, a file of /proc) does not hold the run.
class HeededSource : public ByteSource {
 public:
  HeededSource(Platform& platform, ByteSource& file)
      : platform_(platform), file_(file) {}

  std::string_view Peek() override {
    if (platform_.Interrupted() != Interruption::kNone) return {};
    return file_.Peek();
  }
  void Consume(std::size_t n) override { file_.Consume(n); }
  bool Failed() const override { return file_.Failed(); }
  void Abandon() override { file_.Abandon(); }
  std::optional<std::uint64_t> Offset() const override {
    return file_.Offset();
  }
  bool SeekTo(std::uint64_t offset) override { return file_.SeekTo(offset); }

 private:
  Platform& platform_;
  ByteSource& file_;
};

}  // namespace

std::int32_t CountLines(Platform& platform, const std::string& name,
                        FileTrouble* trouble) {
  if (!platform.IsPresentFile(name)) return 0;
  std::unique_ptr<ByteSource> file = Open(platform, name, trouble);
  if (file == nullptr) return 0;
  HeededSource heeded(platform, *file);
  // A count beyond the type's range stops there.
  const auto count = static_cast<std::int32_t>(SkipLines(
      heeded, std::numeric_limits<std::int32_t>::max(), CtrlZ::kEndsFile));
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
  HeededSource heeded(platform, *file);
  try {
    std::string line;
    if (SkipLines(heeded, k, CtrlZ::kEndsFile) == k &&
        ReadLine(heeded, &line, CtrlZ::kEndsFile, kMaxMessageLineBytes) !=
            LineStatus::kEnd &&
        !line.empty()) {
      result = std::move(line);
    }
  } catch (const std::bad_alloc&) {
    // No room even for the line's first bytes: the file counts as
    // unreadable.
    if (trouble != nullptr) *trouble = {true, std::strerror(ENOMEM)};
    return std::string(default_text);
  }
  if (file->Failed()) {
    NoteReadError(trouble);
    return std::string(default_text);
  }
  // A line cut short by an interruption is not the file's line.
  if (platform.Interrupted() != Interruption::kNone) {
    return std::string(default_text);
  }
  return result;
}

}  // namespace ilo
