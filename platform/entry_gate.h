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
// signal handler that just increments the count (Interruptions) stays
// async-signal-safe.

#ifndef ILOCZYNEK_PLATFORM_ENTRY_GATE_H_
#define ILOCZYNEK_PLATFORM_ENTRY_GATE_H_

#include <atomic>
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

// A count of interruptions with the gate over it, as every platform holds
// them. Counter gives the count so far (Count()); the program calls
// BeginEntry() and asks SinceEntry().
template <class Counter>
class GatedCount {
 public:
  // Interruptions so far.
  EntryGate::Count Count() const { return counter_.Count(); }

  void BeginEntry() { gate_.Begin(Count()); }

  // True iff an interruption has come since the last BeginEntry() (since
  // the start before any).
  bool SinceEntry() const { return gate_.InterruptedSinceEntry(Count()); }

 protected:
  Counter& counter() { return counter_; }

 private:
  Counter counter_;
  EntryGate gate_;
};

// A count kept in the program: what hears an interruption (the signal
// handler, the console's control thread) calls Arrive(), a lock-free
// atomic increment and so safe in a signal handler.
class ArrivalCount {
 public:
  void Arrive() { count_.fetch_add(1); }
  EntryGate::Count Count() const { return count_.load(); }

 private:
  static_assert(std::atomic<EntryGate::Count>::is_always_lock_free,
                "a signal handler increments the count");
  std::atomic<EntryGate::Count> count_{0};
};

// The console platforms' interruptions: counted here, gated for entries.
// (The page counts its own in its host, where the Stop control is heard,
// and gates that count the same way.)
class Interruptions : public GatedCount<ArrivalCount> {
 public:
  void Arrive() { counter().Arrive(); }
};

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_ENTRY_GATE_H_
