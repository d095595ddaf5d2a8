#pragma once
// The one GET that the update check and the download make, as an interface:
// the check and the download decide on status, length and bytes; the HTTPS
// adapter (or a test's stand-in) only carries them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace network::updates {

struct FetchRequest {
  std::string url;
  std::string accept;  // the Accept header
  // Bounds the wait for the answer and every single read of the body.
  std::chrono::seconds timeout{0};
  std::optional<std::chrono::seconds> connect_timeout;
  // Keeps the request on this device's own internet connection.
  bool direct_only = false;
};

class FetchedBody {
 public:
  virtual ~FetchedBody() = default;
  // Up to `buffer.size()` bytes: their count, 0 at the end of the body,
  // none when reading failed.
  [[nodiscard]] virtual std::optional<std::size_t> read(std::span<char> buffer) = 0;
};

struct Fetched {
  enum class Outcome { answered, no_client, no_answer };
  Outcome outcome = Outcome::no_answer;
  int status = 0;
  // The announced exact body length, when the answer had one.
  std::optional<std::uint64_t> content_length;
  std::unique_ptr<FetchedBody> body;  // set when answered
};

// Blocking; must refuse every address that is not HTTPS and follow no
// redirect (a redirect is an answer with its 3xx status).
using Fetch = std::function<Fetched(const FetchRequest&)>;

}  // namespace network::updates
