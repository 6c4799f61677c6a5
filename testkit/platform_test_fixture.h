// The fixture of the tests of each platform implementation: the system
// platform, made in a fresh scratch directory that is the current one.

#ifndef ILOCZYNEK_TESTKIT_PLATFORM_TEST_FIXTURE_H_
#define ILOCZYNEK_TESTKIT_PLATFORM_TEST_FIXTURE_H_

#include <memory>

#include "gtest/gtest.h"
#include "platform/platform.h"
#include "testkit/scratch_dir.h"

namespace ilo::testing {

class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override { platform_ = MakeSystemPlatform(); }

  ScratchDir scratch_{ScratchDir::kEnter};
  std::unique_ptr<Platform> platform_;
};

}  // namespace ilo::testing

#endif  // ILOCZYNEK_TESTKIT_PLATFORM_TEST_FIXTURE_H_
