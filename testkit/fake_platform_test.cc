// The fake platform keeps the contract that the real ones keep, so that
// tests of the programs over it say something about the real programs.

#include "testkit/fake_platform.h"

#include <set>
#include <string>

#include "gtest/gtest.h"
#include "testkit/platform_contract.h"

namespace ilo::testing {
namespace {

class FakeUnderTest : public PlatformUnderTest {
 public:
  // A clock that moves, as a real one does between two reads.
  FakeUnderTest() { fake_.SetClock(0, 1); }

  Platform& platform() override { return fake_; }
  void PutFile(const std::string& name, const std::string& bytes) override {
    fake_.files[name] = bytes;
  }
  void PutDirectory(const std::string& name) override {
    fake_.directories.insert(name);
  }
  std::string FileBytes(const std::string& name) override {
    auto it = fake_.files.find(name);
    return it == fake_.files.end() ? "" : it->second;
  }
  std::set<std::string> Names() override {
    std::set<std::string> names = fake_.directories;
    for (const auto& file : fake_.files) names.insert(file.first);
    return names;
  }

  std::string Output() override { return fake_.Output(); }
  // The fake's reads wait wherever the input given so far runs out.
  void SendInput(const std::string& bytes) override {
    fake_.AppendInput(bytes);
  }
  void SendInputLater(const std::string& bytes) override {
    fake_.AppendInput(bytes);
  }
  void InterruptNow(Interruption kind) override { fake_.InterruptNow(kind); }
  void LoseOutput() override { fake_.output_broken = true; }
  void InterruptDuringNextWait(Interruption kind) override {
    fake_.InterruptAtInput(fake_.input_consumed(), kind);
  }
  void InterruptDuringNextPause(Interruption kind) override {
    std::size_t pauses = 0;
    for (const auto& event : fake_.events()) {
      if (event.kind == FakePlatform::Event::kSleep) ++pauses;
    }
    fake_.InterruptAtPause(pauses + 1, kind);
  }

 private:
  FakePlatform fake_;
};

PlatformKind FakeKind() {
  return {"Fake", [](const ContractBody& body) {
            FakeUnderTest fake;
            body(fake);
          }};
}

INSTANTIATE_TEST_SUITE_P(Fake, PlatformFileContract,
                         ::testing::Values(FakeKind()), KindName);
INSTANTIATE_TEST_SUITE_P(Fake, PlatformInterruptionContract,
                         ::testing::Values(FakeKind()), KindName);

}  // namespace
}  // namespace ilo::testing
