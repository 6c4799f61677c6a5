// "Interrupted since the last entry" (Platform::BeginEntry() and
// Platform::InterruptedSinceEntry()): the one rule of which interruptions
// end a wait for standard input, kept by every platform. What hears the
// interruptions only counts them: the signal handler on POSIX, the console's
// control thread on Windows, the page's host (its Stop control) on the web.
// The gate keeps that count as it was at the last entry and compares:
// an interruption since then ends a wait, and every read until the next
// entry reads as ended (without ending the stream); one from before the
// entry ends no wait, so the closing pause after an interruption waits for
// ENTER or a second interruption. The run's start counts as an entry.
//
// The gate only reads the count, and only the program writes the gate, so a
// signal handler that just increments a sig_atomic_t stays
// async-signal-safe.

#ifndef ILOCZYNEK_PLATFORM_ENTRY_GATE_H_
#define ILOCZYNEK_PLATFORM_ENTRY_GATE_H_

#include <cstdint>

namespace ilo {

class EntryGate {
 public:
  // Interruptions so far; it may wrap around.
  using Count = std::uint32_t;

  // An entry begins (BeginEntry()); `arrivals` is the count now.
  void Begin(Count arrivals) { mark_ = arrivals; }

  // True iff an interruption has come since the last Begin() (since the
  // start before any), given the count now.
  bool InterruptedSinceEntry(Count arrivals) const { return arrivals != mark_; }

 private:
  Count mark_ = 0;
};

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_ENTRY_GATE_H_
