/*
 * Sends a request and returns the whole reply in memory, and looks up headers in the raw block of
 * a reply. Each send uses a fresh curl handle prepared with the client's settings and the pool
 * made in its constructor. That pool is shared with the readers that Client::open makes, so it
 * lives until the last of them is gone.
 */
#include "network/https/client.hpp"

#include <charconv>
#include <mutex>

#include "core/text/ascii.hpp"
#include "network/https/curl_request.hpp"

namespace network::https {
namespace {

void initialise_curl_once() {
  static std::once_flag once;
  // Clients built at the same time on several threads wait here until the one initialisation is
  // done.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

// Returns the first match, as a view into raw_headers that is valid only while this Response keeps
// them. "Content-Length: 42\r\n" gives "42".
std::optional<std::string_view> Response::header(std::string_view name) const {
  std::string_view rest = raw_headers;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && core::text::ascii::equal_ignoring_case(line.substr(0, colon), name))
      return trimmed(line.substr(colon + 1));
  }
  return std::nullopt;
}

std::optional<std::uint64_t> Response::content_length() const {
  const auto text = header("Content-Length");
  if (!text) return std::nullopt;
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), length);
  // The whole value must be a number that fits 64 bits: "42" gives 42, while "42abc", an empty
  // value or an overflow gives none.
  if (text->empty() || error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return length;
}

Client::Client(ClientSettings settings) : settings_(std::move(settings)) {
  // curl must be initialised before the pool is made.
  initialise_curl_once();
  pool_ = std::make_shared<detail::Pool>();
}

core::Expected<Response, Error> Client::send(const Request& request) const {
  detail::CurlHandle handle;
  detail::Transfer transfer{request, settings_.reply_limit + 1, {}};
  if (auto error = detail::prepare(handle, settings_, *pool_, request, transfer)) return core::unexpected(*error);
  const CURLcode code = detail::perform(handle, *settings_.stop, transfer);
  return detail::finish(handle.curl, code, transfer);
}

core::Expected<Response, Error> send(const ClientSettings& settings, const Request& request) {
  // Makes a new Client, and so a new pool, for each call; repeated requests share more through one
  // kept Client.
  return Client(settings).send(request);
}

}  // namespace network::https
