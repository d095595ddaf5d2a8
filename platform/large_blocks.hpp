#pragma once
// Large blocks (request bodies, library texts, sync packages) go back to the
// system as soon as they are freed. glibc maps a block of 128 KiB or more on
// its own, but raises that threshold to the size of each mapped block freed,
// up to 32 MiB; from then on such blocks come from the heap and stay with
// the process after a burst of large requests (measured: 16 calls with
// 15 MiB bodies left 180 to 260 MiB resident). A fixed threshold keeps them
// mapped.
//
// Call once at the start, before the first thread.

namespace platform {

void give_large_blocks_back();

}  // namespace platform
