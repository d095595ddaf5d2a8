/*
 * Connects the bridge's browser streams to the web assistant. At start the stored records are
 * loaded into a shared state, together with a callback that looks up the device name and online
 * token whenever it runs. Each request then passes its checks on the caller's thread, and only an
 * admitted one is handed to a worker with its own copy of the path and a share in the stream and
 * the state.
 */
#include "app/services/web_assistant.hpp"

#include <algorithm>

#include "app/bridge_routes/messages.hpp"
#include "app/host_name.hpp"
#include "app/member_profile/identity_checks.hpp"
#include "app/messages.hpp"
#include "core/maker_origin.hpp"
#include "mirl/web/admission.hpp"
#include "mirl/web/maintenance.hpp"
#include "mirl/web/request_check.hpp"
#include "mirl/web/store_changes.hpp"
#include "mirl/web/web_hash.hpp"

namespace app {
namespace {

// The bridge's stream as the assistant sends on it.
class BridgeBrowserStream final : public mirl::web::BrowserStream {
 public:
  // Shares ownership of the sender, so the stream object lasts as long as the worker holds this
  // adapter.
  explicit BridgeBrowserStream(std::shared_ptr<browser_bridge::stream::StreamSender> sender)
      : sender_(std::move(sender)) {}
  bool closed() const override { return sender_->closed(); }
  bool send_event(std::string_view name, core::json::Value data) override {
    return browser_bridge::stream::send_event(*sender_, name, std::move(data));
  }

 private:
  std::shared_ptr<browser_bridge::stream::StreamSender> sender_;
};

// The link rules of the grant for this path.
core::Result<void> check_link(const mirl::web::WebAssistantState& state, const browser_bridge::server::Claims& claims,
                              std::string_view path) {
  if (claims.service != state.service_name) return core::fail(message::assistant_link_of_other_app);
  // A "setlist" grant stands for the whole band, so one that names a member is refused.
  if (claims.service == "setlist" && claims.member) return core::fail(message::assistant_link_of_other_app);
  // The member's presence is tested before it is read; a "mix" grant without a member, or with one
  // outside the roster, is refused.
  if (claims.service == "mix" && !(claims.member && member_profile::is_roster_member(*claims.member)))
    return core::fail(message::assistant_link_of_other_app);
  const bool personal = claims.service == "mix";
  if ((path == "mirl/help-prepare" || path == "mirl/help-execute") && !personal)
    return core::fail(message::help_needs_personal_link);
  // Both conditions must hold: a writable "setlist" grant asking for "mirl/evening" is still
  // refused, because it is not personal. Paths named in neither test need only the service rules
  // above.
  if ((path == "mirl/agenda-prepare" || path == "mirl/agenda-execute" || path == "mirl/evening") &&
      !(personal && claims.writable))
    return core::fail(message::agenda_needs_writable_link);
  return core::ok();
}

}  // namespace

mirl::web::ServiceAccessCallback web_link_context(std::weak_ptr<LibraryState> library,
                                                  std::weak_ptr<CloudWorker> cloud) {
  // The callback is stored in the assistant's state, so strong references here would keep the
  // library and the cloud worker alive as long as that state.
  return [library = std::move(library), cloud = std::move(cloud)]() -> core::Result<mirl::web::ServiceAccess> {
    const auto live = library.lock();
    if (!live) return core::fail(bridge_routes::messages::app_stopped);
    std::string name;
    {
      // The lock covers only reading the name, which is kept in a string outside the block; the
      // library is free again before the cloud worker is asked for its token.
      auto held = live->lock();
      if (held.poisoned()) return core::fail(bridge_routes::messages::app_stopped);
      name = (*held)->library_facts(0).name;
    }
    const auto worker = cloud.lock();
    // A stopped worker and a device without a token end in the same refusal.
    auto token = worker ? worker->access_token() : std::nullopt;
    if (!token) return core::fail(message::assistant_needs_online_link);
    return mirl::web::ServiceAccess{std::string(core::maker_origin), std::move(*token), std::move(name)};
  };
}

std::shared_ptr<mirl::web::WebAssistantState> start_web_assistant(const std::string& data_folder,
                                                                  std::weak_ptr<LibraryState> library,
                                                                  std::weak_ptr<CloudWorker> cloud) {
  const auto path = data_folder + "/mirl-web.json";
  auto store = mirl::web::load_web_store(path);
  if (!store) return nullptr;
  auto state = std::make_shared<mirl::web::WebAssistantState>(path, "setlist", std::move(*store),
                                                              web_link_context(std::move(library), std::move(cloud)));
  // Runs before the upkeep thread exists, so this first pruning does not compete with it for the
  // store.
  mirl::web::prune_expired_records(*state);
  // Without its upkeep the store would grow without end: the assistant stays off.
  if (!mirl::web::start_store_maintenance(state)) return nullptr;
  return state;
}

core::Result<void> web_assistant_request(const std::shared_ptr<mirl::web::WebAssistantState>& state,
                                         const browser_bridge::server::Claims& claims,
                                         const std::optional<std::string>& device_name, std::string_view path,
                                         const core::json::Value& body,
                                         std::shared_ptr<browser_bridge::stream::StreamSender> stream) {
  // A turn's events have nowhere to go without the browser's stream.
  if (!state || !stream) return core::fail(message::web_assistant_unavailable);
  // Read once at admission: this function does not look at the flag again after this line.
  if (state->paused.load()) return core::fail(message::web_assistant_paused);
  CORE_CHECK(check_link(*state, claims, path));
  // Access comes before the body check, so a device without an online link hears that first, even
  // when the request itself is malformed too.
  CORE_TRY(auto access, state->access());
  if (const auto refused = mirl::web::check_web_request(path, body)) return core::fail(*refused);
  // Issuer and grant id together identify the requester; admission and the worker get the same
  // key.
  const auto key = mirl::web::web_hash(claims.issuer, claims.id);
  CORE_TRY(auto slot, mirl::web::admit_web_request(state, key, path, body));
  // The worker may still run after this function has returned, so the path is copied out of the
  // caller's view. A missing device name becomes an empty text.
  mirl::web::WebRequest request{
      claims.issuer, claims.expires, claims.member, clean_text(device_name.value_or(""), 40), std::string(path), body};
  // The admission slot moves into the worker's job instead of ending with this function, so it
  // stays taken while the job holds it.
  return mirl::web::spawn_turn_worker({std::move(slot), std::make_shared<BridgeBrowserStream>(std::move(stream)), key,
                                       std::move(access), std::move(request), state});
}

}  // namespace app
