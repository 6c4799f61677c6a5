// A Platform that passes every call on to another one, for code that
// changes or watches one or two calls (the web page's tally of a run, a
// test's fixed clock or failing file) and keeps the rest: derive from it
// and override only those.

#ifndef ILOCZYNEK_PLATFORM_PLATFORM_WRAPPER_H_
#define ILOCZYNEK_PLATFORM_PLATFORM_WRAPPER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace ilo {

class PlatformWrapper : public Platform {
 public:
  // `target` must outlive the wrapper.
  explicit PlatformWrapper(Platform& target) : target_(target) {}

  Platform& target() const { return target_; }

  void Write(std::string_view bytes) override { target_.Write(bytes); }
  bool OutputLost() override { return target_.OutputLost(); }
  void WriteError(std::string_view line) override { target_.WriteError(line); }
  ByteSource& Input() override { return target_.Input(); }
  void SleepMs(std::uint32_t ms) override { target_.SleepMs(ms); }
  void WillType(std::string_view text) override { target_.WillType(text); }
  bool TypedEndLeavesLineOpen() override {
    return target_.TypedEndLeavesLineOpen();
  }
  void Judged(const Judgement& judgement) override {
    target_.Judged(judgement);
  }
  std::uint32_t ClockCounter() override { return target_.ClockCounter(); }
  bool IsPresentFile(const std::string& name) override {
    return target_.IsPresentFile(name);
  }
  std::unique_ptr<ByteSource> OpenForReading(const std::string& name,
                                             std::string* error) override {
    return target_.OpenForReading(name, error);
  }
  void ResetAttributes(const std::string& name) override {
    target_.ResetAttributes(name);
  }
  bool ReplaceFile(const std::string& name, std::string_view contents,
                   std::string* error) override {
    return target_.ReplaceFile(name, contents, error);
  }
  Interruption Interrupted() override { return target_.Interrupted(); }
  void CatchHangUp() override { target_.CatchHangUp(); }
  void BeginEntry() override { target_.BeginEntry(); }
  bool InterruptedSinceEntry() override {
    return target_.InterruptedSinceEntry();
  }
  bool SetEntryDeadline(std::uint32_t ms) override {
    return target_.SetEntryDeadline(ms);
  }
  bool EntryDeadlinePassed() override { return target_.EntryDeadlinePassed(); }
  void ExitForInterruption() override { target_.ExitForInterruption(); }

 private:
  Platform& target_;
};

}  // namespace ilo

#endif  // ILOCZYNEK_PLATFORM_PLATFORM_WRAPPER_H_
