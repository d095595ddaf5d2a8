/*
 * Joins the band's peer service to the shell, the library and the cloud worker.
 * `start_peer_service` finds the addresses, starts the service with a body for its discovery
 * thread, installs the cloud hook and only then wraps the result. From there the adapter forwards
 * each call to a peer function working on the one shared state, adding the current time where that
 * function needs it. Errors from the peer functions reach the caller unchanged.
 */
#include "app/services/peer_adapter.hpp"

#include "peer/actions/band_join.hpp"
#include "peer/actions/band_link_restore.hpp"
#include "peer/discovery/service_thread.hpp"
#include "peer/actions/network_actions.hpp"
#include "peer/actions/show_mode.hpp"
#include "peer/leader_queries.hpp"
#include "peer/output_permission.hpp"
#include "peer/profile_exchange.hpp"
#include "peer/service.hpp"
#include "peer/soundcheck/soundcheck.hpp"
#include "peer/start/test_switches.hpp"
#include "peer/status_snapshot.hpp"
#include "peer/support/diagnosis_requests.hpp"
#include "peer/support/support_report.hpp"

namespace app {
namespace {

using core::json::Value;

class PeerAdapter final : public PeerService {
 public:
  // The service must not be null, since the methods follow the pointer without a check.
  explicit PeerAdapter(std::unique_ptr<peer::PeerService> service) : service_(std::move(service)) {}

  core::Result<Value> network_action(std::string_view path, const Value& body) override {
    return peer::network_action(service_->shared(), path, body);
  }
  core::Result<Value> status_snapshot() override { return peer::status_snapshot(service_->shared()); }
  core::Result<bool> device_recently_seen() override { return peer::device_recently_seen(service_->shared()); }
  // The gate is handed out as a shared pointer that callers may keep, so it is built from
  // `shared_ref()` instead of the plain reference used by the other methods.
  std::shared_ptr<output::PeerGate> output_gate() override { return peer::output_gate(service_->shared_ref()); }
  core::Result<Value> profile_exchange(std::string_view namespace_name, std::string_view member,
                                       const std::optional<Value>& body) override {
    return peer::profile_exchange(service_->shared(), namespace_name, member, body);
  }
  core::Result<Value> request_diagnosis(std::string_view device, std::string_view member, bool administrator) override {
    // The time is read here at the moment of the call, so the peer function works with a time it
    // is given.
    return peer::support::request_diagnosis(service_->shared(), device, member, administrator, peer::Clock::now());
  }
  core::Result<Value> remote_status(std::string_view member, bool administrator, std::string_view request_id) override {
    return peer::support::remote_status(service_->shared(), member, administrator, request_id, peer::Clock::now());
  }
  core::Result<Value> list_pending_requests() override {
    return peer::support::list_pending_requests(service_->shared(), peer::Clock::now());
  }
  core::Result<Value> answer_diagnosis_request(std::string_view request_id, std::optional<Value> diagnosis) override {
    return peer::support::answer_diagnosis_request(service_->shared(), request_id, std::move(diagnosis),
                                                   peer::Clock::now());
  }
  core::Result<Value> support_report() override {
    return peer::support::support_report(service_->shared(), peer::Clock::now());
  }
  core::Result<void> join_band(std::string_view code, std::string_view leader) override {
    return peer::join_band(service_->shared(), code, leader);
  }
  core::Result<bool> restore_band_link(std::string_view code, std::string_view leader) override {
    return peer::restore_band_link(service_->shared(), code, leader);
  }
  core::Result<std::optional<peer::FollowedPosition>> followed_position() override {
    return peer::followed_position(service_->shared(), peer::Clock::now());
  }
  core::Result<void> ensure_still_leader(std::string_view choice,
                                         const std::optional<core::following::Leader>& presented) override {
    return peer::ensure_still_leader(service_->shared(), choice, presented);
  }
  core::Result<std::optional<core::following::Leader>> leadership() override {
    // `band` holds the lock on the band state until this method returns; a lock that cannot be
    // taken ends the call with its error.
    CORE_TRY(auto band, peer::lock_state(service_->shared().band));
    // The leadership is copied into the result before the guard is released, so the caller can
    // read it without the lock. An empty optional is a successful answer, distinct from a failure.
    return band->settings.leadership;
  }
  core::Result<Value> show_mode(std::string_view browser, const core::following::Leader& presented,
                                const core::show::ShowPosition& position) override {
    return peer::show_mode(service_->shared(), browser, presented, position);
  }
  core::Result<Value> set_mode(std::string_view browser, std::string_view mode,
                               const std::optional<core::following::Leader>& presented) override {
    return peer::set_mode(service_->shared(), browser, mode, presented);
  }
  core::Result<Value> soundcheck_input(const std::optional<Value>& exchange, std::string_view member) override {
    return peer::soundcheck::handle_local_input(service_->shared(), exchange, member, peer::Clock::now());
  }
  core::Result<Value> select_song_as_leader(const core::following::Leader& presented,
                                            const std::function<core::Result<Value>()>& select) override {
    // The library action travels along as a callback, which leaves it to the peer function to
    // place the selection relative to its own handling of `presented`.
    return peer::select_as_leader(service_->shared(), presented, select);
  }
  // Only raises a flag, without touching the library or the band state. Repeated calls before the
  // flag is cleared have the same effect as one.
  void mark_changed() override { service_->shared().changed.store(true); }
  void on_sleep_change(bool asleep) override { peer::set_sleeping(service_->shared(), asleep); }

 private:
  // The adapter is the sole owner of the service, and the references from `shared()` are borrowed
  // from it for the length of a call.
  std::unique_ptr<peer::PeerService> service_;
};

// The hook holds the worker weakly, so the peer state does not keep it alive. Locking it gives a
// strong reference for the duration of the request, and once the worker is gone the hook does
// nothing.
core::Result<void> install_cloud_hook(peer::PeerShared& shared, std::weak_ptr<CloudWorker> cloud) {
  return peer::set_hook<peer::CloudWakeHook>(shared.cloud_wake_hook, [cloud = std::move(cloud)] {
    if (auto worker = cloud.lock()) worker->request_sync();
  });
}

}  // namespace

core::Result<std::shared_ptr<PeerService>> start_peer_service(std::shared_ptr<LibraryState> library,
                                                              const std::string& data_folder,
                                                              core::text::PlatformInputs& inputs,
                                                              std::weak_ptr<CloudWorker> cloud) {
  // The addresses are resolved first, so a failure here returns before any service has been
  // started.
  CORE_TRY(const peer::ServiceAddresses addresses, peer::service_addresses());
  // This second reference to the same library, seen through its `SharedLibrary` base, must be
  // taken before `library` is moved into the start call below.
  std::shared_ptr<core::view::SharedLibrary> sessions = library;
  auto body = [sessions = std::move(sessions)](std::shared_ptr<peer::PeerShared> shared) {
    // `sessions` is copied rather than moved, because captures are const in a lambda that is not
    // mutable. The body therefore keeps its own reference to the library for as long as it exists.
    peer::discovery_thread(std::move(shared), peer::ServiceParts{sessions});
  };
  CORE_TRY(auto service, peer::start_service(std::move(library), data_folder + "/peer.json", addresses.listen,
                                             addresses.discovery, inputs, std::move(body)));
  // The hook needs the shared state of a started service, so it can only be installed now. If that
  // fails, the function returns the error, no adapter is made, and the local `service` is released
  // on the way out.
  CORE_CHECK(install_cloud_hook(service->shared(), std::move(cloud)));
  return std::shared_ptr<PeerService>(std::make_shared<PeerAdapter>(std::move(service)));
}

}  // namespace app
