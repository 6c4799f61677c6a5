// The one seam between the drill and the operating system: the console,
// the sleep, the clock and the few file operations the programs need.
// Each system has one implementation file (platform_posix.cc,
// platform_windows.cc, and platform_web.cc for the web page); tests use a
// recording fake (fake_platform.h). Every implementation, the fake and the
// page's included, passes the contract suites in
// testkit/platform_contract.h. The rules that take no system calls are
// written once for all of them: which interruptions end a wait for input
// (entry_gate.h) and what a failed write to standard output leads to
// (output_loss.h).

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
  // a read error also reads as the end (and sets Failed()). On standard
  // input an empty view may also be a wait that an interruption ended (see
  // BeginEntry()): the stream has not ended then, and a later Peek() may
  // give bytes.
  virtual std::string_view Peek() = 0;

  // Drops the first n bytes of what Peek() returned.
  // REQUIRES: n <= Peek().size().
  virtual void Consume(std::size_t n) = 0;

  // True iff a read failed, or the reader gave the stream up (Abandon()).
  // The stream then reads as ended.
  virtual bool Failed() const = 0;

  // Gives the stream up for good: from now on Peek() reads as its end and
  // Failed() is true. For a reader that cannot go on (it ran out of memory
  // holding a line), so that no later read takes up the rest of that line.
  virtual void Abandon() = 0;

  // Where the first byte of Peek() lies in the stream, for a source that can
  // go back there later (a regular file); nothing for one that cannot (a
  // pipe, a terminal).
  virtual std::optional<std::uint64_t> Offset() const { return std::nullopt; }

  // Goes back to an offset that Offset() gave, so that Peek() reads from
  // there again. Returns false if it cannot; the source then reads as ended
  // and Failed() is set.
  virtual bool SeekTo(std::uint64_t /*offset*/) {
    Abandon();
    return false;
  }
};

// The start of the line on standard error that reports a failed read of
// standard input; the reason follows.
inline constexpr std::string_view kInputFailure =
    "nie mozna odczytac standardowego wejscia: ";

