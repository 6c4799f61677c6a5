#include "kernel/line_reader.h"

#include <cstring>
#include <string_view>

namespace ilo {
namespace {

constexpr char kCtrlZ = '\x1a';

// Appends `bytes` to *text without their CR bytes.
void AppendWithoutCr(std::string_view bytes, std::string* text) {
  while (!bytes.empty()) {
    const void* cr = std::memchr(bytes.data(), '\r', bytes.size());
    std::size_t run = cr == nullptr
                          ? bytes.size()
                          : static_cast<std::size_t>(
                                static_cast<const char*>(cr) - bytes.data());
    text->append(bytes.data(), run);
    bytes.remove_prefix(cr == nullptr ? run : run + 1);
  }
}

}  // namespace

LineStatus ReadLine(ByteSource& in, std::string* text, CtrlZ ctrl_z) {
  if (text != nullptr) text->clear();
  bool started = false;
  for (;;) {
    std::string_view buffer = in.Peek();
    if (buffer.empty()) return started ? LineStatus::kLine : LineStatus::kEnd;
    const void* lf = std::memchr(buffer.data(), '\n', buffer.size());
    std::size_t stop = lf == nullptr
                           ? buffer.size()
                           : static_cast<std::size_t>(
                                 static_cast<const char*>(lf) - buffer.data());
    if (ctrl_z == CtrlZ::kEndsFile) {
      const void* marker = std::memchr(buffer.data(), kCtrlZ, stop);
      if (marker != nullptr) {
        const auto at = static_cast<std::size_t>(
            static_cast<const char*>(marker) - buffer.data());
        if (text != nullptr) AppendWithoutCr(buffer.substr(0, at), text);
        // Nothing after the marker is read.
        return started || at > 0 ? LineStatus::kLastLine : LineStatus::kEnd;
      }
    }
    started = true;
    if (text != nullptr) AppendWithoutCr(buffer.substr(0, stop), text);
    if (lf != nullptr) {
      in.Consume(stop + 1);
      return LineStatus::kLine;
    }
    in.Consume(stop);
  }
}

}  // namespace ilo
