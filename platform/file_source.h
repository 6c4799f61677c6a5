// A file opened for reading, read from its start through the buffer; it
// can go back to an offset it has passed. The bookkeeping of the offset is
// written here once; each system gives the file's two calls:
//
//   // Reads at most `size` bytes into `bytes`: how many (> 0), 0 at the
//   // end of the file (or where the system ends the read, as an
//   // interruption does), or a negative number for a read error.
//   std::int64_t Read(char* bytes, std::size_t size);
//   // Puts the file's position at `offset`; false if it cannot.
//   bool Seek(std::uint64_t offset);
//
// The file is made in the source, and closes what it owns as it goes.

#ifndef ILOCZYNEK_PLATFORM_FILE_SOURCE_H_
#define ILOCZYNEK_PLATFORM_FILE_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/buffered_source.h"

namespace ilo {

template <typename File>
class FileSource final : public BufferedSource {
 public:
  // Reads `capacity` bytes at a time from the File made of `args`.
  template <typename... Args>
  explicit FileSource(std::size_t capacity, Args&&... args)
      : BufferedSource(capacity), file_(std::forward<Args>(args)...) {}

  std::optional<std::uint64_t> Offset() const override {
    return end_offset_ - Buffered();
  }

  bool SeekTo(std::uint64_t offset) override {
    if (!file_.Seek(offset)) {
      Abandon();
      return false;
    }
    Restart();
    end_offset_ = offset;
    return true;
  }

 private:
  void Refill() override {
    const std::int64_t n = file_.Read(Space(), Capacity());
    if (n > 0) {
      Filled(static_cast<std::size_t>(n));
      end_offset_ += static_cast<std::uint64_t>(n);
    } else if (n == 0) {
      End();
    } else {
      EndWithFailure();
    }
  }

  File file_;
  std::uint64_t end_offset_ = 0;  // file offset of the end of the buffer
};

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_FILE_SOURCE_H_
