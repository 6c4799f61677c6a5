// The file source's offset and seeking over a file in memory whose reads
// stop short, as the systems' reads may.

#include "platform/file_source.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gtest/gtest.h"

namespace ilo {
namespace {

// Reads at most 3 bytes at a time; a read at `fail_at` fails, and Seek
// refuses offsets past the end.
struct ShortReads {
  std::string bytes;
  std::size_t fail_at = std::string::npos;
  std::size_t position = 0;
  int* reads = nullptr;  // counts the reads, when set

  std::int64_t Read(char* into, std::size_t size) {
    if (reads != nullptr) ++*reads;
    if (position == fail_at) return -1;
    const std::size_t n =
        std::min({size, std::size_t{3}, bytes.size() - position});
    bytes.copy(into, n, position);
    position += n;
    return static_cast<std::int64_t>(n);
  }

  bool Seek(std::uint64_t offset) {
    if (offset > bytes.size()) return false;
    position = static_cast<std::size_t>(offset);
    return true;
  }
};

std::string ReadAll(ByteSource& source) {
  std::string all;
  for (std::string_view piece = source.Peek(); !piece.empty();
       piece = source.Peek()) {
    all.append(piece);
    source.Consume(piece.size());
  }
  return all;
}

TEST(FileSourceTest, TheOffsetFollowsWhatIsConsumed) {
  FileSource<ShortReads> source(8, ShortReads{"abcdefgh"});
  EXPECT_EQ(0u, source.Offset());
  EXPECT_EQ("abc", source.Peek());
  EXPECT_EQ(0u, source.Offset());
  source.Consume(2);
  EXPECT_EQ(2u, source.Offset());
  source.Consume(1);
  EXPECT_EQ("def", source.Peek());
  source.Consume(1);
  EXPECT_EQ(4u, source.Offset());
  EXPECT_EQ("efgh", ReadAll(source));
  EXPECT_EQ(8u, source.Offset());
  EXPECT_FALSE(source.Failed());
}

TEST(FileSourceTest, GoesBackToAnOffsetAndReadsOnFromThere) {
  int reads = 0;
  FileSource<ShortReads> source(
      8, ShortReads{"abcdefgh", std::string::npos, 0, &reads});
  EXPECT_EQ("abcdefgh", ReadAll(source));
  const int reads_to_the_end = reads;
  ASSERT_TRUE(source.SeekTo(5));
  EXPECT_EQ(5u, source.Offset());
  EXPECT_EQ("fgh", source.Peek());
  EXPECT_LT(reads_to_the_end, reads);  // read again, not kept
  source.Consume(1);
  EXPECT_EQ(6u, source.Offset());
  ASSERT_TRUE(source.SeekTo(0));
  EXPECT_EQ("abcdefgh", ReadAll(source));
}

TEST(FileSourceTest, AFailedReadOrSeekEndsTheStreamAsFailed) {
  FileSource<ShortReads> failing_read(8, ShortReads{"abcdefgh", 3});
  EXPECT_EQ("abc", ReadAll(failing_read));
  EXPECT_TRUE(failing_read.Failed());

  FileSource<ShortReads> failing_seek(8, ShortReads{"abcdefgh"});
  EXPECT_FALSE(failing_seek.SeekTo(100));
  EXPECT_TRUE(failing_seek.Peek().empty());
  EXPECT_TRUE(failing_seek.Failed());
}

}  // namespace
}  // namespace ilo
