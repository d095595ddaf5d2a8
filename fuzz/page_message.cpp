// A message that the desktop page posts to the window.

#include "platform/window/page_message.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto message = platform::window::read_page_message(fuzz::text_of(data, size));
  if (message) fuzz::require(!message->command.empty(), "a read message names its command");
  return 0;
}
