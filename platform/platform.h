// The one seam between the drill and the operating system: the console,
// the sleep, the clock and the few file operations the programs need.
// Each operating system has one implementation file (platform_posix.cc,
// platform_windows.cc); tests use a recording fake (fake_platform.h).

#ifndef ILOCZYNEK_PLATFORM_PLATFORM_H_
#define ILOCZYNEK_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ilo {

// A buffered stream of bytes being read: standard input or an open file.
class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Returns the bytes buffered now, reading more from the underlying
  // stream when none are buffered. Blocks until at least one byte is there
  // or the stream has ended. An empty view means the end of the stream;
  // a read error also reads as the end (and sets Failed()).
  virtual std::string_view Peek() = 0;

  // Drops the first n bytes of what Peek() returned.
  // REQUIRES: n <= Peek().size().
  virtual void Consume(std::size_t n) = 0;

  // True iff a read failed. The stream then reads as ended.
  virtual bool Failed() const = 0;

  // Where the first byte of Peek() lies in the stream, for a source that can
  // go back there later (a regular file); nothing for one that cannot (a
  // pipe, a terminal).
  virtual std::optional<std::uint64_t> Offset() const { return std::nullopt; }

  // Goes back to an offset that Offset() gave, so that Peek() reads from
  // there again. Returns false if it cannot; the source then reads as ended
  // and Failed() is set.
  virtual bool SeekTo(std::uint64_t /*offset*/) { return false; }
};

// What cuts a run short from outside the dialogue.
enum class Interruption {
  kNone,
  kInterrupt,  // the interrupt key: Ctrl-C, Ctrl-Break, a Stop control
  kHangUp,     // the session is going away: terminal or console closed,
               // logout, a request to terminate
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Writes the bytes to standard output exactly as given and flushes them
  // to the operating system before returning. A write that fails ends the
  // process with exit status 1 (a broken pipe may end it by SIGPIPE).
  virtual void Write(std::string_view bytes) = 0;

  // Writes one line to standard error; the line end is added here.
  virtual void WriteError(std::string_view line) = 0;

  // Standard input, read as bytes. A failing read counts as its end.
  virtual ByteSource& Input() = 0;

  // Suspends the calling thread for the given number of milliseconds.
  virtual void SleepMs(std::uint32_t ms) = 0;

  // Called by SlowType with the text it is about to type, before the first
  // byte of its line is written. Writes nothing; lets the platform prepare
  // the console for those bytes (on Windows, the console's code page for a
  // UTF-8 text). Nothing to do where the terminal takes the bytes as they
  // stand.
  virtual void WillType(std::string_view /*text*/) {}

  // The low 32 bits of the high-resolution counter, or the millisecond tick
  // count where no such counter is available.
  virtual std::uint32_t ClockCounter() = 0;

  // True iff a directory look-up of `name` finds an entry that is not a
  // directory.
  virtual bool IsPresentFile(const std::string& name) = 0;

  // Opens an existing file for reading. On failure returns null and puts a
  // short reason into *error.
  virtual std::unique_ptr<ByteSource> OpenForReading(const std::string& name,
                                                     std::string* error) = 0;

  // Resets the file's attributes to the archive attribute alone, so that a
  // read-only, hidden or system file can be replaced. Failures are ignored.
  // Nothing to do where files have no such attributes.
  virtual void ResetAttributes(const std::string& name) = 0;

  // Replaces the file `name` as a whole with `contents`: the new contents
  // are written and flushed under a fresh temporary name, which then takes
  // the place of `name`. Returns true on success. On failure the temporary
  // file is gone, an earlier file of that name is untouched, and *error holds
  // a short reason.
  virtual bool ReplaceFile(const std::string& name, std::string_view contents,
                           std::string* error) = 0;

  // --- Interruptions and entries ------------------------------------------
  // The interrupt key is always reported to the run; a hang-up ends the
  // process at once unless the program asked for it with CatchHangUp().

  // The first interruption of the run; kNone while there has been none.
  // Once there is one, SleepMs returns at once.
  virtual Interruption Interrupted() { return Interruption::kNone; }

  // Asks that a hang-up be reported through Interrupted() instead of ending
  // the process at once, for a program that has a report to save. After a
  // hang-up, writes to standard output are dropped.
  virtual void CatchHangUp() {}

  // Called just before a prompt (or the closing pause) is written: discards
  // what a terminal's user typed while no prompt was showing and lets the
  // terminal echo again. A read of standard input that waits after this
  // call reads as the end of input when an interruption arrives.
  virtual void BeginEntry() {}

  // If the run was interrupted, ends the process the way that interruption
  // would have ended it (on POSIX, by the signal itself) after restoring
  // the terminal; returns otherwise.
  virtual void ExitForInterruption() {}
};

// The platform of the machine the program runs on.
std::unique_ptr<Platform> MakeSystemPlatform();

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_PLATFORM_H_
