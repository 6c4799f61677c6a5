#include "testkit/fake_platform.h"

#include <algorithm>
#include <new>
#include <utility>

namespace ilo {

std::string ReadAll(ByteSource& source) {
  std::string bytes;
  // An empty chunk ends the loop, and an interrupted wait gives one too, so the result may stop
  // short of the source's last byte.
  for (std::string_view chunk; !(chunk = source.Peek()).empty();) {
    bytes.append(chunk);
    source.Consume(chunk.size());
  }
  return bytes;
}

// The chunk size is raised to at least 1, since chunks of 0 bytes would read as the end at once.
StringSource::StringSource(std::string bytes, std::size_t chunk,
                           bool fail_at_end, bool seekable, bool fail_seeks)
    : bytes_(std::move(bytes)),
      chunk_(std::max<std::size_t>(chunk, 1)),
      fail_at_end_(fail_at_end),
      seekable_(seekable),
      fail_seeks_(fail_seeks) {}

std::string_view StringSource::Peek() {
  // Peeking again with bytes left over returns the rest of the same chunk and makes no new call to
  // on_wait. Once failed_ is set, no wait happens either.
  if (position_ == chunk_end_ && !failed_) {
    if (on_wait && on_wait(position_)) {
      // chunk_end_ stays where it was, so the next Peek asks on_wait again.
      const std::string_view bytes = bytes_;
      return bytes.substr(position_, 0);
    }
    chunk_end_ = std::min(bytes_.size(), position_ + chunk_);
    // The search is strictly past position_, because a stop there has just had its call and would
    // leave the chunk empty. With chunks of 7 and stops at 0 and 3, the first chunk is bytes 0 to
    // 2, and the next runs from 3 to 9 if there are that many.
    auto stop = stops.upper_bound(position_);
    if (stop != stops.end()) chunk_end_ = std::min(chunk_end_, *stop);
    if (position_ == bytes_.size() && fail_at_end_) {
      failed_ = true;
      if (on_failure) on_failure();
    }
  }
  const std::string_view bytes = bytes_;
  return bytes.substr(position_, chunk_end_ - position_);
}

void StringSource::Consume(std::size_t n) { position_ += n; }

void StringSource::Abandon() {
  failed_ = true;
  position_ = chunk_end_ = bytes_.size();
}

std::optional<std::uint64_t> StringSource::Offset() const {
  if (!seekable_) return std::nullopt;
  return position_;
}

bool StringSource::SeekTo(std::uint64_t offset) {
  if (!seekable_ || fail_seeks_ || offset > bytes_.size()) {
    failed_ = true;
    position_ = chunk_end_ = bytes_.size();
    return false;
  }
  // Making both equal drops the current chunk, so the next Peek waits and cuts a new one from
  // here. An offset equal to the size is allowed and reads as the end.
  position_ = chunk_end_ = static_cast<std::size_t>(offset);
  return true;
}

FakePlatform::FakePlatform(std::string input, std::size_t chunk)
    : input_(std::make_unique<StringSource>(std::move(input), chunk)) {
  WireInput();
}

void FakePlatform::SetInput(std::string input, std::size_t chunk,
                            bool fail_at_end) {
  input_ = std::make_unique<StringSource>(std::move(input), chunk, fail_at_end);
  WireInput();
}

// Must run for each new input_, which starts without callbacks or stops; this carries the script
// over to it. The callbacks hold `this`, so the platform must stay where it is while they are in
// use.
void FakePlatform::WireInput() {
  input_->on_wait = [this](std::size_t position) {
    return InputWait(position);
  };
  input_->on_failure = [this] {
    error_lines_.push_back(std::string(kInputFailure) + "Input/output error");
  };
  input_->stops.clear();
  for (const auto& entry : input_interruptions_) {
    input_->stops.insert(entry.first);
  }
  if (out_of_memory_at_ != static_cast<std::size_t>(-1)) {
    input_->stops.insert(out_of_memory_at_);
  }
}

void FakePlatform::InterruptAtPause(std::size_t pause, Interruption kind) {
  pause_interruptions_[pause] = kind;
}

void FakePlatform::InterruptAtInput(std::size_t offset, Interruption kind) {
  input_interruptions_.emplace(offset, kind);
  // A chunk already handed out keeps its end, so an offset inside it gets no wait of its own.
  input_->stops.insert(offset);
}

void FakePlatform::RunOutOfMemoryAtInput(std::size_t offset) {
  out_of_memory_at_ = offset;
  input_->stops.insert(offset);
}

void FakePlatform::TimeOutAtInput(std::size_t offset) {
  time_outs_.insert(offset);
  input_->stops.insert(offset);
}

bool FakePlatform::SetEntryDeadline(std::uint32_t ms) {
  deadlines.push_back(ms);
  deadline_ms_ = now_ms_ + ms;
  deadline_passed_ = false;
  return true;
}

void FakePlatform::InterruptInFile(const std::string& name, int opening,
                                   std::size_t offset, Interruption kind) {
  file_interruptions_[name] = {opening, offset, kind};
}

void FakePlatform::Arrive(Interruption kind) {
  // Logged before the throw below, so the record shows even the hang-up that ends the run.
  events_.push_back({Event::kInterruption, std::string(), 0, kind});
  if (kind == Interruption::kHangUp && !hang_up_caught_) throw HungUp();
  // A hang-up replaces an earlier interrupt, but an interrupt never replaces a hang-up. The
  // arrival is counted either way, so that a second interrupt can still end a wait.
  if (kind == Interruption::kHangUp || interrupted_ == Interruption::kNone) {
    interrupted_ = kind;
  }
  ++arrivals_;
}

// A read waits: a hang-up has ended standard input for good, an
// interruption since the last BeginEntry() ends every read at once, and one
// that arrives during the wait ends this read.
bool FakePlatform::InputWait(std::size_t position) {
  if (interrupted_ == Interruption::kHangUp || output_lost_ ||
      InterruptedSinceEntry() || deadline_passed_) {
    return true;
  }
  if (auto it = time_outs_.find(position);
      deadline_ms_ && it != time_outs_.end()) {
    time_outs_.erase(it);
    now_ms_ = std::max(now_ms_, *deadline_ms_);
    deadline_passed_ = true;
    return true;
  }
  if (position == out_of_memory_at_) {
    out_of_memory_at_ = static_cast<std::size_t>(-1);
    throw std::bad_alloc();
  }
  auto it = input_interruptions_.find(position);
  if (it != input_interruptions_.end()) {
    const Interruption kind = it->second;
    input_interruptions_.erase(it);
    Arrive(kind);
  }
  return InterruptedSinceEntry();
}

void FakePlatform::BeginEntry() {
  gate_.Begin(arrivals_);
  deadline_ms_.reset();
  deadline_passed_ = false;
  events_.push_back({Event::kEntry, std::string(), 0});
}

void FakePlatform::SetClock(std::uint32_t start, std::uint32_t step) {
  clock_next_ = start;
  clock_step_ = step;
}

std::string FakePlatform::Output() const {
  std::string out;
  for (const Event& e : events_) {
    if (e.kind == Event::kWrite) out += e.bytes;
  }
  return out;
}

std::string FakePlatform::Transcript() const {
  std::string out;
  for (const Event& e : events_) {
    if (e.kind == Event::kWrite) {
      out += e.bytes;
    } else if (e.kind == Event::kSleep) {
      out += "{" + std::to_string(e.ms) + "}";
    }
  }
  return out;
}

std::string FakePlatform::MarkedTranscript() const {
  std::string out;
  for (const Event& e : events_) {
    switch (e.kind) {
      case Event::kWrite:
        out += e.bytes;
        break;
      case Event::kSleep:
        out += "{" + std::to_string(e.ms) + "}";
        break;
      case Event::kEntry:
        out += "{entry}";
        break;
      case Event::kInterruption:
        out += e.interruption == Interruption::kHangUp ? "{HUP}" : "{^C}";
        break;
    }
  }
  return out;
}

std::vector<std::string> FakePlatform::Writes() const {
  std::vector<std::string> writes;
  for (const Event& e : events_) {
    if (e.kind == Event::kWrite) writes.push_back(e.bytes);
  }
  return writes;
}

std::uint32_t FakePlatform::TotalSleepMs() const {
  std::uint32_t total = 0;
  for (const Event& e : events_) {
    if (e.kind == Event::kSleep) total += e.ms;
  }
  return total;
}

void FakePlatform::Write(std::string_view bytes) {
  if (interrupted_ == Interruption::kHangUp || output_lost_) return;  // dropped
  // Tested before the new bytes are added. With a limit of 5, writes of 3 and then 4 bytes both
  // pass, as they start at 0 and 3; the next starts at 7 and fails.
  if (bytes_written_ >= output_breaks_after) output_broken = true;
  if (output_broken) {
    if (!hang_up_caught_) throw OutputFailed();
    // Later writes return at the top, so the failure is reported at most once.
    output_lost_ = true;
    // A pending interruption explains the failure: nothing is reported.
    if (interrupted_ == Interruption::kNone) {
      error_lines_.emplace_back(std::string(kOutputFailure) + "Broken pipe");
    }
    return;
  }
  events_.push_back({Event::kWrite, std::string(bytes), 0});
  ++writes_made_;
  bytes_written_ += bytes.size();
}

void FakePlatform::WriteError(std::string_view line) {
  error_lines_.emplace_back(line);
}

void FakePlatform::SleepMs(std::uint32_t ms) {
  if (interrupted_ != Interruption::kNone || output_lost_) return;
  events_.push_back({Event::kSleep, std::string(), ms});
  now_ms_ += ms;
  auto it = pause_interruptions_.find(++sleeps_);
  if (it != pause_interruptions_.end()) Arrive(it->second);
}

void FakePlatform::WillType(std::string_view text) {
  announced.push_back({std::string(text), writes_made_});
}

std::uint32_t FakePlatform::ClockCounter() {
  ++clock_reads_;
  std::uint32_t value = clock_next_;
  clock_next_ += clock_step_;
  return value;
}

bool FakePlatform::IsPresentFile(const std::string& name) {
  return directories.count(name) == 0 &&
         (files.count(name) != 0 || unopenable.count(name) != 0);
}

std::unique_ptr<ByteSource> FakePlatform::OpenForReading(
    const std::string& name, std::string* error) {
  // Counts failed attempts too, unlike file_opens_ below, which numbers successful openings for
  // InterruptInFile.
  ++opens_;
  auto it = files.find(name);
  if (unopenable.count(name) != 0 || it == files.end() ||
      directories.count(name) != 0) {
    *error = "Permission denied";
    return nullptr;
  }
  // Small chunks, so that the readers cross buffer boundaries. Files can
  // seek, as real ones do.
  auto source = std::make_unique<StringSource>(
      it->second, 7, failing_reads.count(name) != 0, /*seekable=*/true,
      failing_seeks.count(name) != 0);
  std::optional<FileInterruption> interruption;
  const int opening = ++file_opens_[name];
  if (auto found = file_interruptions_.find(name);
      found != file_interruptions_.end() && found->second.opening == opening) {
    interruption = found->second;
    source->stops.insert(interruption->offset);
  }
  // Creates the entry at 0, so a file opened but never read is listed as well.
  files_read_to[name];
  source->on_wait = [this, name, interruption](std::size_t position) mutable {
    std::size_t& furthest = files_read_to[name];
    // The maximum is kept because a reader may seek back and ask again from an earlier position.
    furthest = std::max(furthest, position);
    if (interruption && position == interruption->offset) {
      const Interruption kind = interruption->kind;
      interruption.reset();  // it arrives once
      Arrive(kind);
    }
    // An interruption does not cut a file read short; the reader still gets its bytes.
    return false;
  };
  return source;
}

void FakePlatform::ResetAttributes(const std::string& name) {
  attribute_resets.push_back(name);
}

bool FakePlatform::ReplaceFile(const std::string& name,
                               std::string_view contents, std::string* error) {
  if (replace_fails || directories.count(name) != 0) {
    *error = "No space left on device";
    return false;
  }
  // Sources already open read from their own copy and keep the old contents.
  files[name] = std::string(contents);
  return true;
}

}  // namespace ilo
