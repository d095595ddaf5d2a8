#pragma once
// The text of a received message, in memory that is not cleared when it
// grows: every byte the growth adds is read from the socket into it before
// anything reads it, so clearing it first would only cost a pass over it.
// A large one takes huge pages where the system gives them.

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/large_blocks.hpp"

namespace network::wire {

class ReceivedText {
 public:
  ReceivedText() = default;
  ReceivedText(ReceivedText&& other) noexcept;
  ReceivedText& operator=(ReceivedText&& other) noexcept;

  [[nodiscard]] std::string_view view() const { return {bytes_.get(), size_}; }
  // Reads as the text it holds wherever a text is taken.
  operator std::string_view() const { return view(); }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] char* data() { return bytes_.get(); }

  // Room for `capacity` bytes without moving the text.
  void reserve(std::size_t capacity);
  // Keeps the first `size` bytes, or adds bytes after them whose values
  // are unset: the caller writes them before reading them.
  void resize(std::size_t size);

  friend bool operator==(const ReceivedText& text, std::string_view other) { return text.view() == other; }

 private:
  platform::BufferBlock bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace network::wire
