#pragma once
// A scripted answer for the update check and the download, standing in for
// the HTTPS client: outcome, status, announced length and the body's pieces.

#include <optional>
#include <string>
#include <vector>

#include "network/updates/fetch.hpp"

namespace network::updates::testing {

struct Script {
  Fetched::Outcome outcome = Fetched::Outcome::complete;
  int status = 200;
  std::optional<std::uint64_t> content_length;
  std::vector<std::string> pieces;
};

// Answers every request with the script and remembers the requests. Like
// the client, it shows the head to the request's check before any piece,
// and ends with `stopped` when the check or the sink refuses.
struct ScriptedFetch {
  Script script;
  std::vector<FetchRequest> requests;

  Fetch fetch() {
    return [this](const FetchRequest& request, const PieceSink& sink) {
      requests.push_back(request);
      Fetched answer{.outcome = script.outcome};
      if (script.outcome == Fetched::Outcome::no_client || script.outcome == Fetched::Outcome::no_answer) return answer;
      answer.status = script.status;
      if (request.head_check && !request.head_check(script.status, script.content_length)) {
        answer.outcome = Fetched::Outcome::stopped;
        return answer;
      }
      for (const std::string& piece : script.pieces)
        if (!sink(script.status, piece)) {
          answer.outcome = Fetched::Outcome::stopped;
          return answer;
        }
      return answer;
    };
  }
};

}  // namespace network::updates::testing
