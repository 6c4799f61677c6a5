// A byte source over bytes held in memory: the web page's files, which the
// browser's storage hands over whole, and the scripted input of the
// benchmarks. Peek() gives all the bytes not yet consumed; it can go back
// to any offset within them.

#ifndef ILOCZYNEK_PLATFORM_MEMORY_SOURCE_H_
#define ILOCZYNEK_PLATFORM_MEMORY_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace ilo {

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string bytes = "") : bytes_(std::move(bytes)) {}

  std::string_view Peek() override {
    const std::string_view bytes = bytes_;
    return bytes.substr(position_);
  }

  void Consume(std::size_t n) override { position_ += n; }

  // Bytes in memory cannot fail to read; only a reader that gives the
  // stream up makes it count as failed.
  bool Failed() const override { return failed_; }

  void Abandon() override {
    position_ = bytes_.size();
    failed_ = true;
  }

  std::optional<std::uint64_t> Offset() const override { return position_; }

  bool SeekTo(std::uint64_t offset) override {
    if (offset > bytes_.size()) {
      Abandon();
      return false;
    }
    position_ = static_cast<std::size_t>(offset);
    return true;
  }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_MEMORY_SOURCE_H_
