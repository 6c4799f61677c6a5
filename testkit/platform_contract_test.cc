// The contract suites; platform_contract.h says how an implementation
// takes part.

#include "testkit/platform_contract.h"

#include <cstdint>
#include <string>

#include "testkit/fake_platform.h"

namespace ilo::testing {
namespace {

// Bytes of every value, line ends of every kind and Ctrl-Z among them, long
// enough to take many reads.
std::string ManyBytes(std::size_t size, int step) {
  std::string bytes =
      "a\r\nb\nc\rd\x1a"
      "e\r\n\x1a\r\n";
  for (std::size_t i = 0; bytes.size() < size; ++i) {
    bytes += static_cast<char>(i * step % 256);
  }
  return bytes;
}

TEST_P(PlatformFileContract, PresenceIgnoresDirectories) {
  Run([](PlatformUnderTest& t) {
    if (!t.HasDirectories()) GTEST_SKIP() << "no directories here";
    t.PutFile("file.txt", "x");
    t.PutFile("empty.txt", "");
    t.PutDirectory("dir.txt");
    Platform& platform = t.platform();
    EXPECT_TRUE(platform.IsPresentFile("file.txt"));
    EXPECT_TRUE(platform.IsPresentFile("empty.txt"));
    EXPECT_FALSE(platform.IsPresentFile("dir.txt"));
    EXPECT_FALSE(platform.IsPresentFile("missing.txt"));
  });
}

TEST_P(PlatformFileContract, ReadsFilesByteForByte) {
  Run([](PlatformUnderTest& t) {
    const std::string bytes = ManyBytes(700000, 31);
    t.PutFile("kpoz.txt", bytes);
    std::string error;
    auto source = t.platform().OpenForReading("kpoz.txt", &error);
    ASSERT_NE(nullptr, source) << error;
    EXPECT_TRUE(bytes == ReadAll(*source));  // not printed: 700 kB
    EXPECT_FALSE(source->Failed());
    EXPECT_TRUE(source->Peek().empty()) << "stays at its end";
  });
}

// A file can go back to where a long line started, so that the line can be
// measured first and then read into storage of its own size; standard input
// cannot.
TEST_P(PlatformFileContract, FilesGoBackToAnOffsetStandardInputDoesNot) {
  Run([](PlatformUnderTest& t) {
    const std::string bytes = ManyBytes(300000, 7);
    t.PutFile("kpoz.txt", bytes);
    std::string error;
    auto source = t.platform().OpenForReading("kpoz.txt", &error);
    ASSERT_NE(nullptr, source) << error;
    EXPECT_EQ(0u, source->Offset().value_or(1));
    ASSERT_GE(source->Peek().size(), 1u);
    const std::size_t first = source->Peek().size() < 1000
                                  ? source->Peek().size()
                                  : std::size_t{1000};
    source->Consume(first);
    EXPECT_EQ(first, source->Offset().value_or(0));
    EXPECT_TRUE(bytes.substr(first) == ReadAll(*source));
    EXPECT_EQ(bytes.size(), source->Offset().value_or(0));
    ASSERT_TRUE(source->SeekTo(first));
    EXPECT_EQ(first, source->Offset().value_or(0));
    EXPECT_TRUE(bytes.substr(first) == ReadAll(*source));
    ASSERT_TRUE(source->SeekTo(bytes.size() - 3));
    EXPECT_EQ(bytes.substr(bytes.size() - 3), ReadAll(*source));
    EXPECT_FALSE(source->Failed());

    // Standard input cannot go back; asked to, it ends as a failed read.
    ByteSource& input = t.platform().Input();
    EXPECT_FALSE(input.Offset().has_value());
    EXPECT_FALSE(input.SeekTo(0));
    EXPECT_TRUE(input.Failed());
    EXPECT_TRUE(input.Peek().empty());
  });
}

TEST_P(PlatformFileContract, OpeningFailsWithAReason) {
  Run([](PlatformUnderTest& t) {
    std::set<std::string> names = {"missing.txt"};
    if (t.HasDirectories()) {
      t.PutDirectory("dir.txt");
      names.insert("dir.txt");
    }
    for (const std::string& name : names) {
      std::string error;
      EXPECT_EQ(nullptr, t.platform().OpenForReading(name, &error)) << name;
      EXPECT_FALSE(error.empty()) << name;
    }
  });
}

TEST_P(PlatformFileContract, ReplaceWritesTheWholeFileAndNothingElse) {
  Run([](PlatformUnderTest& t) {
    const std::string report = "line\r\n\r\nlast\r\n\x1a\n";
    std::string error;
    EXPECT_TRUE(t.platform().ReplaceFile("raport.txt", report, &error))
        << error;
    EXPECT_EQ(report, t.FileBytes("raport.txt"));
    // A shorter report over a longer one leaves nothing of the old.
    t.PutFile("old.txt", "an older and much longer report\r\n");
    EXPECT_TRUE(t.platform().ReplaceFile("old.txt", "new\r\n", &error))
        << error;
    EXPECT_EQ("new\r\n", t.FileBytes("old.txt"));
    EXPECT_EQ((std::set<std::string>{"old.txt", "raport.txt"}), t.Names());
  });
}

TEST_P(PlatformFileContract, ReplaceFailureLeavesNothingBehind) {
  Run([](PlatformUnderTest& t) {
    t.RefuseWriting("raport.txt");
    t.PutFile("kpoz.txt", "kept");
    const std::set<std::string> before = t.Names();
    std::string error;
    EXPECT_FALSE(t.platform().ReplaceFile("raport.txt", "new", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(before, t.Names());
    EXPECT_EQ("kept", t.FileBytes("kpoz.txt"));
    EXPECT_FALSE(t.platform().IsPresentFile("raport.txt"));
  });
}

TEST_P(PlatformFileContract, ResettingAttributesKeepsTheContents) {
  Run([](PlatformUnderTest& t) {
    t.PutFile("raport.txt", "old");
    t.platform().ResetAttributes("raport.txt");
    t.platform().ResetAttributes("missing.txt");  // no error either
    EXPECT_EQ("old", t.FileBytes("raport.txt"));
    EXPECT_EQ(std::set<std::string>{"raport.txt"}, t.Names());
  });
}

TEST_P(PlatformFileContract, ClockMoves) {
  Run([](PlatformUnderTest& t) {
    const std::uint32_t first = t.platform().ClockCounter();
    std::uint32_t later = first;
    for (int i = 0; i < 1000000 && later == first; ++i) {
      later = t.platform().ClockCounter();
    }
    EXPECT_NE(first, later);
  });
}

// --- Interruptions -----------------------------------------------------------
//
// A real implementation that broke one of these rules would wait for ever
// where the rule says a call returns; the implementations' runners end
// such a test with a failure.

TEST_P(PlatformInterruptionContract, AnInterruptIsKeptForTheRestOfTheRun) {
  Run([](PlatformUnderTest& t) {
    Platform& platform = t.platform();
    EXPECT_EQ(Interruption::kNone, platform.Interrupted());
    t.InterruptNow(Interruption::kInterrupt);
    EXPECT_EQ(Interruption::kInterrupt, platform.Interrupted());
    platform.SleepMs(1);
    platform.Write("x");
    platform.BeginEntry();
    t.SendInput("1\n");
    EXPECT_EQ("1\n", std::string(platform.Input().Peek()));
    EXPECT_EQ(Interruption::kInterrupt, platform.Interrupted());
  });
}

TEST_P(PlatformInterruptionContract, AHangUpWinsOverAnInterruptBeforeOrAfter) {
  Run([](PlatformUnderTest& t) {
    Platform& platform = t.platform();
    platform.CatchHangUp();
    t.InterruptNow(Interruption::kInterrupt);
    t.InterruptNow(Interruption::kHangUp);
    EXPECT_EQ(Interruption::kHangUp, platform.Interrupted());
    t.InterruptNow(Interruption::kInterrupt);
    EXPECT_EQ(Interruption::kHangUp, platform.Interrupted());
  });
}

// After a caught hang-up the run closes without a word and without waiting.
TEST_P(PlatformInterruptionContract, AfterAHangUpWritesAreDroppedInputEnds) {
  Run([](PlatformUnderTest& t) {
    Platform& platform = t.platform();
    platform.CatchHangUp();
    platform.Write("before");
    t.InterruptNow(Interruption::kHangUp);
    platform.Write("after");
    EXPECT_EQ("before", t.Output());
    platform.BeginEntry();
    EXPECT_TRUE(platform.Input().Peek().empty());  // nothing was sent
    EXPECT_FALSE(platform.Input().Failed());
  });
}

// A program that keeps a record (CatchHangUp) outlives a failed write to
// standard output: the write is reported, and from then on nothing is
// written, pauses return at once and input reads as its end, so the run
// closes at once.
TEST_P(PlatformInterruptionContract, AfterTheOutputIsLostTheRunClosesAtOnce) {
  Run([](PlatformUnderTest& t) {
    if (!t.OutputCanFail()) GTEST_SKIP() << "standard output cannot fail here";
    Platform& platform = t.platform();
    platform.CatchHangUp();
    platform.Write("before");
    EXPECT_FALSE(platform.OutputLost());
    t.LoseOutput();
    platform.Write("after");
    EXPECT_TRUE(platform.OutputLost());
    platform.Write("later");
    platform.SleepMs(600000);  // returns at once
    platform.BeginEntry();
    t.SendInput("1\n");
    EXPECT_TRUE(platform.Input().Peek().empty());
    EXPECT_FALSE(platform.Input().Failed());
    EXPECT_EQ(Interruption::kNone, platform.Interrupted());
    EXPECT_EQ("before", t.Output());
  });
}

TEST_P(PlatformInterruptionContract, PausesEndOnceInterrupted) {
  Run([](PlatformUnderTest& t) {
    Platform& platform = t.platform();
    t.InterruptDuringNextPause(Interruption::kInterrupt);
    platform.SleepMs(600000);  // ends at the interruption
    EXPECT_EQ(Interruption::kInterrupt, platform.Interrupted());
    platform.SleepMs(600000);  // returns at once
    platform.SleepMs(600000);
  });
}

// A prompt's read ends as the end of input when an interruption arrives
// while it waits, without ending the stream; reads go on reading as ended
// until the next entry begins.
TEST_P(PlatformInterruptionContract, AnInterruptionEndsTheWaitOfAnEntry) {
  Run([](PlatformUnderTest& t) {
    Platform& platform = t.platform();
    ByteSource& input = platform.Input();
    platform.BeginEntry();
    EXPECT_FALSE(platform.InterruptedSinceEntry());
    t.InterruptDuringNextWait(Interruption::kInterrupt);
    EXPECT_TRUE(input.Peek().empty());
    EXPECT_EQ(Interruption::kInterrupt, platform.Interrupted());
    EXPECT_TRUE(platform.InterruptedSinceEntry());
    EXPECT_FALSE(input.Failed());
    t.SendInput("late\n");
    EXPECT_TRUE(input.Peek().empty()) << "before the next entry";
    EXPECT_TRUE(platform.InterruptedSinceEntry());
    platform.BeginEntry();
    EXPECT_FALSE(platform.InterruptedSinceEntry());
    EXPECT_EQ("late\n", std::string(input.Peek()));
    EXPECT_FALSE(input.Failed());
  });
}

// The closing pause after an interruption: an interruption from before
// BeginEntry() ends no wait, so the pause waits for ENTER; a second one
// ends that wait.
TEST_P(PlatformInterruptionContract, TheClosingPauseWaitsAfterAnInterruption) {
  Run([](PlatformUnderTest& t) {
    Platform& platform = t.platform();
    ByteSource& input = platform.Input();
    t.InterruptNow(Interruption::kInterrupt);
    platform.BeginEntry();
    EXPECT_FALSE(platform.InterruptedSinceEntry()) << "before the entry";
    t.SendInputLater("\r\n");
    EXPECT_EQ("\r\n", std::string(input.Peek()));
    input.Consume(2);

    platform.BeginEntry();
    t.InterruptDuringNextWait(Interruption::kInterrupt);
    EXPECT_TRUE(input.Peek().empty());
    EXPECT_TRUE(platform.InterruptedSinceEntry());
    EXPECT_FALSE(input.Failed());
  });
}

}  // namespace
}  // namespace ilo::testing
