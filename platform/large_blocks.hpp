#pragma once
// Large blocks (request bodies, library texts, sync packages) go back to the
// system as soon as they are freed. glibc maps a block of 128 KiB or more on
// its own, but raises that threshold to the size of each mapped block freed,
// up to 32 MiB; from then on such blocks come from the heap and stay with
// the process after a burst of large requests (measured: 16 calls with
// 15 MiB bodies left 180 to 260 MiB resident). A fixed threshold keeps them
// mapped.
//
// Call `give_large_blocks_back` once at the start, before the first thread.
//
// `LoadRoom` is for one large load (the library at start, a package that
// brings much that is new): fresh memory costs a page fault per page on
// first touch, which for the tens of MiB a load of an 8 MiB library touches
// was most of its time. While a room
// lives, the heap has grown once by its size with every page backed in one
// step (as huge pages where the system gives them), and blocks of any size
// come from there; when it goes, large blocks are mapped again and what the
// load left free goes back to the system. The malloc settings it changes are
// process-wide: use it where no other thread allocates much.

#include <cstddef>
#include <memory>

namespace platform {

void give_large_blocks_back();

// Room for a buffer that fills as data comes (a received message), its
// bytes unset. From 2 MiB on its pages are taken as huge pages where the
// system gives them: a fresh page costs a fault on its first touch, and a
// huge page is one fault for 512. Only the pages touched are backed, and a
// system without huge pages backs them one by one as before.
struct FreeBlock {
  void operator()(char* block) const;
};
using BufferBlock = std::unique_ptr<char[], FreeBlock>;
[[nodiscard]] BufferBlock buffer_block(std::size_t bytes);

class LoadRoom {
 public:
  explicit LoadRoom(std::size_t bytes);
  LoadRoom(const LoadRoom&) = delete;
  LoadRoom& operator=(const LoadRoom&) = delete;
  ~LoadRoom();
};

}  // namespace platform
