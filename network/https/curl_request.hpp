#pragma once
// What a whole reply (`Client::send`) and a streamed one (`Client::open`)
// share: the curl handle with its lists, what the callbacks of a transfer
// fill in, the options every request gets, and the outcome of a finished
// transfer. Internal to network/https.

#include <curl/curl.h>

#include <array>
#include <mutex>
#include <optional>

#include "network/https/client.hpp"

namespace network::https {

namespace detail {

// The connection pool the handles of one client share.
struct Pool {
  CURLSH* share = curl_share_init();
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

  Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool();
};

struct CurlHandle {
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  curl_slist* proxy_headers = nullptr;
  curl_slist* connect_to = nullptr;
  CurlHandle() = default;
  CurlHandle(const CurlHandle&) = delete;
  CurlHandle& operator=(const CurlHandle&) = delete;
  ~CurlHandle();
};

// What the callbacks of one transfer fill in. `request` must outlive it.
struct Transfer {
  const Request& request;
  // A kept body: its limit + 1. A streamed body: the bytes that may wait for
  // the reader before the transfer pauses.
  std::size_t keep;
  Response response;
  long status = 0;
  bool head_seen = false;
  bool capped = false;
  bool stopped = false;
  // The client's stop ended it.
  bool cancelled = false;
  // The body waits in `response.body` until its reader takes it.
  bool streamed = false;
  bool paused = false;
};

// The longest wait between two moves of a transfer; curl shortens it to
// its own next time-out, and the stop ends it at once.
inline constexpr int longest_wait_ms = 1'000;

// A multi handle that drives one transfer, so that its waits can watch
// the client's stop beside the transfer's sockets.
struct Multi {
  CURLM* multi = curl_multi_init();
  CURL* curl = nullptr;
  Multi() = default;
  Multi(const Multi&) = delete;
  Multi& operator=(const Multi&) = delete;
  ~Multi();
  // False when the handle cannot be driven.
  [[nodiscard]] bool add(CURL* handle);
};

// Moves a transfer on: none while it runs, else the code it ended with. A
// raised stop marks the transfer cancelled and ends it.
[[nodiscard]] std::optional<CURLcode> advance(Multi& multi, const platform::StopDescriptor& stop, Transfer& transfer);

// Waits up to `wait_ms` for the transfer's sockets, or less when the stop
// is raised meanwhile.
void wait_for_sockets(Multi& multi, const platform::StopDescriptor& stop, int wait_ms);

// Runs a whole transfer to its end (or the stop).
[[nodiscard]] CURLcode perform(CurlHandle& handle, const platform::StopDescriptor& stop, Transfer& transfer);

[[nodiscard]] core::Unexpected<Error> failure(ErrorKind kind, std::string detail, long proxy_status = 0);

// Sets every option of `request` on `handle`, with `transfer` as the
// callbacks' record; an error for a request that cannot be formed.
// `settings`, `pool`, `request` and `transfer` must outlive the transfer.
[[nodiscard]] std::optional<Error> prepare(CurlHandle& handle, const ClientSettings& settings, const Pool& pool,
                                           const Request& request, Transfer& transfer);

// The error of a transfer that ended with `code`, if it failed.
[[nodiscard]] std::optional<Error> transfer_error(CURL* curl, CURLcode code, const Transfer& transfer);

// The reply, or the error, of a transfer that ended with `code`.
[[nodiscard]] core::Expected<Response, Error> finish(CURL* curl, CURLcode code, Transfer& transfer);

}  // namespace detail
}  // namespace network::https
