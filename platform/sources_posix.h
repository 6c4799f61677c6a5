// The POSIX platform's input sources: standard input, which an
// interruption after the last entry wakes from a wait, and the regular
// files opened for reading (FileSource over a RegularFile).

#ifndef ILOCZYNEK_PLATFORM_SOURCES_POSIX_H_
#define ILOCZYNEK_PLATFORM_SOURCES_POSIX_H_

#include <errno.h>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/buffered_source.h"
#include "platform/platform.h"
#include "platform/signals_posix.h"

namespace ilo::posix {

constexpr std::size_t kReadBufferSize = std::size_t{64} * 1024;

// What one read(2) into the empty buffer of a DescriptorSource came to.
enum class ReadOutcome {
  kDone,    // bytes, the end of the stream, or a failure: all recorded
  kSignal,  // a signal cut the read short (EINTR)
  kNotNow,  // a non-blocking descriptor had nothing yet (EAGAIN)
};

// A descriptor read through the buffer. What a read that a signal cuts
// short, or that finds nothing yet, leads to is the kind's own.
class DescriptorSource : public BufferedSource {
 protected:
  explicit DescriptorSource(int fd)
      : BufferedSource(kReadBufferSize), fd_(fd) {}

  int fd() const { return fd_; }

  // The errno of the read that failed, 0 while none has.
  int error() const { return error_; }

  ReadOutcome ReadOnce() {
    const ssize_t n = ::read(fd_, Space(), Capacity());
    if (n > 0) {
      Filled(static_cast<std::size_t>(n));
      return ReadOutcome::kDone;
    }
    if (n < 0 && errno == EINTR) return ReadOutcome::kSignal;
    if (n < 0 && IsNotNow(errno)) return ReadOutcome::kNotNow;
    if (n < 0) {
      Fail(errno);
    } else {
      End();
    }
    return ReadOutcome::kDone;
  }

  // A read error: the stream reads as ended, and Failed() is set.
  void Fail(int err) {
    error_ = err;
    EndWithFailure();
  }

 private:
  int fd_;
  int error_ = 0;
};

// A regular file opened for reading (FileSource), which owns the
// descriptor. A descriptor left non-blocking is waited out, and a read is
// retried after a signal unless the run has been interrupted: a read that
// blocks (a file on a network mount that hangs) then ends there, and the
// file reads as ended, as the kernel's reader takes it once the run is
// interrupted.
class RegularFile {
 public:
  // Reads with `read`.
  RegularFile(int fd, ssize_t (*read)(int, void*, std::size_t))
      : fd_(fd), read_(read) {}
  ~RegularFile() { ::close(fd_); }
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  std::int64_t Read(char* bytes, std::size_t size) {
    for (;;) {
      if (g_signal != 0) return 0;
      const ssize_t n = read_(fd_, bytes, size);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if (IsNotNow(errno) && AwaitReady(fd_, POLLIN)) continue;
      return -1;
    }
  }

  bool Seek(std::uint64_t offset) const {
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) !=
           static_cast<off_t>(-1);
  }

 private:
  int fd_;
  ssize_t (*read_)(int, void*, std::size_t);
};

// Standard input, which the process does not own. After a hang-up, or once
// standard output is lost, it reads as ended; an interruption after the
// last BeginEntry() ends a wait without ending the stream. The echo goes
// off once a read of the terminal has returned, until the next
// BeginEntry(). A failed read is reported once on standard error.
class StandardInputSource : public DescriptorSource {
 public:
  // `before_waiting` is called before each wait for input: what the
  // program has written must show first.
  explicit StandardInputSource(std::function<void()> before_waiting)
      : DescriptorSource(STDIN_FILENO),
        before_waiting_(std::move(before_waiting)) {}

 private:
  void Refill() override {
    if (!IsHangUp(g_signal) && g_output_lost == 0) before_waiting_();
    if (IsHangUp(g_signal) || g_output_lost != 0) {
      End();
      return;
    }
    if (AwaitInput() == Wait::kReady) ReadUntilDone();
    if (g_terminal != 0 && g_quiet == 0) {
      g_quiet = 1;
      ApplyTerminal();
    }
    if (Failed() && !reported_) {
      reported_ = true;
      ErrorLine(std::string(kInputFailure) + ErrnoText(error()));
    }
  }

  // An interruption during a wait leaves the stream open.
  void ReadUntilDone() {
    for (;;) {
      const ReadOutcome outcome = ReadOnce();
      if (outcome == ReadOutcome::kSignal) {
        if (ArrivedSinceEntry()) return;
        continue;
      }
      if (outcome == ReadOutcome::kNotNow) {
        if (AwaitInput() == Wait::kReady) continue;
        return;
      }
      return;
    }
  }

  std::function<void()> before_waiting_;
  bool reported_ = false;
};

}  // namespace ilo::posix

#endif  // ILOCZYNEK_PLATFORM_SOURCES_POSIX_H_
