// An HTTP request to the headless IPC stand-in, taken through the steps a
// connection takes (headers decided first, then the body read as the
// command's arguments), with the server's limits and a token.

#include "fuzz/fuzz_support.hpp"
#include "platform/ipc/read_request.hpp"
#include "platform/ipc/server.hpp"

namespace {

constexpr std::string_view token = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const platform::ipc::Limits limits;
  (void)platform::ipc::read_request(fuzz::text_of(data, size), token, limits.read);
  return 0;
}
