// A request to the local API as its connection reads it, through every
// check a handler meets before it runs: the Host and Origin guard, the
// session cookie, the body's media type and JSON text, the admission record
// of a sign-in and the discovery query. What reads must come back from its
// written form alike; a refusal gives the reader's own plain answer.

#include <algorithm>

#include <boost/beast/http/parser.hpp>

#include "browser-bridge/local_http/guard.hpp"
#include "browser-bridge/local_http/json_body.hpp"
#include "browser-bridge/local_http/local_discovery.hpp"
#include "browser-bridge/local_http/sessions.hpp"
#include "core/json/canonical.hpp"
#include "core/text/hex.hpp"
#include "core/json/reader.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

namespace http = boost::beast::http;
using namespace browser_bridge;
using local_http::Headers;

constexpr std::uint64_t now = 1'800'000'000;
constexpr std::string_view cookie_name = "divadi_local_v1";

// One bridge state serves the whole run: the first call fills it while initialising the inner
// static, and later calls return the same object. Each input therefore meets the same port,
// addresses and expiry.
server::BridgeShared& bridge() {
  static server::BridgeShared shared;
  static const bool ready = [] {
    server::Bundle bundle;
    // The clock counts seconds and the bundle's expiry milliseconds, so one day past the fixed
    // time becomes 1'800'086'400 * 1000.
    bundle.expires_at = (now + 86'400) * 1000;
    *shared.state.lock() = server::Config{server::Identity{"0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13", "setlist", "", bundle}};
    shared.web_ui_present = true;
    shared.local_port = 17775;
    // Fixed addresses keep the outcome dependent on the input alone, not on the network of the
    // machine that runs it.
    shared.interface_addresses = [] {
      return std::optional(std::vector<core::text::Ipv4>{{127, 0, 0, 1}, {192, 168, 1, 2}});
    };
    return true;
  }();
  (void)ready;
  return shared;
}

// A text shorter than the opening gives a shorter piece, which compares unequal; nothing reads
// past its end.
bool starts_with(std::string_view text, std::string_view opening) { return text.substr(0, opening.size()) == opening; }

// Only a request the guard lets through is checked; a refusal ends here with its answer
// unexamined.
void check_guard(const Headers& headers) {
  const auto guarded = local_http::guard_request(bridge(), headers, true, now);
  if (!guarded) return;
  // The range holds every field of that name, so a distance of one rules out both a missing and a
  // repeated Host before the iterator is read.
  const auto [host, host_end] = headers.equal_range(http::field::host);
  fuzz::require(std::distance(host, host_end) == 1, "one Host");
  const auto [origin, origin_end] = headers.equal_range(http::field::origin);
  fuzz::require(std::distance(origin, origin_end) == 1, "one Origin");
  const std::string_view host_value = host->value();
  fuzz::require(origin->value() == "http://" + std::string(host_value), "the Origin is the page's own");
  fuzz::require(host_value.ends_with(":17775"), "the local port");
  fuzz::require(local_http::visible_header_text(host_value), "a visible Host");
}

void check_cookie(const Headers& headers) {
  const auto key = local_http::read_cookie(headers, cookie_name);
  if (!key) return;
  // The digest's 32 bytes make 64 digits; an uppercase digit fails the check.
  fuzz::require(key->size() == 64 && std::all_of(key->begin(), key->end(),
                                                 [](char c) {
                                                   return core::text::hex_digit(c, core::text::HexCase::lowercase_only) >= 0;
                                                 }),
                "the key is a SHA-256 in hex");
  Headers twice = headers;
  // The loop walks the original and inserts into the copy, so the fields it adds are not visited
  // in turn.
  for (const auto& field : headers)
    if (field.name() == http::field::cookie) twice.insert(http::field::cookie, field.value());
  fuzz::require(!local_http::read_cookie(twice, cookie_name), "a cookie given twice is refused");
}

// The media type and the body are checked apart: the body is read as JSON even when its type says
// otherwise.
void check_body(const Headers& headers, std::string_view body) {
  const bool json = local_http::json_content_type(headers);
  // The iterator is read only when the type was accepted, which relies on a request without a
  // Content-Type not being accepted.
  const auto type = headers.find(http::field::content_type);
  if (json) {
    Headers with_parameter = headers;
    with_parameter.set(http::field::content_type, std::string(type->value()) + "; charset=utf-8");
    fuzz::require(local_http::json_content_type(with_parameter), "parameters are allowed");
  }
  const auto document = local_http::read_json_body(body);
  if (!document) {
    fuzz::require(document.error().result_int() == 400, "unreadable JSON gets 400");
    fuzz::require(starts_with(document.error().body(), local_http::json_unread_text), "the plain answer");
    return;
  }
  // The canonical text may be longer than the body, so the limit leaves room: a body of 100 bytes
  // allows 464.
  const auto again = core::json::read(core::json::canonical_text(document->value), 4 * body.size() + 64);
  fuzz::require(again && *again == document->value, "the body's value reads back from its canonical text");
  const auto ticket = local_http::read_admission(*document);
  if (!ticket) {
    // Readable JSON of the wrong shape is told apart from unreadable text, which got 400 above.
    fuzz::require(ticket.error().result_int() == 422, "a record of another shape gets 422");
    fuzz::require(starts_with(ticket.error().body(), local_http::body_mismatch_text), "the plain answer");
    return;
  }
  std::string written = "{\"ticket\":";
  server::write_local_access(*ticket, written);
  written += "}";
  const auto reread = local_http::read_json_body(written);
  fuzz::require(static_cast<bool>(reread), "the written admission is JSON");
  const auto ticket_again = local_http::read_admission(*reread);
  fuzz::require(ticket_again && *ticket_again == *ticket, "the admission reads back alike");
}

// Percent-encodes every byte, so that nothing is read as a separator.
std::string encoded(std::string_view text) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps both indexes within 0 to 15, also for bytes from 0x80 up; a slash,
  // 0x2F, becomes %2F.
  for (const unsigned char c : text) out += {'%', digits[c >> 4], digits[c & 15]};
  return out;
}

void check_query(std::string_view target) {
  const auto nonce = local_http::read_discovery_query(target);
  if (!nonce) {
    fuzz::require(nonce.error().result_int() == 400, "a query of another form gets 400");
    fuzz::require(starts_with(nonce.error().body(), local_http::query_unread_text), "the plain answer");
    return;
  }
  const auto again = local_http::read_discovery_query("/local/discover?nonce=" + encoded(*nonce));
  fuzz::require(again && *again == *nonce, "the nonce reads back from its encoded form");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  http::request_parser<http::string_body> parser;
  // Eager parsing carries on into the body instead of stopping once the header is complete.
  parser.eager(true);
  parser.header_limit(16 * 1024);
  parser.body_limit(64 * 1024);
  std::string_view rest = fuzz::text_of(data, size);
  while (!parser.is_done()) {
    boost::beast::error_code error;
    const auto used = parser.put(boost::asio::buffer(rest.data(), rest.size()), error);
    // A malformed, oversized or cut-off request ends the run here; without the test for zero bytes
    // used, a parser that waits for more input would loop forever.
    if (error || used == 0) return 0;
    rest.remove_prefix(used);
  }
  const auto& request = parser.get();
  // The four checks do not depend on each other: a request the guard refuses still has its cookie,
  // body and query read.
  check_guard(request.base());
  check_cookie(request.base());
  check_body(request.base(), request.body());
  check_query(request.target());
  return 0;
}
