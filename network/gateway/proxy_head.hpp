#pragma once
// What the local proxy reads of a request head, apart from the socket: the
// credentials ("duvizu" and the gateway password, Basic, compared in
// constant time), the one request line each request may have, and the two
// flag headers of a CONNECT. A head that is not UTF-8 gets no reply.

#include <string>
#include <string_view>

namespace network::gateway {

inline constexpr std::string_view proxy_user = "duvizu";
inline constexpr std::size_t head_limit = 4096;

// "Basic " and the Base64 of "duvizu:<password>".
[[nodiscard]] std::string proxy_credential(std::string_view password);

// "<web service host>:443", the one target a tunnel may have.
[[nodiscard]] std::string service_target();

// What one request head asks for.
struct HeadReading {
  enum class Verdict { silent, unauthorized, status, forbidden, connect };
  Verdict verdict = Verdict::silent;
  bool mirl = false;
  bool direct_only = false;
};
// `head` as read (up to and including CR LF CR LF, or cut at the limit).
[[nodiscard]] HeadReading read_head(std::string_view head, std::string_view password);

}  // namespace network::gateway
