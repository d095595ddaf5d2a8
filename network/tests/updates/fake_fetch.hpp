#pragma once
// A scripted answer for the update check and the download, standing in for
// the HTTPS client: status, announced length and the body's pieces.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "network/updates/fetch.hpp"

namespace network::updates::testing {

struct Script {
  Fetched::Outcome outcome = Fetched::Outcome::answered;
  int status = 200;
  std::optional<std::uint64_t> content_length;
  std::vector<std::string> pieces;
  bool fail_after_pieces = false;
};

class ScriptedBody final : public FetchedBody {
 public:
  explicit ScriptedBody(Script script)
      : pieces_(script.pieces.begin(), script.pieces.end()), fail_(script.fail_after_pieces) {}
  std::optional<std::size_t> read(std::span<char> buffer) override {
    if (pieces_.empty()) return fail_ ? std::nullopt : std::optional<std::size_t>(0);
    std::string& piece = pieces_.front();
    const std::size_t n = std::min(piece.size(), buffer.size());
    std::copy_n(piece.data(), n, buffer.data());
    piece.erase(0, n);
    if (piece.empty()) pieces_.pop_front();
    return n;
  }

 private:
  std::deque<std::string> pieces_;
  bool fail_;
};

// Answers every request with the script and remembers the requests.
struct ScriptedFetch {
  Script script;
  std::vector<FetchRequest> requests;

  Fetch fetch() {
    return [this](const FetchRequest& request) {
      requests.push_back(request);
      Fetched answer{.outcome = script.outcome, .status = script.status, .content_length = script.content_length};
      if (script.outcome == Fetched::Outcome::answered) answer.body = std::make_unique<ScriptedBody>(script);
      return answer;
    };
  }
};

}  // namespace network::updates::testing
