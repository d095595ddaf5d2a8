#pragma once
// Ends a connection whose peer may still be sending: the body of a request
// that was refused on its headers, say. Closing at once would make the
// system answer the unread bytes with a reset, and the peer, still busy
// sending, would see the reset instead of our answer. So our side is shut
// for sending, and what still comes in is read into a small buffer and
// dropped, until the peer closes or `time` is over.
//
// Threads: the connection's. `done()` is called when the socket is closed;
// the owner keeps the stream alive until then (through `done`'s captures).

#include <array>
#include <chrono>
#include <memory>
#include <utility>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>

namespace platform::http {

namespace detail {

template <class Done>
struct Drain {
  boost::beast::tcp_stream& stream;
  std::shared_ptr<std::array<char, 4096>> dropped;  // on the heap: a pending read points into it
  Done done;

  void operator()(const boost::beast::error_code& error = {}, std::size_t = 0) {
    if (error) {
      boost::beast::error_code ignored;
      stream.socket().close(ignored);
      done();
      return;
    }
    stream.async_read_some(boost::asio::buffer(*dropped), std::move(*this));
  }
};

}  // namespace detail

// Waits for the write of the answer to be complete before it is called.
template <class Done>
void close_lingering(boost::beast::tcp_stream& stream, std::chrono::steady_clock::duration time, Done done) {
  boost::beast::error_code ignored;
  stream.socket().shutdown(boost::asio::socket_base::shutdown_send, ignored);
  stream.expires_after(time);
  detail::Drain<Done>{stream, std::make_shared<std::array<char, 4096>>(), std::move(done)}();
}

}  // namespace platform::http
