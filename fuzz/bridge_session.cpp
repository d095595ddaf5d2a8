// A browser session of the test band's bridge on a fixed clock, fed the
// browser's messages of the input: one JSON text a line, where "$EPOCH" and
// "$NONCE" stand for the session's own and "$KEY" for the browser key's
// public point. The first byte picks the road: even, the LAN handshake from
// the first message on; odd, a browser that the harness admitted with its
// own grant and proof, whose further messages are requests; its second bit
// puts a pairing code of 64 "c" on offer (a code taken saves the bridge's
// file, so only some inputs pay for it). Beside it, the request log alone
// takes the same lines.
//
// Without the browser key's proof nothing is served; a request id runs at
// most once; every text sent is a JSON object with a type; an ended session
// sends nothing more. The log keeps order, dispatches an id once and gives
// a repeat its stored reply byte for byte, or the "already handled" answer
// once that reply was dropped.

#include <deque>
#include <map>
#include <set>

#include "browser-bridge/server/session_messages.hpp"
#include "browser-bridge/tests/session_harness.hpp"
#include "core/crypto/sha256.hpp"
#include "core/json/reader.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

using namespace browser_bridge;
using server::SessionEngine;
using Phase = SessionEngine::Phase;
using fuzz::replaced;

struct Band {
  testing::TestBand band;
  testing::TestBridge issued = band.issue();
  testing::ScratchFolder folder;
  testing::BrowserKey key;
};

Band& test_band() {
  static Band band;
  return band;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const auto end = text.find('\n');
    out.emplace_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return out;
}

class Session {
 public:
  explicit Session(bool pairing_offered) {
    auto& band = test_band();
    shared_.path = band.folder.path("browser-bridge.json");
    *shared_.state.lock() = server::Config{testing::identity_of(band.band, band.issued)};
    shared_.web_ui_present = true;
    shared_.local_port = 17775;
    shared_.server_port = 17770;
    shared_.hooks = hooks_;
    shared_.clock = [] { return std::uint64_t(testing::test_now); };
    shared_.interface_addresses = [] { return std::optional(std::vector<core::text::Ipv4>{{127, 0, 0, 1}}); };
    if (pairing_offered)
      *shared_.pairing.lock() = server::PendingPairing{core::crypto::sha256_hex(std::string(64, 'c')), std::nullopt,
                                                       std::nullopt, testing::test_now + 600, true};
    apply(engine_.start());
  }

  // The LAN handshake with a grant of this bridge and the browser key's proof.
  void admit() {
    auto& band = test_band();
    const auto grant = server::create_grant(shared_.state.lock()->identity, testing::browser_id, band.key.public_key,
                                            std::nullopt, true, testing::test_now);
    fuzz::require(static_cast<bool>(grant), "the harness's grant is made");
    receive({{"type", "auth"}, {"grant", server::grant_to_json(*grant)}});
    const auto proof = server::sign_with_bridge_key(
        band.key.pem,
        server::browser_proof_message(grant->payload, band.issued.id, engine_.epoch(), engine_.nonce()));
    receive({{"proof", *proof}});
    fuzz::require(engine_.phase() == Phase::serving, "the harness's browser is admitted");
  }

  void receive(core::json::Value message) {
    now_ += std::chrono::seconds(1);
    apply(engine_.received(std::move(message), now_));
    apply(engine_.tick(now_));
  }

  [[nodiscard]] const SessionEngine& engine() const { return engine_; }
  [[nodiscard]] int routes() const { return hooks_->routes.load(); }

 private:
  void apply(server::SessionStep step) {
    if (ended_) fuzz::require(step.send.empty() && !step.call && !step.end, "an ended session does nothing");
    for (const auto& text : step.send) {
      const auto sent = core::json::read(text, std::size_t(1) << 26);
      fuzz::require(sent && sent->is_object() && core::json::text_member(*sent, "type") != nullptr,
                    "a text sent is an object with a type");
    }
    if (step.end) ended_ = true;
    if (step.call) apply(engine_.app_result((*step.call)(*hooks_)));
  }

  std::shared_ptr<testing::CountingHooks> hooks_ = std::make_shared<testing::CountingHooks>();
  server::BridgeShared shared_;
  server::StreamEnds ends_{std::make_shared<std::atomic<bool>>(false), std::make_shared<stream::StreamChannel>()};
  SessionEngine engine_{std::shared_ptr<server::BridgeShared>(std::shared_ptr<void>(), &shared_), std::nullopt, ends_};
  server::SessionInstant now_{};
  bool ended_ = false;
};

// The request log against a model of what it promises.
class LogModel {
 public:
  // False once the log ended the session.
  bool take(const core::json::Value& message) {
    const auto intake = log_.take(message, "epoch");
    if (intake.kind == server::Intake::Kind::end) return false;
    const auto seq = message.at("seq").get<std::uint64_t>();
    fuzz::require(seq > last_seq_, "sequence numbers rise");
    last_seq_ = seq;
    const std::string id = message.at("id").get<std::string>();
    if (intake.kind == server::Intake::Kind::dispatch) {
      fuzz::require(intake.text == id && dispatched_.insert(id).second, "an id is dispatched once");
      const std::string reply = "reply " + std::to_string(seq);
      log_.store(id, reply);
      stored_.emplace_back(id, reply);
      if (stored_.size() > server::most_stored_replies) stored_.pop_front();
      return true;
    }
    fuzz::require(dispatched_.contains(id), "only a dispatched id is answered");
    const auto kept = std::find_if(stored_.begin(), stored_.end(), [&](const auto& entry) { return entry.first == id; });
    const std::string expected =
        kept != stored_.end() ? kept->second : server::refusal_text(id, messages::already_handled);
    fuzz::require(intake.text == expected, "a repeat gets the stored reply or the already-handled answer");
    return true;
  }

 private:
  server::RequestLog log_;
  std::uint64_t last_seq_ = 0;
  std::set<std::string> dispatched_;
  std::deque<std::pair<std::string, std::string>> stored_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 64 * 1024) return 0;
  const bool admitted = (data[0] & 1) != 0;
  Session session((data[0] & 2) != 0);
  if (admitted) session.admit();
  LogModel model;
  bool log_open = true;
  std::set<std::string> ids;
  for (const auto& line : lines_of(fuzz::text_of(data + 1, size - 1))) {
    const auto with_nonce = replaced(replaced(replaced(line, "$EPOCH", session.engine().epoch()), "$NONCE",
                                              session.engine().nonce()),
                                     "$KEY", test_band().key.public_key);
    const auto message = core::json::read(with_nonce, with_nonce.size());
    if (!message) continue;
    if (const auto* id = core::json::text_member(*message, "id")) ids.insert(*id);
    session.receive(*message);
    if (log_open) {
      const auto own_epoch = core::json::read(replaced(line, "$EPOCH", "epoch"), line.size());
      log_open = own_epoch && model.take(*own_epoch);
    }
  }
  if (!admitted) fuzz::require(session.engine().phase() != Phase::serving && session.routes() == 0,
                               "nothing is served without the browser key's proof");
  fuzz::require(session.routes() <= static_cast<int>(ids.size()), "a request id runs at most once");
  return 0;
}
