#pragma once
// The online link of a linked device for the targets of the web service's
// replies: sync is on with a token, the service answers with the replies
// the input makes, and the library is a copy of the band library that
// saves nowhere.

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cloud/shared_state.hpp"
#include "core/following/library_digest.hpp"
#include "fuzz/fuzz_support.hpp"

namespace fuzz {

// The reply that the bits of `first` make of `body`: the low three pick the
// status, the next a body that broke off, the next a declared length that
// is the body's, and the next no answer at all.
[[nodiscard]] inline std::optional<cloud::Reply> service_reply(std::uint8_t first, std::string body) {
  constexpr long statuses[] = {200, 200, 200, 204, 404, 401, 409, 503};
  if ((first & 0x20) != 0) return std::nullopt;
  cloud::Reply reply{statuses[first & 7], std::nullopt, std::move(body), (first & 8) != 0};
  if ((first & 0x10) != 0) reply.declared_length = reply.body.size();
  return reply;
}

// Answers the requests with the replies in turn, the last one from then on,
// each cut at the request's cap; keeps every request.
class ScriptedReplies final : public cloud::Transport {
 public:
  explicit ScriptedReplies(std::vector<std::optional<cloud::Reply>> replies) : replies_(std::move(replies)) {}
  std::optional<cloud::Reply> send(const cloud::Request& request, std::size_t body_cap) override {
    auto reply = replies_.at(std::min(requests.size(), replies_.size() - 1));
    requests.push_back(request);
    if (reply && reply->body.size() > body_cap) reply->body.resize(body_cap);
    return reply;
  }
  std::vector<cloud::Request> requests;

 private:
  std::vector<std::optional<cloud::Reply>> replies_;
};

class LinkedLibrary final : public core::view::SharedLibrary, public core::view::LibraryAccess {
 public:
  explicit LinkedLibrary(const BandLibrary& from) : band(from) {}
  core::Result<core::json::Value> with_lock(const Work& work) override { return work(*this); }
  core::Result<core::json::Value> run_action(std::string_view path, core::json::Value body) override {
    return band.run(path, std::move(body));
  }
  std::string library_digest() const override { return core::following::library_digest(band.live.document()); }
  core::Result<core::json::ObjectPieces> status_view() override { return core::json::ObjectPieces(); }
  core::live::LiveLibrary* live_library() override { return &band.live; }

  BandLibrary band;
};

struct CloudLink {
  CloudLink(const BandLibrary& band, std::vector<std::optional<cloud::Reply>> replies)
      : service(std::make_shared<ScriptedReplies>(std::move(replies))),
        library(std::make_shared<LinkedLibrary>(band)),
        shared("", service, service, library, linked(), still_surroundings()) {}

  // The clocks stand still: the monotonic one here, the wall clock at the
  // band library's own time.
  static constexpr cloud::MonotonicTime now = cloud::MonotonicTime{} + std::chrono::hours(1);

  [[nodiscard]] static cloud::Config settings() { return linked().settings(); }
  [[nodiscard]] static std::string url_of(std::string_view route) {
    return "https://divadi.nl/api/bandapp/v1/" + std::string(route);
  }

  std::shared_ptr<ScriptedReplies> service;
  std::shared_ptr<LinkedLibrary> library;
  cloud::SharedState shared;

 private:
  static cloud::Record linked() {
    cloud::Record record;
    record.enabled = true;
    record.origin = "https://divadi.nl";
    record.token = "divadi_token1_" + std::string(64, 'a');
    return record;
  }
  static cloud::Surroundings still_surroundings() {
    return cloud::Surroundings{
        [] { return false; },
        [] { return false; },
        []() -> std::optional<core::json::Value> { return std::nullopt; },
        [] { return now; },
        []() -> std::optional<std::uint64_t> { return 1'714'000'000; },
    };
  }
};

}  // namespace fuzz
