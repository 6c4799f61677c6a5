// Verdict texts read from the message files, one text per line.
//
// A file that is present but cannot be opened or read is treated as absent
// for that call, and the caller learns why through FileTrouble. Only the
// line being returned is ever held in memory, at most kMaxMessageLineBytes
// of it; the lines before it are skipped in bulk, a buffer at a time.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "kernel/iloczynek.h"
#include "kernel/line_reader.h"

namespace ilo {
namespace {

std::unique_ptr<ByteSource> Open(Platform& platform, const std::string& name,
                                 FileTrouble* trouble) {
  std::string reason;
  std::unique_ptr<ByteSource> file = platform.OpenForReading(name, &reason);
  if (file == nullptr && trouble != nullptr) *trouble = {true, reason};
  return file;
}

void NoteReadError(FileTrouble* trouble) {
  if (trouble != nullptr) *trouble = {true, "blad odczytu"};
}

// A message file read for a run that may be interrupted: once it is, the
// file reads as ended at the next buffer, so that a huge or endless file
// (a sparse file, a file of /proc) does not hold the run.
class HeededSource : public ByteSource {
 public:
  HeededSource(Platform& platform, ByteSource& file)
      : platform_(platform), file_(file) {}

  std::string_view Peek() override {
    if (platform_.Interrupted() != Interruption::kNone) return {};
    return file_.Peek();
  }
  void Consume(std::size_t n) override { file_.Consume(n); }
  bool Failed() const override { return file_.Failed(); }
  void Abandon() override { file_.Abandon(); }
  std::optional<std::uint64_t> Offset() const override {
    return file_.Offset();
  }
  bool SeekTo(std::uint64_t offset) override { return file_.SeekTo(offset); }

 private:
  Platform& platform_;
  ByteSource& file_;
};

// The byte-order marks a message file may start with, and the form each
// tells.
struct Mark {
  std::string_view bytes;
  TextForm form;
};
constexpr std::array<Mark, 3> kMarks = {{
    {"\xEF\xBB\xBF", TextForm::kUtf8WithMark},
    {"\xFF\xFE", TextForm::kUtf16Le},
    {"\xFE\xFF", TextForm::kUtf16Be},
}};

// A message file read as text. A UTF-8 byte-order mark at its start is
// dropped (Notepad's "UTF-8 with BOM"); a file that starts with the UTF-16
// mark of either byte order (Notepad's "Unicode" and "Unicode big endian")
// is turned into UTF-8 as it is read, so that the line rules, the Ctrl-Z
// marker and the typed verdicts see UTF-8 (a surrogate without its pair,
// and a last odd byte, become U+FFFD). Any other file is read as its bytes
// stand.
class TextSource : public ByteSource {
 public:
  explicit TextSource(ByteSource& raw) : raw_(raw) { ReadMark(); }

  std::string_view Peek() override {
    if (held_at_ < held_.size()) {
      const std::string_view held = held_;
      return held.substr(held_at_);
    }
    if (form_ == TextForm::kBytes) return raw_.Peek();
    if (out_at_ == out_.size()) Decode();
    const std::string_view out = out_;
    return out.substr(out_at_);
  }
  void Consume(std::size_t n) override {
    if (held_at_ < held_.size()) {
      held_at_ += n;
    } else if (form_ == TextForm::kBytes) {
      raw_.Consume(n);
    } else {
      out_at_ += n;
    }
  }
  bool Failed() const override { return raw_.Failed(); }
  void Abandon() override {
    raw_.Abandon();
    held_at_ = held_.size();
    out_at_ = out_.size();
    pending_ = -1;
    high_ = 0;
  }

 private:
  // The UTF-16 code units decoded a buffer at a time: as much UTF-8 as
  // that buffer gives (a few KiB at most).
  static constexpr std::size_t kUnitsPerDecode = 8192;

  // Reads the mark at the start, one byte at a time so that a short first
  // read cannot split it; bytes that turn out to be no mark are served
  // first.
  void ReadMark() {
    for (;;) {
      bool prefix = false;
      for (const Mark& mark : kMarks) {
        if (held_ == mark.bytes) {
          // After the UTF-8 mark the bytes are read as they stand.
          form_ = mark.form == TextForm::kUtf8WithMark ? TextForm::kBytes
                                                       : mark.form;
          held_.clear();
          return;
        }
        prefix = prefix || mark.bytes.substr(0, held_.size()) == held_;
      }
      if (!prefix) return;
      const std::string_view bytes = raw_.Peek();
      if (bytes.empty()) return;
      held_ += bytes.front();
      raw_.Consume(1);
    }
  }

