#pragma once
// One HTTPS request to the web service as the online link sends it, and the
// reply as far as the link reads it. The program's transport is the
// gateway-aware client; tests put a scripted one in its place.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/crypto/sha256.hpp"

namespace cloud {

struct Request {
  std::string method;  // "GET" or "PUT"
  std::string url;
  std::string token;                                         // sent as "Authorization: Bearer <token>", never logged
  std::vector<std::pair<std::string, std::string>> headers;  // sent byte for byte
  std::string body;
  // A large body read whole: hashed piece by piece while the rest is still
  // on its way, and read into this string's memory (kept by the caller from
  // one request to the next), whose pages are already backed, instead of
  // fresh memory that faults page by page.
  bool hash_body = false;
  std::string* body_room = nullptr;
};

struct Reply {
  long status = 0;
  std::optional<std::uint64_t> declared_length;  // the reply's own content length
  std::string body;                              // at most the cap the request was sent with
  bool broken = false;                           // the body broke off
  // The SHA-256 of `body`, when the request asked for it and the transport
  // took it as the body came; none leaves the hashing to the caller.
  std::optional<core::crypto::Digest> body_sha256;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // Sends `request` and reads at most `body_cap` bytes of the reply's body
  // (a longer body is cut there); none when no answer came (no connection,
  // TLS, time-out). Follows no redirects.
  [[nodiscard]] virtual std::optional<Reply> send(const Request& request, std::size_t body_cap) = 0;
};

}  // namespace cloud
