/*
 * Gathers the status document in three stages that never hold the library lock and the output lock
 * together. What the library knows is copied out under its own lock, then the peer service is
 * asked about permission and the cue's holder, and last the output lock is taken to read routes,
 * sessions and jobs. A refused permission becomes a member of the document, while a failing lock,
 * library or peer snapshot ends the call with that failure.
 */
#include "output/service.hpp"

#include "core/json/equal.hpp"
#include "output/routes/limits.hpp"
#include "output/routes/messages.hpp"
#include "output/state/status_records.hpp"
#include "output/state/view_lookup.hpp"

namespace output {
namespace {

namespace msg = messages;
using core::json::Value;

// Carries the library's values out of `with_library`, so they can be used after its lock is
// released.
struct LibraryPart {
  Value navigation;
  bool automatic = false;
};

Value navigation_of(core::live::LiveLibrary& live, std::uint64_t generation) {
  const auto& sends = live.preset_sends;
  // Sends of another generation or another preset context no longer describe the current song, so
  // they show as no index and no pairs.
  if (sends.generation != generation || sends.context != core::following::preset_context_value(live))
    return {{"index", nullptr}, {"pairs", Value::object()}};
  Value pairs = Value::object();
  for (const auto& [id, on] : sends.pair_sides) pairs[id] = on;
  return {{"index", sends.last_sent ? Value(*sends.last_sent) : Value()}, {"pairs", std::move(pairs)}};
}

// Who holds the MIDI role, and its name, from the peer status.
struct CueOwner {
  bool owns = false;
  std::string name;
};

CueOwner cue_owner_of(const Value& snapshot) {
  const Value& record = member_or_null(snapshot, "cue_owner");
  const Value& transfers = member_or_null(record, "transfers");
  // The latest transfer decides, and the root only when there is none: root A with transfers to B
  // and then C gives C.
  const Value& owner = transfers.is_array() && !transfers.empty() ? member_or_null(transfers.back(), "to")
                                                                  : member_or_null(record, "root");
  const Value& own_id = member_or_null(snapshot, "id");
  const bool conflict = member_or_null(record, "conflict") == Value(true);
  CueOwner out;
  // The text check keeps a missing owner and a missing own id, both null, from counting as
  // ownership. A record in conflict gives nobody here the role.
  out.owns = owner.is_string() && owner == own_id && !conflict;
  // The name goes by the id alone, so during a conflict this device can be named as holder while
  // `owns` is false.
  if (core::json::same_value(owner, own_id)) {
    out.name = json_name(snapshot).value_or(std::string(msg::this_device));
    return out;
  }
  const Value& peers = member_or_null(snapshot, "peers");
  // A holder that is not among the peers, or has no text as name, is shown as the chosen device
  // being offline.
  const Value* peer = peers.is_array() ? json_id(peers.get_ref<const core::json::Array&>(), owner) : nullptr;
  const auto name = peer ? json_name(*peer) : std::nullopt;
  out.name = name.value_or(std::string(msg::chosen_device_offline));
  return out;
}

}  // namespace

core::Result<Value> OutputService::status_document() {
  CORE_CHECK(lock_state());
  const auto generation = flags_->generation.load();
  LibraryPart library;
  // The results leave through `library`; the returned null only satisfies the signature.
  CORE_CHECK(parts_.library->with_library([&](core::view::LibraryAccess& access) -> core::Result<Value> {
    library.navigation = navigation_of(access.live(), generation);
    library.automatic = access.live().document().trigger_settings.selection_action;
    return Value();
  }));

  // The first obstacle is the one shown: a failed question, then a show mode that may not send,
  // then the MIDI role. The role is not asked for when sending is already refused.
  std::optional<std::string> permission_error;
  if (auto allowed = parts_.peer->output_allowed(); !allowed) {
    permission_error = allowed.error().message;
  } else if (!*allowed) {
    permission_error = std::string(msg::not_a_leader);
  } else if (auto role = parts_.peer->check_midi_role(); !role) {
    permission_error = role.error().message;
  }
  CORE_TRY(const auto snapshot, parts_.peer->status_snapshot());
  const auto owner = cue_owner_of(snapshot);

  CORE_TRY(auto state, lock_state());
  if (state->discovery) rtpmidi::absorb_discoveries(*state->discovery);
  Value doc = Value::object();
  doc["navigation"] = std::move(library.navigation);
  doc["armed"] = flags_->armed.load();
  doc["eligible"] = !permission_error.has_value();
  doc["permission_error"] = core::json::text_or_null(permission_error);
  doc["cue_owner"] = member_or_null(snapshot, "cue_owner");
  {
    auto title = title_status_->lock();
    if (title.poisoned()) return core::fail(std::string(msg::restart));
    doc["local_song"] = *title;
  }
  doc["owns_cue_token"] = owner.owns;
  doc["cue_owner_name"] = owner.name;
  doc["cue_peers"] = member_or_null(snapshot, "peers");
  doc["band_configured"] = member_or_null(snapshot, "configured");
  doc["error"] = state->error;
  doc["routes"] = route_json(state->routes);
  doc["native_connection"] = state->native_connection;
  // Without a browser this is an empty array, not null; "discovering" tells that apart from a
  // search that found nothing.
  doc["discovered"] = state->discovery ? session_json(sessions_json(*state->discovery)) : session_json({});
  doc["active"] = core::json::text_or_null(state->active);
  doc["jobs"] = status_jobs_json(state->journal.jobs, 8);
  doc["automatic"] = library.automatic;
  doc["discovering"] = state->discovery.has_value();
  return doc;
}

}  // namespace output
