/*
 * Merges a browser's package into the library and gathers what the browser lacks into one answer.
 * `library_exchange` checks the link's rights and the size, takes the position and status from the
 * peer, and leaves the locked part to `exchange_with_library`. That part returns plain copies, so
 * the follow-up calls and the building of the answer need no library lock.
 */
#include "app/bridge_routes/library_exchange.hpp"

#include "app/bridge_routes/json_forms.hpp"
#include "app/bridge_routes/messages.hpp"

namespace app::bridge_routes {
namespace {

using core::json::Value;

// Carries the results out of the locked part; the JSON members start as null, which is what the
// browser gets when it lacks nothing.
struct Library {
  std::string digest;
  Value store;   // the outgoing package text, or null
  Value agenda;  // the outgoing agenda, or null
  bool changed = false;
};

const std::string* text_member(const Value& body, std::string_view key) {
  if (!body.contains(key) || !body.at(key).is_string()) return nullptr;
  return &body.at(key).get_ref<const std::string&>();
}

Value outgoing_agenda(core::view::LibraryAccess& access, const Value& body) {
  auto* live = access.live_library();
  // The key itself is the request: a body without `agenda_at` gets no agenda, while `agenda_at`
  // set to null gets the current one because it names no known copy.
  if (!body.contains("agenda_at") || live == nullptr || !live->document().online_agenda) return nullptr;
  const auto& agenda = *live->document().online_agenda;
  const auto* known = text_member(body, "agenda_at");
  if (known != nullptr && *known == agenda.fetched_at) return nullptr;
  return agenda_cache_to_json(agenda);
}

core::Result<Library> exchange_with_library(LibraryState& state, const Value& body) {
  auto held = state.lock();
  if (held.poisoned()) return core::fail(messages::library_busy);
  auto& access = **held;
  Library out;
  // Taken before the import, as the only way to tell whether the package changed anything: when
  // the digest is the same afterwards, `changed` stays false and no sync is asked for.
  const auto before = access.library_digest();
  if (const auto* store = text_member(body, "store"))
    CORE_CHECK(access.run_action("sync/import_text", {{"text", *store}}));
  out.digest = access.library_digest();
  out.changed = out.digest != before;
  const auto* known = text_member(body, "digest");
  // Compared with the digest after the import. A browser that sends digest A with a package that
  // moves the library to B gets the export, because its A is no longer current.
  if (known == nullptr || *known != out.digest) {
    CORE_TRY(out.store, access.run_action("sync/export_text", Value::object()));
  }
  out.agenda = outgoing_agenda(access, body);
  return out;
}

}  // namespace

bool is_exchange_body(const Value& body) {
  if (!body.is_object()) return false;
  // An empty object passes, since no key is required. Only the names are tested here; a `store`
  // that is no text is later treated as absent.
  for (const auto& [key, value] : body.items())
    if (key != "store" && key != "digest" && key != "agenda_at") return false;
  return true;
}

core::Result<Value> library_exchange(const RouteServices& services, const browser_bridge::server::Claims& claims,
                                     const Value& body) {
  // Both refusals come before the peer or the library is touched. A package of 6,291,456 bytes is
  // still accepted, one byte more is not.
  if (const auto* store = text_member(body, "store")) {
    if (!claims.writable) return core::fail(messages::read_and_follow_only);
    if (store->size() > most_package_bytes) return core::fail(messages::package_too_large);
  }
  const auto peer = services.peer.lock();
  if (!peer) return core::fail(messages::peer_stopped);
  CORE_TRY(const auto shared, peer->followed_position());
  CORE_TRY(const auto status, peer->status_snapshot());
  const Value leadership = status.is_object() && status.contains("leadership") ? status.at("leadership") : Value();
  const auto library = services.library.lock();
  if (!library) return core::fail(messages::app_stopped);
  CORE_TRY(auto exchanged, exchange_with_library(*library, body));
  // Runs once `exchange_with_library` has returned and its hold on the library lock has ended.
  free_replaced(*library);
  if (exchanged.changed) {
    peer->mark_changed();
    // A cloud worker that is gone is skipped; the exchange succeeds without it.
    if (const auto cloud = services.cloud.lock()) cloud->request_sync();
  }
  // Without a shared position there is no device to look up: source and position become null,
  // `sharing` is false and the default name is used.
  const auto name = shared ? peer_name(status, shared->device) : std::nullopt;
  return Value{{"digest", exchanged.digest},
               {"store", std::move(exchanged.store)},
               {"source", shared ? Value(shared->device) : Value()},
               {"position", shared ? stamped_position_to_json(shared->position) : Value()},
               {"sharing", shared.has_value()},
               {"source_name", name.value_or(std::string(messages::default_source_name))},
               {"leadership", leadership},
               {"agenda", std::move(exchanged.agenda)}};
}

}  // namespace app::bridge_routes
