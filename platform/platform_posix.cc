// The platform on POSIX systems: unbuffered file-descriptor I/O, so that a
// flush hands every byte to the kernel at once whatever standard output is.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cadence.h"
#include "platform/platform.h"

namespace ilo {
namespace {

constexpr std::size_t kReadBufferSize = std::size_t{64} * 1024;

// A descriptor may have been left non-blocking by whoever shares it (a
// shell, a terminal after another program): "not now" is then no failure
// and no end of input, so wait until the descriptor is ready. Returns false
// if the wait itself fails.
bool AwaitReady(int fd, decltype(pollfd::events) events) {
  pollfd entry{fd, events, 0};
  for (;;) {
    if (::poll(&entry, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

bool IsNotNow(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

// Writes all bytes to fd, retrying after signals and short writes.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (IsNotNow(errno) && AwaitReady(fd, POLLOUT)) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

class FdSource : public ByteSource {
 public:
  // A seekable source is a regular file read from its start.
  FdSource(int fd, bool owned, bool seekable = false)
      : fd_(fd), owned_(owned), seekable_(seekable), buffer_(kReadBufferSize) {}
  ~FdSource() override {
    if (owned_) ::close(fd_);
  }
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;

  std::string_view Peek() override {
    if (begin_ == end_ && !ended_) Fill();
    return {buffer_.data() + begin_, end_ - begin_};
  }

  void Consume(std::size_t n) override { begin_ += n; }

  bool Failed() const override { return failed_; }

  void Abandon() override {
    begin_ = end_ = 0;
    ended_ = failed_ = true;
  }

  std::optional<std::uint64_t> Offset() const override {
    if (!seekable_) return std::nullopt;
    return end_offset_ - (end_ - begin_);
  }

  bool SeekTo(std::uint64_t offset) override {
    begin_ = end_ = 0;
    if (!seekable_ || ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) ==
                          static_cast<off_t>(-1)) {
      failed_ = ended_ = true;
      return false;
    }
    end_offset_ = offset;
    ended_ = false;
    return true;
  }

 private:
  void Fill() {
    begin_ = end_ = 0;
    for (;;) {
      ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
      if (n > 0) {
        end_ = static_cast<std::size_t>(n);
        end_offset_ += end_;
        return;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && IsNotNow(errno) && AwaitReady(fd_, POLLIN)) continue;
      if (n < 0) failed_ = true;
      ended_ = true;
      return;
    }
  }

  int fd_;
  bool owned_;
  bool seekable_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t end_offset_ = 0;  // file offset of buffer_[end_]
  bool ended_ = false;
  bool failed_ = false;
};

std::string ErrnoText(int err) { return ::strerror(err); }

// A name for the temporary report beside `name`, unlikely to be taken.
std::string TemporaryName(const std::string& name) {
  static std::mt19937_64 generator(
      static_cast<std::uint64_t>(
          std::chrono::steady_clock::now().time_since_epoch().count()) ^
      static_cast<std::uint64_t>(::getpid()));
  static constexpr std::string_view kDigits =
      "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string result = "." + name + ".";
  for (int i = 0; i < 8; ++i) result += kDigits[generator() % kDigits.size()];
  return result + ".tmp";
}

class PosixPlatform : public Platform {
 public:
  PosixPlatform() : input_(STDIN_FILENO, /*owned=*/false) {
    // A write into a broken pipe fails with EPIPE instead of killing the
    // process: standard output then ends the run with status 1 as any other
    // failed write, and a warning lost on standard error ends nothing.
    (void)::signal(SIGPIPE, SIG_IGN);
  }

  void Write(std::string_view bytes) override {
    if (!WriteAll(STDOUT_FILENO, bytes)) {
      WriteError(std::string("cannot write to standard output: ") +
                 ErrnoText(errno));
      ::_exit(1);
    }
  }

  void WriteError(std::string_view line) override {
    std::string text(line);
    text += '\n';
    (void)WriteAll(STDERR_FILENO, text);
  }

  ByteSource& Input() override { return input_; }

  // Sleeps until an absolute deadline on the monotonic clock; a run of
  // pauses keeps its cadence (cadence.h), so a typed line of n characters
  // takes n pauses and not n pauses plus n wake-ups.
  void SleepMs(std::uint32_t ms) override {
    timespec now{};
    if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
      SleepRelative(ms);
      return;
    }
    const std::uint64_t deadline =
        CadenceDeadlineNs(Nanoseconds(now), last_deadline_ns_, ms);
    last_deadline_ns_ = deadline;
    const timespec until{
        static_cast<time_t>(deadline / 1000000000u),
        static_cast<decltype(timespec::tv_nsec)>(deadline % 1000000000u)};
    int err = 0;
    while ((err = ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until,
                                    nullptr)) == EINTR) {
    }
    if (err != 0) SleepRelative(ms);
  }

  std::uint32_t ClockCounter() override {
    timespec now{};
    if (::clock_gettime(CLOCK_MONOTONIC, &now) == 0) {
      return static_cast<std::uint32_t>(Nanoseconds(now));
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
  }

  bool IsPresentFile(const std::string& name) override {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
  }

  std::unique_ptr<ByteSource> OpenForReading(const std::string& name,
                                             std::string* error) override {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; only
    // regular files are read.
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      *error = ErrnoText(errno);
      return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      *error = "not a regular file";
      ::close(fd);
      return nullptr;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::make_unique<FdSource>(fd, /*owned=*/true, /*seekable=*/true);
  }

  // POSIX files carry no such attributes: replacing the name below already
  // leaves an ordinary new file whatever the old one was.
  void ResetAttributes(const std::string& /*name*/) override {}

  bool ReplaceFile(const std::string& name, std::string_view contents,
                   std::string* error) override {
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temporary = TemporaryName(name);
      // 0666 less the umask, as for any newly created file.
      fd = ::open(temporary.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
      *error = ErrnoText(errno);
      return false;
    }
    bool ok = WriteAll(fd, contents) && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
      ok = false;
      saved = errno;
    }
    if (ok && ::rename(temporary.c_str(), name.c_str()) != 0) {
      ok = false;
      saved = errno;
    }
    if (!ok) {
      ::unlink(temporary.c_str());
      *error = ErrnoText(saved);
    }
    return ok;
  }

 private:
  static std::uint64_t Nanoseconds(const timespec& t) {
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(t.tv_nsec);
  }

  static void SleepRelative(std::uint32_t ms) {
    timespec request{
        static_cast<time_t>(ms / 1000),
        static_cast<decltype(timespec::tv_nsec)>(ms % 1000) * 1000000};
    timespec remaining{};
    while (::nanosleep(&request, &remaining) != 0 && errno == EINTR) {
      request = remaining;
    }
  }

  FdSource input_;
  std::uint64_t last_deadline_ns_ = 0;  // of the last pause, 0 before any
};

}  // namespace

std::unique_ptr<Platform> MakeSystemPlatform() {
  return std::make_unique<PosixPlatform>();
}

}  // namespace ilo
