// The buffer behind the byte sources that read from the system (a file, a
// descriptor or handle of standard input): Peek() hands out what the last
// read brought in, Consume() drops bytes from its front, and a source of
// its own kind says only how the buffer is filled again (Refill).

#ifndef ILOCZYNEK_PLATFORM_BUFFERED_SOURCE_H_
#define ILOCZYNEK_PLATFORM_BUFFERED_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace ilo {

class BufferedSource : public ByteSource {
 public:
  std::string_view Peek() final {
    if (begin_ == end_ && !ended_) {
      begin_ = end_ = 0;
      Refill();
    }
    return {buffer_.data() + begin_, end_ - begin_};
  }

  void Consume(std::size_t n) final { begin_ += n; }

  bool Failed() const final { return failed_; }

  void Abandon() final {
    begin_ = end_ = 0;
    ended_ = failed_ = true;
  }

  // A source that cannot go back (standard input) reads as ended once asked
  // to; one that can (a file) overrides this and Offset().
  bool SeekTo(std::uint64_t /*offset*/) override {
    Abandon();
    return false;
  }

 protected:
  explicit BufferedSource(std::size_t capacity) : buffer_(capacity) {}

  // Called by Peek() with the buffer empty and the stream not ended. Reads
  // at most Capacity() bytes into Space() and tells how many with Filled(),
  // or marks the end with End() or EndWithFailure(); or leaves the buffer
  // empty without either, for a wait that was cut short.
  virtual void Refill() = 0;

  char* Space() { return buffer_.data(); }
  std::size_t Capacity() const { return buffer_.size(); }
  void Filled(std::size_t n) { end_ = n; }

  // The bytes still buffered: what Peek() would give without reading.
  std::size_t Buffered() const { return end_ - begin_; }

  void End() { ended_ = true; }
  void EndWithFailure() { ended_ = failed_ = true; }

  // For a source that has gone back to an earlier offset: the buffer is
  // emptied and the stream reads again from there. Failed() stays as it was.
  void Restart() {
    begin_ = end_ = 0;
    ended_ = false;
  }

 private:
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_BUFFERED_SOURCE_H_
