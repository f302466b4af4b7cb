// The allocator setting that gives a large block's pages back when it is
// freed, also after a larger block has been freed before it.
#include "core/process_heap.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace vorlane {
namespace {

// Keeps the compiler from pairing away an allocation and its free.
void* volatile kept_block = nullptr;

void* touched_block(std::size_t bytes) {
  void* block = std::malloc(bytes);
  if (block != nullptr) std::memset(block, 0x5a, bytes);
  kept_block = block;
  return block;
}

// Bytes the allocator holds in blocks on pages of their own.
std::size_t own_pages_bytes() { return mallinfo2().hblkhd; }

TEST(ProcessHeap, LargeBlocksKeepPagesOfTheirOwnAfterALargerOneWasFreed) {
  ASSERT_TRUE(return_large_blocks_to_system());
  // The C library's own rule raises its bound to each freed block's size
  // (up to 32 MiB), so without the setting a block smaller than one freed
  // before comes from the heap and its pages stay with the program after it
  // is freed. (A block just over the bound may still fit the heap's free
  // top, which is trimmed past the same bound: sizes start above it.)
  for (std::size_t bytes : {2 * kOwnPagesBlockBytes, std::size_t{1} << 20, std::size_t{8} << 20}) {
    SCOPED_TRACE(bytes);
    std::free(touched_block(2 * bytes));
    const std::size_t before = own_pages_bytes();
    void* second = touched_block(bytes);
    ASSERT_NE(second, nullptr);
    EXPECT_GE(own_pages_bytes(), before + bytes);
    std::free(second);
    EXPECT_EQ(own_pages_bytes(), before);
  }
}

TEST(ProcessHeap, SmallBlocksStayOnTheHeap) {
  ASSERT_TRUE(return_large_blocks_to_system());
  const std::size_t before = own_pages_bytes();
  void* block = touched_block(kOwnPagesBlockBytes / 4);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(own_pages_bytes(), before);
  std::free(block);
}

}  // namespace
}  // namespace vorlane
