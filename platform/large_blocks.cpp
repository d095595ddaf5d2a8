#include "platform/large_blocks.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace platform {
namespace {

// Well above the many small blocks of JSON values, well below a body.
constexpr int mapped_from = 256 * 1024;
// glibc's largest threshold: a room's blocks up to it come from the heap.
constexpr int heap_up_to = 32 * 1024 * 1024;
// glibc's default: a free top of the heap past this goes back.
constexpr int default_trim = 128 * 1024;

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14
#endif

// Backs the whole pages of the block at once; where the system refuses,
// they fault in one by one as they would have.
void back_pages(void* block, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page - 1);
  if (end <= begin) return;
  auto* first = reinterpret_cast<void*>(begin);
  (void)::madvise(first, end - begin, MADV_HUGEPAGE);
  (void)::madvise(first, end - begin, MADV_POPULATE_WRITE);
}

constexpr std::size_t huge_page = 2 * 1024 * 1024;

}  // namespace

void FreeBlock::operator()(char* block) const { std::free(block); }

BufferBlock buffer_block(std::size_t bytes) {
  if (bytes < huge_page) {
    auto* block = static_cast<char*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (block == nullptr) throw std::bad_alloc();
    return BufferBlock(block);
  }
  // Aligned and whole, so that every huge page of the block lies inside it.
  const std::size_t size = (bytes + huge_page - 1) / huge_page * huge_page;
  auto* block = static_cast<char*>(std::aligned_alloc(huge_page, size));
  if (block == nullptr) throw std::bad_alloc();
  (void)::madvise(block, size, MADV_HUGEPAGE);
  return BufferBlock(block);
}

void give_large_blocks_back() { (void)mallopt(M_MMAP_THRESHOLD, mapped_from); }

LoadRoom::LoadRoom(std::size_t bytes) {
  (void)mallopt(M_MMAP_THRESHOLD, heap_up_to);
  // The room's free pages stay with the heap until the room goes.
  (void)mallopt(M_TRIM_THRESHOLD, heap_up_to * 8);
  // In pieces below the threshold, so that each comes from the heap; freed
  // together, they are one free stretch at its top.
  constexpr std::size_t piece = heap_up_to / 2;
  std::vector<void*> pieces;
  for (std::size_t left = bytes; left > 0;) {
    const std::size_t size = left < piece ? left : piece;
    void* block = std::malloc(size);
    if (block == nullptr) break;
    back_pages(block, size);
    pieces.push_back(block);
    left -= size;
  }
  for (void* block : pieces) std::free(block);
}

LoadRoom::~LoadRoom() {
  (void)mallopt(M_TRIM_THRESHOLD, default_trim);
  give_large_blocks_back();
  (void)malloc_trim(0);
}

}  // namespace platform
