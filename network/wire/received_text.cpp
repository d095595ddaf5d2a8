/*
 * Keeps a growing text in a raw block and tracks its size and capacity by hand, since the block is
 * handed over without either.
 */
#include "network/wire/received_text.hpp"

#include <algorithm>
#include <utility>

namespace network::wire {

// Zeroing the source's size and capacity makes it empty, and a later `resize` there allocates
// anew.
ReceivedText::ReceivedText(ReceivedText&& other) noexcept
    : bytes_(std::move(other.bytes_)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ReceivedText& ReceivedText::operator=(ReceivedText&& other) noexcept {
  bytes_ = std::move(other.bytes_);
  size_ = std::exchange(other.size_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  return *this;
}

void ReceivedText::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  auto grown = platform::buffer_block(capacity);
  std::copy_n(bytes_.get(), size_, grown.get());
  bytes_ = std::move(grown);
  capacity_ = capacity;
}

void ReceivedText::resize(std::size_t size) {
  // At least doubles, so that growth by small pieces seldom copies: from a capacity of 100, a size
  // of 101 gives 200.
  if (size > capacity_) reserve(std::max(size, 2 * capacity_));
  size_ = size;
}

}  // namespace network::wire
