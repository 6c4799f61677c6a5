// The rule of which interruptions end a wait for standard input, on a count:
// shared by every platform, so it is tested in every build.

#include "platform/entry_gate.h"

#include <string>

#include "gtest/gtest.h"

namespace ilo {
namespace {

TEST(EntryGateTest, OnlyAnInterruptionSinceTheLastEntryEndsAWait) {
  struct Case {
    const char* name;
    // In order: '^' an interruption comes, 'E' an entry begins.
    const char* events;
    bool since_entry;            // what the gate says after them
    EntryGate::Count start = 0;  // the count at the run's start
  };
  const Case cases[] = {
      {"nothing yet", "", false},
      {"the run's start counts as an entry", "^", true},
      {"an entry with nothing since", "E", false},
      {"one before the entry: the closing pause waits", "^E", false},
      {"one after the entry", "E^", true},
      {"several after the entry", "E^^^", true},
      {"one before and one after", "^E^", true},
      {"the next entry forgets it", "E^E", false},
      {"a counter that started elsewhere", "E", false, 41},
      {"a counter that wraps around", "E^", true, 0xffffffffu},
      {"a wrapped counter at its next entry", "E^E", false, 0xffffffffu},
  };
  for (const Case& c : cases) {
    EntryGate gate;
    EntryGate::Count arrivals = c.start;
    if (c.start != 0) gate.Begin(c.start);
    for (const char* e = c.events; *e != '\0'; ++e) {
      if (*e == '^') {
        ++arrivals;
      } else {
        gate.Begin(arrivals);
      }
    }
    EXPECT_EQ(c.since_entry, gate.InterruptedSinceEntry(arrivals)) << c.name;
    // Asking changes nothing: every read until the next entry hears it.
    EXPECT_EQ(c.since_entry, gate.InterruptedSinceEntry(arrivals)) << c.name;
  }
}

// The count and its gate as one: only what arrives after an entry counts
// for it, and the count itself goes on.
TEST(InterruptionsTest, AnEntryCountsWhatArrivesAfterIt) {
  Interruptions interruptions;
  EXPECT_FALSE(interruptions.SinceEntry());
  interruptions.Arrive();
  EXPECT_TRUE(interruptions.SinceEntry());  // since the start
  interruptions.BeginEntry();
  EXPECT_FALSE(interruptions.SinceEntry());
  interruptions.Arrive();
  interruptions.Arrive();
  EXPECT_TRUE(interruptions.SinceEntry());
  EXPECT_EQ(3u, interruptions.Count());
}

// The same gate over a count kept elsewhere (the page's host counts its
// own): the gate reads the count as it is at each question.
struct OutsideCount {
  static inline EntryGate::Count now = 0;
  EntryGate::Count Count() const { return now; }
};

TEST(InterruptionsTest, AGateOverACountKeptElsewhereReadsItAsItIs) {
  OutsideCount::now = 7;
  GatedCount<OutsideCount> interruptions;
  EXPECT_TRUE(interruptions.SinceEntry());  // 7 since the start
  interruptions.BeginEntry();
  EXPECT_FALSE(interruptions.SinceEntry());
  OutsideCount::now = 8;
  EXPECT_TRUE(interruptions.SinceEntry());
  interruptions.BeginEntry();
  EXPECT_FALSE(interruptions.SinceEntry());
  EXPECT_EQ(8u, interruptions.Count());
}

}  // namespace
}  // namespace ilo
