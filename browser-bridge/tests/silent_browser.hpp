#pragma once
// A browser that opens a WebSocket and from then on only reads: it never
// answers the bridge's Close frame and keeps its connection until the
// bridge drops it. Over TLS for `/v1/ws`, over plain TCP for `/local/ws`.

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

namespace browser_bridge::testing {

// Far beyond the bridge's few seconds for a closing handshake: only a
// connection it never lets go keeps a test waiting this long.
inline constexpr auto silent_patience = std::chrono::seconds(30);

// The bridge's 3 s for a closing handshake, with slack for a loaded machine:
// how long after its Close frame a silent browser may still hold its slot.
inline constexpr auto close_bound = std::chrono::seconds(8);

template <class Stream>
struct SilentBrowser {
  using Headers = std::vector<std::pair<boost::beast::http::field, std::string>>;

  template <class... Args>
  explicit SilentBrowser(Args&&... args) : stream(std::forward<Args>(args)...) {}

  Stream stream;
  std::string received;                                // every byte after the upgrade answer
  std::optional<boost::beast::error_code> ended;       // how the bridge dropped the connection
  std::chrono::steady_clock::time_point close_came{};  // when the bridge's Close frame arrived
  std::chrono::steady_clock::time_point ended_at{};

  // How long after the bridge's Close frame `at` came: for `ended_at`, how
  // long the bridge held the connection.
  std::chrono::milliseconds after_close(std::chrono::steady_clock::time_point at) const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at - close_came);
  }

  // On a connected `stream`: the upgrade request with `headers` besides its
  // own; the status of the answer.
  unsigned upgrade(std::string_view target, const Headers& headers) {
    namespace http = boost::beast::http;
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::connection, "Upgrade");
    request.set(http::field::upgrade, "websocket");
    request.set(http::field::sec_websocket_version, "13");
    request.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
    for (const auto& [field, value] : headers) request.set(field, value);
    http::write(stream, request);
    boost::beast::flat_buffer after;
    http::response<http::string_body> response;
    http::read(stream, after, response);
    received = boost::beast::buffers_to_string(after.data());
    note_close();
    return response.result_int();
  }

  // Reads whatever comes until the connection ends, on the stream's
  // executor.
  void read_to_end() {
    stream.async_read_some(boost::asio::buffer(chunk_), [this](const boost::beast::error_code& error, std::size_t n) {
      received.append(chunk_.data(), n);
      note_close();
      if (error) {
        ended = error;
        ended_at = std::chrono::steady_clock::now();
        return;
      }
      read_to_end();
    });
  }

 private:
  // The bridge's Close frame carries no reason, so it is these two bytes.
  void note_close() {
    if (close_came == std::chrono::steady_clock::time_point{} &&
        received.find(std::string_view("\x88\x00", 2)) != std::string::npos)
      close_came = std::chrono::steady_clock::now();
  }

  std::array<char, 4096> chunk_{};
};

}  // namespace browser_bridge::testing