// The same for a failed write to standard output.
inline constexpr std::string_view kOutputFailure =
    "nie mozna pisac na standardowe wyjscie: ";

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
  // to the operating system before returning. A write that fails (a reader
  // that has gone, a full disk) ends the process: by the pending
  // interruption if one has come (the interrupt key that ended the reader
  // of a pipeline ends this program too), else with exit status 1 after a
  // line on standard error. A program that called CatchHangUp() has a
  // record to save, so for it such a write ends the dialogue instead: see
  // OutputLost().
  virtual void Write(std::string_view bytes) = 0;

  // True once a write to standard output has failed in a program that
  // called CatchHangUp(). The failure has been reported on standard error
  // unless an interruption was pending; from then on writes to standard
  // output are dropped, pauses return at once and standard input reads as
  // its end, so the run closes at once; it ends with status 1, or by the
  // interruption (ExitForInterruption).
  virtual bool OutputLost() { return false; }

  // Writes one line to standard error; the line end is added here. A write
  // that fails (a closed or broken standard error) is ignored: the run goes
  // on, and the line is lost.
  virtual void WriteError(std::string_view line) = 0;

  // Standard input, read as bytes. A read that fails (other than at the
  // end of the input) is reported here, once, on standard error, naming
  // standard input and the reason; the stream then reads as ended and
  // Failed() is set. See BeginEntry() for reads that an interruption ends.
  virtual ByteSource& Input() = 0;

  // Suspends the calling thread for the given number of milliseconds. A
  // pause may be counted from the end of the one before it when it follows
  // that one closely (within a few milliseconds), so that a run of pauses,
  // such as a typed line, lasts their sum and not their sum plus the time
  // spent between them; all three system implementations do so
  // (cadence.h).
  // Returns at once once Interrupted() is not kNone.
  virtual void SleepMs(std::uint32_t ms) = 0;

  // Called by SlowType with the text it is about to type, before the first
  // byte of its line is written. Writes nothing; lets the platform prepare
  // the console for those bytes (on Windows, the console's code page for a
  // UTF-8 text). Nothing to do where the terminal takes the bytes as they
  // stand.
  virtual void WillType(std::string_view /*text*/) {}

  // Called by the judging of each entry with what it found: the pair, the
  // factor range it was drawn from (factors 0..range-1) and whether the
  // entry was right. Writes nothing and changes nothing in the run; lets a
  // platform keep a record of the run (the web page's results). Nothing to
  // do on a console.
  struct Judgement {
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::uint32_t range = 0;
    bool correct = false;
  };
  virtual void Judged(const Judgement& /*judgement*/) {}

  // True iff standard input is a terminal on which the end of input is
  // typed without a line end (Ctrl-D on POSIX), so that the cursor stays
  // on the prompt's line. False for pipes and files, and for a Windows
  // console, where Ctrl-Z is typed with ENTER and its echo ends the line.
  virtual bool TypedEndLeavesLineOpen() { return false; }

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
  // Nothing to do where files have no such attributes. ReplaceFile does not
  // do this itself: a caller that wants such a file replaced calls this
  // first. The attributes change only when the replacement goes ahead (just
  // before the new file takes the name), and come back if it then fails.
  virtual void ResetAttributes(const std::string& name) = 0;

  // Replaces the file `name` as a whole with `contents`: the new contents
  // are written and flushed under a fresh temporary name, which then takes
  // the place of `name`. Returns true on success. On failure the temporary
  // file is gone, an earlier file of that name is untouched, and *error holds
  // a short reason. Where files carry attributes, a read-only `name` makes
  // it fail (see ResetAttributes).
  virtual bool ReplaceFile(const std::string& name, std::string_view contents,
                           std::string* error) = 0;

  // --- Interruptions and entries ------------------------------------------
  // The interrupt key (SIGINT; Ctrl-C or Ctrl-Break on a Windows console;
  // the page's Stop control) never ends the process by itself: it is
  // reported through Interrupted(), and the run ends as on its quit signal.
  // A hang-up (SIGHUP, SIGTERM; the console window closed, logoff or
  // shutdown) ends the process at once, the way the system ends it, unless
  // the program called CatchHangUp(). A source of either that the program
  // inherited as ignored stays ignored. Every way out of the process
  // restores the terminal's (console's) settings as they were at start.
  //
  // The kernel's part: SlowType stops typing when Interrupted() is set and
  // closes the line; just before writing each prompt or the closing pause it
  // calls BeginEntry() and then, for a prompt, takes an interruption that is
  // already there as the end of input; each main() calls
  // ExitForInterruption() after the main routine has returned.

  // kNone while nothing has cut the run short. Then kInterrupt once the
  // interrupt key has been pressed, and kHangUp once a caught hang-up has
  // come (whatever came before it); it never goes back.
  virtual Interruption Interrupted() { return Interruption::kNone; }

  // Asks that a hang-up be reported through Interrupted() instead of ending
  // the process, for a program that has a report to save. After a hang-up,
  // writes to standard output are dropped (Write returns as if it had
  // written them) and standard input reads as its end at once, so the run
  // closes without waiting and without a word on the console. A write to
  // standard output that fails because the terminal has gone counts as a
  // hang-up (without CatchHangUp() the process then ends as by SIGHUP), so a
  // closed terminal never turns into exit status 1.
  virtual void CatchHangUp() {}

  // Called just before a prompt or the closing pause is written. On a
  // terminal (console) it discards what was typed while no prompt showed
  // and turns the echo on; the echo goes off again once a read of standard
  // input has returned (it is off from the start), so keys pressed while the
  // program types are neither shown nor judged. Pipes and files: nothing.
  // A read of standard input that waits after this call reads as the end
  // of input as soon as an interruption arrives after this call, and so do
  // the reads after it until the next BeginEntry(), without ending the
  // stream (after that call a read waits again); one that arrived before it
  // does not end the wait, so the closing pause waits for ENTER, the end of
  // input or a second interrupt. There is no window in which an
  // interruption that arrives just before a read starts to wait is missed.
  virtual void BeginEntry() {}

  // True iff an interruption has arrived since the last BeginEntry(): the
  // one that ends a wait for standard input.
  virtual bool InterruptedSinceEntry() { return false; }

  // Bounds the wait for the entry announced by the last BeginEntry(): once
  // `ms` milliseconds have passed since this call, a read of standard input
  // that waits (or is waiting then) reads as nothing, as one that an
  // interruption ended: the stream has not ended, and every later read
  // gives nothing at once until the next BeginEntry(), which lifts the
  // bound. Bytes that are there already are read as ever. Returns false
  // where a read cannot be bounded so; the wait then has no bound. Only
  // the page's check asks for one: the console platforms return false.
  virtual bool SetEntryDeadline(std::uint32_t /*ms*/) { return false; }

  // True iff the bound that SetEntryDeadline() set since the last
  // BeginEntry() has passed.
  virtual bool EntryDeadlinePassed() { return false; }

  // If the run was interrupted, ends the process the way that interruption
  // would have ended it, after restoring the terminal: on POSIX by the
  // signal itself with its default action (status 130 for SIGINT, 128 + n
  // for the others); returns if there was no interruption.
  virtual void ExitForInterruption() {}
};

// The platform of the machine the program runs on.
std::unique_ptr<Platform> MakeSystemPlatform();

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_PLATFORM_H_
