/*
 * Judges a request head in a fixed order and returns a verdict, without touching the socket. Text
 * encoding comes first, then the credentials, then the status request, then the strict CONNECT
 * check; the first failure decides. The flag headers are read only once a CONNECT has been
 * accepted.
 */
#include "network/gateway/proxy_head.hpp"

#include <openssl/crypto.h>

#include "core/maker_origin.hpp"
#include "core/text/ascii.hpp"
#include "core/text/base64.hpp"
#include "core/text/utf8.hpp"

namespace network::gateway {
namespace {

using Verdict = HeadReading::Verdict;

constexpr std::string_view status_line = "GET /divadi-status HTTP/1.1\r\n";

bool starts_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && core::text::ascii::equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n\f\v";
  const auto start = text.find_first_not_of(blanks);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

// CRYPTO_memcmp reads the same number of bytes from both sides, so the sizes must match first. Its
// time does not depend on where the bytes differ.
bool same_secret(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Calls `each` with every line split at LF, trailing CRs removed.
template <class F>
void for_each_line(std::string_view head, F&& each) {
  while (!head.empty()) {
    const auto end = head.find('\n');
    std::string_view line = head.substr(0, end);
    head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    each(line);
  }
}

bool authenticated(std::string_view head, std::string_view password) {
  const std::string expected = proxy_credential(password);
  constexpr std::string_view name = "proxy-authorization";
  bool found = false;
  for_each_line(head, [&](std::string_view line) {
    // The first colon must directly follow the 19-character name, so a blank before it makes the
    // line no match. It also guarantees that the substr past the colon stays in range.
    if (line.find(':') == name.size() && core::text::ascii::equal_ignoring_case(line.substr(0, name.size()), name) &&
        same_secret(trim(line.substr(name.size() + 1)), expected))
      found = true;
  });
  return found;
}

bool acceptable_connect(std::string_view head) {
  constexpr std::string_view end = "\r\n\r\n";
  // A head cut off at the size limit lacks the blank line and is refused here.
  if (!head.ends_with(end)) return false;
  const std::string request_line = "CONNECT " + service_target() + " HTTP/1.1";
  bool first = true;
  bool fine = true;
  while (!head.empty() && fine) {
    const auto stop = head.find("\r\n");
    const std::string_view piece = head.substr(0, stop);
    head = stop == std::string_view::npos ? std::string_view() : head.substr(stop + 2);
    if (first) {
      // Compared byte for byte: another host, port, HTTP version or letter case is refused.
      fine = piece == request_line;
      first = false;
    } else if (piece.empty()) {
      // The closing CR LF CR LF leaves one empty piece after the last header.
      continue;
    } else if (piece.front() == ' ' || piece.front() == '\t' || starts_ignoring_case(piece, "transfer-encoding:")) {
      // A leading blank would continue the header before it, and a transfer encoding would
      // announce a body. A CONNECT has none here, as the bytes after the head belong to the
      // tunnel.
      fine = false;
    } else if (starts_ignoring_case(piece, "content-length:")) {
      fine = trim(piece.substr(15)) == "0";
    }
  }
  return fine;
}

}  // namespace

std::string proxy_credential(std::string_view password) {
  return "Basic " + core::text::base64_encode(std::string(proxy_user) + ":" + std::string(password));
}

std::string service_target() { return std::string(core::maker_host) + ":443"; }

HeadReading read_head(std::string_view head, std::string_view password) {
  if (!core::text::utf8::is_valid(head)) return {};
  // Ahead of any look at the request line, so a client without the password gets the same verdict
  // whatever it asks for.
  if (!authenticated(head, password)) return {Verdict::unauthorized};
  if (head.starts_with(status_line)) return {Verdict::status};
  if (!acceptable_connect(head)) return {Verdict::forbidden};
  HeadReading reading{Verdict::connect};
  for_each_line(head, [&](std::string_view line) {
    // The whole line must match, with exactly one space after the colon and the value 1. A later
    // line cannot clear a flag once it is set.
    reading.mirl = reading.mirl || core::text::ascii::equal_ignoring_case(line, "x-divadi-mirl: 1");
    reading.direct_only =
        reading.direct_only || core::text::ascii::equal_ignoring_case(line, "x-divadi-direct-only: 1");
  });
  return reading;
}

}  // namespace network::gateway
