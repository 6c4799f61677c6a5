// The web page's platform (platform_web.cc) against the contract suites, in
// the WebAssembly module under node: web/test/contract.test.mjs builds the
// module's host, a scripted one that stands for the page (files in memory,
// the bytes written kept, input and interruptions when the suites arrange
// them; it only counts interruptions, as the page's host does), and runs
// this program's main(). The page's storage has no directories and its
// output cannot fail, so the tests that need those pass here.

#include <emscripten.h>

#include <cstddef>
#include <memory>
#include <set>
#include <string>

#include "gtest/gtest.h"
#include "platform/platform.h"
#include "testkit/platform_contract.h"

// clang-format off
// Bytes handed to the host: put(what, name, bytes) with `what` one of
// "file", "input", "inputLater", or "refuse" (every later write of that
// file fails).
EM_JS(void, ilo_test_put, (const char* what, const char* name,
                           const char* bytes, std::size_t size), {
  Module.iloHost.put(UTF8ToString(what), UTF8ToString(name),
                     HEAPU8.slice(bytes, bytes + size));
});

// Bytes the host holds: fetch(what, name) with `what` one of "file",
// "names" (one a line), "output"; their size, or -1 for none. They stay
// with the host until ilo_test_take copies them.
EM_JS(int, ilo_test_fetch, (const char* what, const char* name), {
  const bytes = Module.iloHost.fetch(UTF8ToString(what), UTF8ToString(name));
  Module.iloFetched = bytes;
  return bytes === null ? -1 : bytes.length;
});

EM_JS(void, ilo_test_take, (char* data), {
  HEAPU8.set(Module.iloFetched, data);
  Module.iloFetched = null;
});

// An interruption (1 the interrupt, 2 a hang-up) now, during the next wait
// for input, or during the next pause: when is "now", "wait" or "pause".
EM_JS(void, ilo_test_interrupt, (const char* when, int kind), {
  Module.iloHost.interruptWhen(UTF8ToString(when), kind);
});

// A fresh host for the next test.
EM_JS(void, ilo_test_reset, (), {
  Module.iloHost.reset();
});

EM_JS(void, ilo_test_done, (int status), {
  Module.iloTestDone(status);
});
// clang-format on

namespace ilo {
namespace {

using testing::PlatformFileContract;
using testing::PlatformInterruptionContract;

std::string Fetch(const char* what, const std::string& name = "") {
  const int size = ilo_test_fetch(what, name.c_str());
  if (size < 0) return "";
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ilo_test_take(bytes.data());
  return bytes;
}

int Kind(Interruption kind) { return kind == Interruption::kHangUp ? 2 : 1; }

class WebUnderTest : public testing::PlatformUnderTest {
 public:
  Platform& platform() override {
    if (platform_ == nullptr) platform_ = MakeSystemPlatform();
    return *platform_;
  }
  void PutFile(const std::string& name, const std::string& bytes) override {
    ilo_test_put("file", name.c_str(), bytes.data(), bytes.size());
  }
  void PutDirectory(const std::string& /*name*/) override {
    ADD_FAILURE() << "the page's storage has no directories";
  }
  std::string FileBytes(const std::string& name) override {
    return Fetch("file", name);
  }
  std::set<std::string> Names() override {
    std::set<std::string> names;
    const std::string lines = Fetch("names");
    std::size_t start = 0;
    while (start < lines.size()) {
      const std::size_t end = lines.find('\n', start);
      names.insert(lines.substr(start, end - start));
      start = end == std::string::npos ? lines.size() : end + 1;
    }
    return names;
  }
  void RefuseWriting(const std::string& name) override {
    ilo_test_put("refuse", name.c_str(), "", 0);
  }
  bool HasDirectories() override { return false; }
  bool OutputCanFail() override { return false; }

  std::string Output() override { return Fetch("output"); }
  void SendInput(const std::string& bytes) override {
    ilo_test_put("input", "", bytes.data(), bytes.size());
  }
  void SendInputLater(const std::string& bytes) override {
    ilo_test_put("inputLater", "", bytes.data(), bytes.size());
  }
  void InterruptNow(Interruption kind) override {
    ilo_test_interrupt("now", Kind(kind));
  }
  void InterruptDuringNextWait(Interruption kind) override {
    ilo_test_interrupt("wait", Kind(kind));
  }
  void InterruptDuringNextPause(Interruption kind) override {
    ilo_test_interrupt("pause", Kind(kind));
  }

 private:
  std::unique_ptr<Platform> platform_;
};

// Each test gets a fresh host and a fresh platform.
testing::PlatformKind WebKind() {
  return {"Web", [](const testing::ContractBody& body) {
            ilo_test_reset();
            WebUnderTest page;
            body(page);
          }};
}

INSTANTIATE_TEST_SUITE_P(Web, PlatformFileContract,
                         ::testing::Values(WebKind()), testing::KindName);
INSTANTIATE_TEST_SUITE_P(Web, PlatformInterruptionContract,
                         ::testing::Values(WebKind()), testing::KindName);

}  // namespace
}  // namespace ilo

// Runs the tests and tells the script how they went: main() may return to
// node before a test that waits has ended, so its status alone would not
// say.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  ilo_test_done(status);
  return status;
}
