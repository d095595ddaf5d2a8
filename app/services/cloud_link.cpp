/*
 * Puts the cloud worker behind the shell's interface and ties it to the peer service. Calls from
 * the shell pass through the adapter to free functions that work on the worker's shared state.
 * After the worker has started, `connect_to_peer` installs two callbacks: one marks the peer's
 * library as changed, the other joins or offers a band link. The callbacks refer to the peer
 * weakly, so neither service keeps the other alive through them.
 */
#include "app/services/cloud_link.hpp"

#include "app/messages.hpp"
#include "cloud/actions.hpp"
#include "cloud/agenda.hpp"
#include "peer/steps/messages.hpp"

namespace app {
namespace {

using core::json::Value;

class CloudLink final : public CloudWorker {
 public:
  explicit CloudLink(std::unique_ptr<cloud::Worker> worker) : worker_(std::move(worker)) {}

  core::Result<Value> handle_action(std::string_view path, const Value& body) override {
    return cloud::handle_action(shared(), path, body);
  }
  void request_sync() override { cloud::request_sync(shared()); }
  core::Result<Value> status() override { return cloud::status(shared()); }
  // Waking asks for a sync itself; falling asleep only has the worker look
  // at the sleep flag again.
  void on_sleep_change(bool) override { shared().raise_wake(); }
  std::optional<std::string> access_token() override { return cloud::access_token(shared()); }
  core::Result<bool> refresh_agenda() override { return cloud::refresh_agenda(shared()); }
  void set_hold(bool held) override { cloud::set_hold(shared(), held); }

  // The reference points into the worker that this adapter owns, so it must not be used after the
  // adapter is released.
  cloud::SharedState& shared() { return worker_->shared(); }

 private:
  std::unique_ptr<cloud::Worker> worker_;
};

// Fails with `missing` when `text_member` finds no text under the key; otherwise returns a copy
// that no longer depends on `value`.
core::Result<std::string> text_of(const Value& value, const char* key, std::string_view missing) {
  const std::string* text = core::json::text_member(value, key);
  if (text == nullptr) return core::fail(std::string(missing));
  return *text;
}

// Anything but a real boolean true counts as off: a non-object, an absent key, or {"enabled": 1}
// all give false.
bool flag_of(const Value& value, const char* key) {
  if (!value.is_object()) return false;
  const auto found = value.find(key);
  return found != value.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

core::Result<std::shared_ptr<CloudWorker>> start_cloud_link(std::shared_ptr<LibraryState> library,
                                                            const std::string& data_folder,
                                                            cloud::WorkerOptions options) {
  CORE_TRY(auto worker, cloud::Worker::start(std::move(library), data_folder + "/cloud.json", std::move(options)));
  return std::shared_ptr<CloudWorker>(std::make_shared<CloudLink>(std::move(worker)));
}

std::shared_ptr<std::function<void()>> sync_on_new_bridge(std::weak_ptr<CloudWorker> cloud) {
  return std::make_shared<std::function<void()>>([cloud = std::move(cloud)] {
    if (const auto worker = cloud.lock()) worker->request_sync();
  });
}

core::Result<void> connect_to_peer(CloudWorker& cloud, const std::weak_ptr<PeerService>& peer) {
  // The cast is unchecked, so `cloud` must be an object that `start_cloud_link` made.
  auto& shared = static_cast<CloudLink&>(cloud).shared();
  CORE_CHECK(cloud::set_library_notifier(shared, [peer] {
    if (auto service = peer.lock()) service->mark_changed();
  }));
  return cloud::set_band_link_handler(
      shared, [peer](const std::optional<cloud::Pairing>& online) { return band_link_handler(peer, online); });
}

core::Result<std::optional<cloud::Pairing>> band_link_handler(const std::weak_ptr<PeerService>& peer,
                                                              const std::optional<cloud::Pairing>& online) {
  const auto service = peer.lock();
  if (service == nullptr) return std::optional<cloud::Pairing>();
  if (online) {
    // A failed join is passed on as the error, while a successful one returns an empty pairing,
    // because there is nothing to offer back.
    CORE_CHECK(service->join_band(online->code, online->leader));
    return std::optional<cloud::Pairing>();
  }
  CORE_TRY(const Value status, service->status_snapshot());
  // Both flags must be on before the band code is requested, so a device that does not publish
  // never asks for it here.
  if (!flag_of(status, "enabled") || !flag_of(status, "publish")) return std::optional<cloud::Pairing>();
  CORE_TRY(const Value reply, service->network_action("peer/code", Value::object()));
  CORE_TRY(auto code, text_of(reply, "code", peer::messages::band_key_missing));
  // The leader is this device's own id from the status: id "d1" with code "k" gives the pairing
  // {"k", "d1"}.
  CORE_TRY(auto leader, text_of(status, "id", message::device_id_missing));
  return std::optional<cloud::Pairing>(cloud::Pairing{std::move(code), std::move(leader)});
}

}  // namespace app
