// The system platform of the machine the tests run on, as the contract
// suites see it: files made and read through the standard library in the
// current directory, the platform made at its first use (after whatever a
// derived class arranged for the standard streams).

#ifndef ILOCZYNEK_TESTKIT_SYSTEM_PLATFORM_UNDER_TEST_H_
#define ILOCZYNEK_TESTKIT_SYSTEM_PLATFORM_UNDER_TEST_H_

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "gtest/gtest.h"
#include "platform/platform.h"
#include "testkit/platform_contract.h"
#include "testkit/scratch_dir.h"

namespace ilo::testing {

class SystemPlatformUnderTest : public PlatformUnderTest {
 public:
  Platform& platform() override {
    if (platform_ == nullptr) platform_ = MakeSystemPlatform();
    return *platform_;
  }
  void PutFile(const std::string& name, const std::string& bytes) override {
    ASSERT_TRUE(WriteBytes(name, bytes)) << name;
  }
  void PutDirectory(const std::string& name) override {
    ASSERT_TRUE(std::filesystem::create_directory(name)) << name;
  }
  std::string FileBytes(const std::string& name) override {
    return ReadBytes(name);
  }
  std::set<std::string> Names() override { return ilo::testing::Names("."); }

 protected:
  void EndPlatform() { platform_.reset(); }

 private:
  std::unique_ptr<Platform> platform_;
};

// Runs a contract test in this process, in a fresh scratch directory.
inline void InScratchDirectory(const ContractBody& body) {
  ScratchDir scratch(ScratchDir::kEnter);
  SystemPlatformUnderTest system;
  body(system);
}

}  // namespace ilo::testing

#endif  // ILOCZYNEK_TESTKIT_SYSTEM_PLATFORM_UNDER_TEST_H_
