// The local proxy's reading of a request head. Whatever the bytes, a
// status or CONNECT verdict needs the password's credential in the head, a
// CONNECT exactly the one request line and the head's end, and the flags
// come only with a CONNECT; a head that is not UTF-8 gets no reply.

#include <algorithm>

#include "core/text/utf8.hpp"
#include "fuzz/fuzz_support.hpp"
#include "network/gateway/proxy_head.hpp"

namespace {

using namespace network::gateway;
using Verdict = HeadReading::Verdict;

const std::string password(64, 'a');

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view head = fuzz::text_of(data, std::min(size, head_limit));
  const HeadReading reading = read_head(head, password);
  const bool admitted = reading.verdict == Verdict::status || reading.verdict == Verdict::connect;
  if (!core::text::utf8::is_valid(head)) fuzz::require(reading.verdict == Verdict::silent, "no reply to bad UTF-8");
  if (admitted) fuzz::require(head.find(proxy_credential(password)) != std::string_view::npos, "credential given");
  if (reading.verdict == Verdict::connect) {
    fuzz::require(head.starts_with("CONNECT " + service_target() + " HTTP/1.1\r\n"), "the one request line");
    fuzz::require(head.ends_with("\r\n\r\n"), "the whole head");
  } else {
    fuzz::require(!reading.mirl && !reading.direct_only, "flags only with a CONNECT");
  }
  return 0;
}
