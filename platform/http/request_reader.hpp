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
//        └──────────► read_body ─► body()
//   release() when done with the request: its memory goes at once.
//
// A body of a declared length within the limit is read straight from the
// stream into one buffer of its size, in reads as large as the stream
// gives: no copy through the parser, no growing. A chunked body goes
// through the parser.
//
// Threads: the connection's (one thread or strand). The stream is anything
// whose lowest layer is a `boost::beast::tcp_stream` (plain or TLS).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/buffer.hpp>
#include <boost/asio/read.hpp>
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

  // The body limit from now on, for servers whose routes differ in it: set
  // after read_header, it binds this request's body.
  void set_body_limit(std::size_t bytes) { limits_.body_bytes = bytes; }

  // Reads the request line and headers of the next request; `done(error)`.
  template <class Stream, class Done>
  void read_header(Stream& stream, Done&& done) {
    parser_.emplace();
    declared_.reset();
    declared_size_ = 0;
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
    if (const auto length = declared_length()) {
      read_declared(stream, *length, std::forward<Done>(done));
      return;
    }
    boost::beast::http::async_read(stream, buffer_, *parser_, without_size(std::forward<Done>(done)));
  }

  // After read_header: the request line and headers (the body stays empty
  // there; see body()).
  [[nodiscard]] const Request& request() const { return parser_->get(); }
  // After read_body: the body.
  [[nodiscard]] std::string_view body() const {
    return declared_ ? std::string_view(declared_.get(), declared_size_) : std::string_view(parser_->get().body());
  }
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

  // The body's length when it is declared and within the limit.
  [[nodiscard]] std::optional<std::size_t> declared_length() const;

  // The bytes already buffered, then the rest from the stream. A stream
  // that ends early is a partial message, as the parser would say.
  template <class Stream, class Done>
  void read_declared(Stream& stream, std::size_t length, Done&& done) {
    declared_ = std::make_unique_for_overwrite<char[]>(length);
    declared_size_ = length;
    const auto buffered = std::min(buffer_.size(), length);
    boost::asio::buffer_copy(boost::asio::buffer(declared_.get(), buffered), buffer_.data());
    buffer_.consume(buffered);
    // Each read takes all the stream has, not asio's default 64 KiB.
    const auto as_much_as_there_is = [](const boost::system::error_code& error, std::size_t) -> std::size_t {
      return error ? 0 : std::numeric_limits<std::size_t>::max();
    };
    boost::asio::async_read(stream, boost::asio::buffer(declared_.get() + buffered, length - buffered),
                            as_much_as_there_is,
                            [done = std::forward<Done>(done)](boost::beast::error_code error, std::size_t) mutable {
                              if (error == boost::asio::error::eof) error = boost::beast::http::error::partial_message;
                              done(error);
                            });
  }

  ReadLimits limits_;
  boost::beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  std::unique_ptr<char[]> declared_;  // the body read by its declared length
  std::size_t declared_size_ = 0;
};

}  // namespace platform::http
