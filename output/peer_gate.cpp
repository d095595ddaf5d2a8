/*
 * Supplies a peer gate for a device that is on its own: its answers are fixed, permit output and
 * list no peers. Output code can thus ask the same questions with or without a band.
 */
#include "output/peer_gate.hpp"

#include "output/messages.hpp"
#include "platform/threads/guarded.hpp"

namespace output {
namespace {

class AloneInBand final : public PeerGate {
 public:
  AloneInBand(std::string id, std::string name) : id_(std::move(id)), name_(std::move(name)) {}
  core::Result<bool> device_recently_seen() override { return false; }
  core::Result<bool> output_allowed() override { return true; }
  core::Result<void> check_midi_role() override { return core::ok(); }
  core::Result<core::json::Value> status_snapshot() override {
    // The device names itself as the root, in line with `check_midi_role`, which always succeeds
    // here.
    core::json::Value owner = {{"root", id_}, {"transfers", core::json::Value::array()}, {"conflict", false}};
    return core::json::Value{{"id", id_},
                             {"name", name_},
                             {"configured", false},
                             {"peers", core::json::Value::array()},
                             {"cue_owner", std::move(owner)}};
  }
  // The hook is dropped, as nothing in this class would call it.
  core::Result<void> set_output_stop_hook(StopHook) override { return core::ok(); }
  core::Result<core::json::Value> with_leader_action(const LeaderWork& work) override {
    // Held until `work` returns, so `work` must not enter this method again.
    auto held = leader_action_.lock();
    if (held.poisoned()) return core::fail(std::string(messages::band_restart));
    return work();
  }
  // Without a band key nobody is followed.
  FollowedShow followed_show() override { return {}; }
  std::optional<core::json::Value> sample_source_choice() override { return std::nullopt; }

 private:
  std::string id_;
  std::string name_;
  platform::Guarded<> leader_action_;
};

}  // namespace

// Each gate has its own lock; callers that must exclude each other share one gate.
std::shared_ptr<PeerGate> alone_in_band(std::string device_id, std::string device_name) {
  return std::make_shared<AloneInBand>(std::move(device_id), std::move(device_name));
}

}  // namespace output
