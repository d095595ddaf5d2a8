#pragma once
// The one GET that the update check and the download make, as an interface:
// the check and the download decide on status, length and bytes; the HTTPS
// adapter (or a test's stand-in) only carries them. The answer's status and
// announced length come first, so a caller can refuse an answer before any
// of its body; the body is then handed over piece by piece as it arrives,
// so nothing holds more than one piece.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace network::updates {

// Takes the answer's status and its announced exact body length (none when
// it announces none, as with a chunked body) before any of the body; false
// stops the transfer there.
using HeadCheck = std::function<bool(int status, std::optional<std::uint64_t> content_length)>;

struct FetchRequest {
  std::string url;
  std::string accept;  // the Accept header
  // Bounds the wait for the answer and every single wait for the body.
  std::chrono::seconds timeout{0};
  std::optional<std::chrono::seconds> connect_timeout;
  // Keeps the request on this device's own internet connection.
  bool direct_only = false;
  // Called once before the body when set.
  HeadCheck head_check;
};

// Takes one piece of the body with the answer's status; false stops the
// transfer.
using PieceSink = std::function<bool(int status, std::string_view piece)>;

struct Fetched {
  enum class Outcome {
    complete,   // the whole answer arrived
    no_client,  // the client could not be built
    no_answer,  // no answer: connection, TLS or time-out before any byte
    broken,     // the body broke off (connection or time-out)
    stopped,    // the head check or the sink asked to stop
  };
  Outcome outcome = Outcome::no_answer;
  int status = 0;  // once the answer's status line arrived
};

// Blocking; must refuse every address that is not HTTPS and follow no
// redirect (a redirect is an answer with its 3xx status).
using Fetch = std::function<Fetched(const FetchRequest&, const PieceSink&)>;

}  // namespace network::updates
