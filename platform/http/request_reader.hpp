#pragma once
// Reads one request at a time from a connection, headers first: the owner
// decides on the request line and headers alone (token, method, target,
// declared size) before one byte of the body is taken, and only then asks
// for the body. Each part has its own deadline, so a connection that trickles
// a request line holds its place for seconds, not for as long as an upload
// may take.
//
//   read_header ─► request() without body, body_too_large(), has_body()
//        │            decide: answer now (close if has_body()), or
//        └──────────► read_body ─► request() with body
//   release() when done with the request: its memory goes at once.
//
// Threads: the connection's (one thread or strand). The stream is anything
// whose lowest layer is a `boost::beast::tcp_stream` (plain or TLS).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "platform/http/read_limits.hpp"
#include "platform/http/refusal_log.hpp"

namespace platform::http {

using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

// A parser ready for the request line and headers: their size limit, and no
// body limit yet, so that the owner's checks on the headers come before the
// declared size is judged.
void limit_headers(RequestParser& parser, const ReadLimits& limits);
// After the headers: the body's limit, for a chunked body as it comes.
void limit_body(RequestParser& parser, const ReadLimits& limits);
// The declared length is past the body's limit.
[[nodiscard]] bool declared_too_large(const RequestParser& parser, const ReadLimits& limits);

// What a failed read of a request means for the refusal log: empty for the
// expected ends (closed by the peer, cancelled, an idle connection's
// deadline) and for errors that are not the request's (passed on by the
// caller to its error report).
[[nodiscard]] std::optional<Refusal> refusal_of(const boost::beast::error_code& error, bool began);

class RequestReader {
 public:
  using Header = boost::beast::http::request_header<>;
  using Request = boost::beast::http::request<boost::beast::http::string_body>;

  explicit RequestReader(ReadLimits limits) : limits_(limits) {}

  // Reads the request line and headers of the next request; `done(error)`.
  template <class Stream, class Done>
  void read_header(Stream& stream, Done&& done) {
    parser_.emplace();
    limit_headers(*parser_, limits_);
    boost::beast::get_lowest_layer(stream).expires_after(limits_.header_time);
    boost::beast::http::async_read_header(stream, buffer_, *parser_, without_size(std::forward<Done>(done)));
  }

  // After read_header: the rest of the request; `done(error)`, with
  // `boost::beast::http::error::body_limit` for a chunked body past the limit.
  template <class Stream, class Done>
  void read_body(Stream& stream, Done&& done) {
    limit_body(*parser_, limits_);
    boost::beast::get_lowest_layer(stream).expires_after(limits_.body_time);
    boost::beast::http::async_read(stream, buffer_, *parser_, without_size(std::forward<Done>(done)));
  }

  // After read_header: the request line and headers; after read_body, the
  // body as well.
  [[nodiscard]] const Request& request() const { return parser_->get(); }
  // The declared length is past the limit (a chunked body is checked as it comes).
  [[nodiscard]] bool body_too_large() const { return declared_too_large(*parser_, limits_); }
  // A body follows the headers; a connection answered without reading it
  // must close, as its next bytes are not a request.
  [[nodiscard]] bool has_body() const { return !parser_->is_done(); }
  // Some byte of the request came: a deadline before it is plain idleness.
  [[nodiscard]] bool began() const { return buffer_.size() > 0 || (parser_ && parser_->got_some()); }

  // Gives back the request's memory; bytes of a next request stay.
  void release();

 private:
  // Beast's completion with the byte count, which the owner has no use for.
  template <class Done>
  static auto without_size(Done&& done) {
    return
        [done = std::forward<Done>(done)](const boost::beast::error_code& error, std::size_t) mutable { done(error); };
  }

  ReadLimits limits_;
  boost::beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
};

}  // namespace platform::http