  void Decode() {
    out_.clear();
    out_at_ = 0;
    while (out_.empty()) {
      const std::string_view bytes = raw_.Peek();
      if (bytes.empty()) {
        // What the file's end left unpaired.
        if (pending_ >= 0) Append(0xFFFD);
        if (high_ != 0) Append(0xFFFD);
        pending_ = -1;
        high_ = 0;
        return;
      }
      const std::size_t take = std::min(bytes.size(), 2 * kUnitsPerDecode);
      for (std::size_t i = 0; i < take; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (pending_ < 0) {
          pending_ = byte;
          continue;
        }
        const auto first = static_cast<std::uint32_t>(pending_);
        pending_ = -1;
        Unit(form_ == TextForm::kUtf16Le ? first | (std::uint32_t{byte} << 8)
                                         : (first << 8) | byte);
      }
      raw_.Consume(take);
    }
  }

  void Unit(std::uint32_t unit) {
    if (high_ != 0) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        Append(0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
        high_ = 0;
        return;
      }
      Append(0xFFFD);
      high_ = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      Append(0xFFFD);
    } else {
      Append(unit);
    }
  }

  void Append(std::uint32_t code) {
    if (code < 0x80) {
      out_ += static_cast<char>(code);
    } else if (code < 0x800) {
      out_ += static_cast<char>(0xC0 | (code >> 6));
      out_ += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out_ += static_cast<char>(0xE0 | (code >> 12));
      out_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out_ += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out_ += static_cast<char>(0xF0 | (code >> 18));
      out_ += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out_ += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  ByteSource& raw_;
  TextForm form_ = TextForm::kBytes;
  std::string held_;  // bytes read while looking for a mark
  std::size_t held_at_ = 0;
  std::string out_;  // UTF-8 decoded from UTF-16
  std::size_t out_at_ = 0;
  int pending_ = -1;        // the first byte of a code unit
  std::uint32_t high_ = 0;  // a high surrogate waiting for its pair
};

}  // namespace

TextForm MessageFileForm(std::string_view start) {
  for (const Mark& mark : kMarks) {
    if (start.substr(0, mark.bytes.size()) == mark.bytes) return mark.form;
  }
  return TextForm::kBytes;
}

std::int32_t CountLines(Platform& platform, const std::string& name,
                        FileTrouble* trouble) {
  if (!platform.IsPresentFile(name)) return 0;
  std::unique_ptr<ByteSource> file = Open(platform, name, trouble);
  if (file == nullptr) return 0;
  HeededSource heeded(platform, *file);
  TextSource text(heeded);
  // A count beyond the type's range stops there.
  const auto count = static_cast<std::int32_t>(SkipLines(
      text, std::numeric_limits<std::int32_t>::max(), CtrlZ::kEndsFile));
  if (file->Failed()) {
    NoteReadError(trouble);
    return 0;
  }
  return count;
}

std::string PickLine(Platform& platform, const std::string& name,
                     std::string_view default_text, std::int32_t line_count,
                     FileTrouble* trouble) {
  std::string result(default_text);
  if (!platform.IsPresentFile(name)) return result;
  // Opened before the draw, so that an unreadable file draws nothing.
  std::unique_ptr<ByteSource> file = Open(platform, name, trouble);
  if (file == nullptr) return result;
  Reseed(platform);
  const std::uint32_t k =
      RandomBelow(line_count > 0 ? static_cast<std::uint32_t>(line_count) : 0);
  HeededSource heeded(platform, *file);
  try {
    TextSource text(heeded);
    std::string line;
    if (SkipLines(text, k, CtrlZ::kEndsFile) == k &&
        ReadLine(text, &line, CtrlZ::kEndsFile, kMaxMessageLineBytes) !=
            LineStatus::kEnd &&
        !line.empty()) {
      result = std::move(line);
    }
  } catch (const std::bad_alloc&) {
    // No room even for the line's first bytes: the file counts as
    // unreadable.
    if (trouble != nullptr) *trouble = {true, std::strerror(ENOMEM)};
    return std::string(default_text);
  }
  if (file->Failed()) {
    NoteReadError(trouble);
    return std::string(default_text);
  }
  // A line cut short by an interruption is not the file's line.
  if (platform.Interrupted() != Interruption::kNone) {
    return std::string(default_text);
  }
  return result;
}

}  // namespace ilo
