// The contract of Platform and ByteSource (platform/platform.h) as tests,
// written once and run against every implementation: the fake, the POSIX
// and the Windows platform, and the web page's (in its WebAssembly module
// under node). Each implementation's test file says how to make it and
// arrange its surroundings (a PlatformUnderTest) and instantiates the suites
// with it:
//
//   INSTANTIATE_TEST_SUITE_P(Posix, PlatformFileContract,
//                            ::testing::Values(PosixKind()), KindName);

#ifndef ILOCZYNEK_TESTKIT_PLATFORM_CONTRACT_H_
#define ILOCZYNEK_TESTKIT_PLATFORM_CONTRACT_H_

#include <functional>
#include <ostream>
#include <set>
#include <string>

#include "gtest/gtest.h"
#include "platform/platform.h"

namespace ilo::testing {

// One implementation as the contract sees it: the platform, and the means
// to act on it from outside as its users and the system would.
class PlatformUnderTest {
 public:
  virtual ~PlatformUnderTest() = default;
  virtual Platform& platform() = 0;

  // Files of the current directory, made and read around the platform.
  virtual void PutFile(const std::string& name, const std::string& bytes) = 0;
  virtual void PutDirectory(const std::string& name) = 0;
  virtual std::string FileBytes(const std::string& name) = 0;
  virtual std::set<std::string> Names() = 0;

  // What the page lacks, and so what the tests that need it skip there:
  // directories beside the files (its storage holds files alone), and a
  // standard output that can fail (its output is the page itself, which
  // has no reader that can go away).
  virtual bool HasDirectories() { return true; }
  virtual bool OutputCanFail() { return true; }

  // Makes every later attempt to create or replace `name` fail. Where there
  // are directories, a directory of that name is in the way; the page's
  // host refuses the write, as a full storage does.
  virtual void RefuseWriting(const std::string& name) { PutDirectory(name); }

  // The suites below need these only for the interruption rules.

  // Every byte written to standard output so far.
  virtual std::string Output() { return ""; }
  // Bytes arriving on standard input now, or only once a read has begun
  // to wait for them.
  virtual void SendInput(const std::string& /*bytes*/) {}
  virtual void SendInputLater(const std::string& /*bytes*/) {}
  // An interruption arriving now, while the next read of standard input
  // waits, or during the next pause.
  virtual void InterruptNow(Interruption /*kind*/) {}
  virtual void InterruptDuringNextWait(Interruption /*kind*/) {}
  virtual void InterruptDuringNextPause(Interruption /*kind*/) {}
  // The reader of standard output goes away, as a pipeline's reader that
  // has ended: every write from now on fails.
  virtual void LoseOutput() {}
};

using ContractBody = std::function<void(PlatformUnderTest&)>;

// How to run a contract test on one implementation: `run` makes a fresh
// one in a fresh current directory and hands it to the body (in a process
// of its own where signals are involved).
struct PlatformKind {
  std::string name;
  std::function<void(const ContractBody&)> run;
};

// For the tests' names and messages: the implementation's name.
inline void PrintTo(const PlatformKind& kind, std::ostream* out) {
  *out << kind.name;
}
inline std::string KindName(
    const ::testing::TestParamInfo<PlatformKind>& info) {
  return info.param.name;
}

// Files, reads and the clock.
class PlatformFileContract : public ::testing::TestWithParam<PlatformKind> {
 protected:
  void Run(const ContractBody& body) { GetParam().run(body); }
};

// Interruptions, entries, pauses and writes after a hang-up.
class PlatformInterruptionContract
    : public ::testing::TestWithParam<PlatformKind> {
 protected:
  void Run(const ContractBody& body) { GetParam().run(body); }
};

}  // namespace ilo::testing

#endif  // ILOCZYNEK_TESTKIT_PLATFORM_CONTRACT_H_
