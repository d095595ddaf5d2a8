#pragma once
// The program's one HTTPS client, on libcurl. Every online request is built
// from `ClientSettings` (the builder: time-outs, reply limit, trust, default
// headers and, through `network::gateway::http_client`, the local gateway
// proxy) and sent by a `Client`.
//
// What every request gets, whatever the caller set:
// - its own curl handle; handles of one `Client` (and its copies) share a
//   connection pool, so a second request may reuse a kept-alive connection
//   (kept at most 45 s idle);
// - HTTPS only, TLS 1.2 at least, HTTP/1.1, the certificate and host name
//   checked against the trust;
// - no redirect is followed (a 3xx is an ordinary reply);
// - the proxy environment (http_proxy, https_proxy, no_proxy, ...) is never
//   read: a request goes through `ClientSettings::proxy` or directly;
// - with a proxy, the Basic credentials are sent with the first CONNECT (no
//   wait for a 407), and the proxy's extra headers go only to the CONNECT,
//   never to the far end; the far end's headers never go to the proxy;
// - nothing is logged or printed: no URL, header, credential or body.
//
// Test hooks, read only when DIVADI_SHOW_HEADLESS is exactly "1" and only for
// URLs whose host is the web service host (`core::maker_host`), see
// service_test_hooks.hpp: DIVADI_SERVICE_TEST_CA is then the only trust
// root, and a direct request dials DIVADI_SERVICE_TEST_ADDRESS in place of
// the host (URL, Host, SNI and certificate check unchanged). A proxied
// request leaves the dialling to the proxy.
//
// Thread rule: a `Client` may be used from any number of threads at once;
// `send` blocks its thread until the reply is in or the request failed,
// `open` until the reply's head is in.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "network/https/transfer_stop.hpp"

namespace network::https {

struct Header {
  std::string name;
  std::string value;
};

// The roots a server certificate must chain to.
struct Trust {
  enum class Kind { system, ca_file, ca_pem };
  Kind kind = Kind::system;
  // The PEM file's path (`ca_file`) or the PEM text itself (`ca_pem`).
  std::string value;
};

struct Timeouts {
  // Name look-up, TCP connect, proxy CONNECT and TLS set-up together.
  std::chrono::milliseconds connect{10'000};
  // The whole request; zero: no cap.
  std::chrono::milliseconds total{30'000};
  // Ends a transfer during which no byte arrived for this long (for streams,
  // which have no total cap); zero: none.
  std::chrono::seconds idle{0};
};

// A plain-HTTP proxy that tunnels every request with CONNECT.
struct Proxy {
  // "http://<address>:<port>".
  std::string url;
  std::string user;
  std::string password;
  // Sent with each CONNECT request only, in this order.
  std::vector<Header> connect_headers;
};

// The builder of a client: the caller's settings, then the gateway's proxy.
struct ClientSettings {
  Timeouts timeouts;
  // Bodies are kept up to `reply_limit + 1` bytes; the transfer stops there,
  // so a caller sees an over-long reply as a body longer than its limit.
  std::size_t reply_limit = 1 << 20;
  Trust trust;
  std::optional<Proxy> proxy;
  // Sent with every request, before the request's own headers.
  std::vector<Header> default_headers;
  // Raised, it ends the client's transfers at once (transfer_stop.hpp).
  std::shared_ptr<const platform::StopDescriptor> stop = program_transfer_stop();
};

struct Response;

struct Request {
  // Any method; GET and HEAD send no body.
  std::string method = "GET";
  std::string url;
  std::vector<Header> headers;
  // Sent as it is, with a Content-Length; curl adds no Content-Type of its
  // own, so a body's type is the caller's header.
  std::string body;
  // When set, called once with the final reply's status and header block
  // (body still empty) before any of the body is kept or handed over;
  // returning false ends the request there (`ErrorKind::stopped`).
  std::function<bool(const Response& head)> on_head;
  // When set, the body is handed over piece by piece as it arrives (with the
  // reply's status) instead of being kept; returning false stops the
  // transfer (`ErrorKind::stopped`). The reply limit does not apply.
  std::function<bool(long status, std::string_view piece)> on_body;
};

struct Response {
  long status = 0;
  // The final reply's header block as received: status line and header
  // lines, each with its CR LF, and the empty line (no proxy CONNECT reply
  // and no 1xx reply).
  std::string raw_headers;
  // At most `reply_limit + 1` bytes; empty with `Request::on_body`.
  std::string body;

  // The value of the first header line of that name (ASCII case ignored),
  // with surrounding white space removed.
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
  // The exact body length the reply announces: its Content-Length when that
  // is a plain decimal number, else none.
  [[nodiscard]] std::optional<std::uint64_t> content_length() const;
};

enum class ErrorKind {
  // The request could not be formed (bad URL, not HTTPS, bad header).
  setup,
  // Name look-up or TCP connect failed (also to the proxy).
  connect,
  // The proxy answered its CONNECT with another status (`proxy_status`).
  proxy_refused,
  // TLS failed: handshake, certificate or host name.
  tls,
  // A time-out of `Timeouts` passed.
  timeout,
  // The connection closed or broke before the reply's head was in (the
  // server took the request and never answered it, or not as HTTP).
  no_response,
  // The connection broke after the reply's head: the body is cut off.
  transfer,
  // `Request::on_head` or `Request::on_body` asked to stop.
  stopped,
  // The client's stop was raised: the program is stopping.
  cancelled,
};

struct Error {
  ErrorKind kind = ErrorKind::transfer;
  // The proxy's CONNECT status with `proxy_refused`, else 0.
  long proxy_status = 0;
  // libcurl's short text of the failure (never a URL or a header), for
  // diagnostics; not a user message.
  std::string detail;
};

class BodyReader;
namespace detail {
struct Pool;
}

class Client {
 public:
  explicit Client(ClientSettings settings);
  [[nodiscard]] const ClientSettings& settings() const { return settings_; }
  [[nodiscard]] core::Expected<Response, Error> send(const Request& request) const;
  // Sends the request and returns once the final reply's head is in; the
  // body is then read from the reader as it arrives (body_reader.hpp), and
  // neither the reply limit nor `Request::on_body` applies. The reader may
  // outlive the client.
  [[nodiscard]] core::Expected<std::unique_ptr<BodyReader>, Error> open(const Request& request) const;

 private:
  ClientSettings settings_;
  std::shared_ptr<detail::Pool> pool_;
};

// One request with a client of its own (no reuse).
[[nodiscard]] core::Expected<Response, Error> send(const ClientSettings& settings, const Request& request);

}  // namespace network::https
