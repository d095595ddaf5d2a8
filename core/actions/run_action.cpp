/*
 * Finds the handler for an action path and calls it. run_action asks handler_of, which tries the
 * prefix families first and then searches the sorted table of exact paths. The handler receives
 * one ActionCall with the live library, path, body, notes and inputs; the path goes along because
 * a family handler serves several actions. An unknown path fails before any handler runs.
 */
#include "core/actions/run_action.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "core/actions/agenda_actions.hpp"
#include "core/actions/deletion_actions.hpp"
#include "core/actions/editing_actions.hpp"
#include "core/actions/identity_actions.hpp"
#include "core/actions/import_actions.hpp"
#include "core/actions/messages.hpp"
#include "core/actions/midi_actions.hpp"
#include "core/actions/selection_actions.hpp"
#include "core/actions/state_reply.hpp"
#include "core/actions/sync_actions.hpp"
#include "core/actions/timing_actions.hpp"
#include "core/actions/management_actions.hpp"
#include "core/scoping/view_actions.hpp"
#include "core/actions/smart_actions.hpp"

namespace core::actions {
namespace {

using Handler = live::ActionResult (*)(live::ActionCall&);

struct Route {
  std::string_view path;
  Handler handler;
};

// Gives state_view, which is also called with other arguments, the exact signature the table
// needs.
live::ActionResult state(live::ActionCall& call) { return state_view(call); }

live::ActionResult view_action(live::ActionCall& call) {
  // Read once and captured by value, so the state in the reply is built for this same moment.
  const std::uint64_t now = live::unix_time_now(call.inputs.platform);
  scoping::ViewInputs inputs{call.wall_clock_ms(),
                             [&](const library::Data&) { return state_view(call.live, call.inputs, now); }};
  // The body is moved out of the call here, so the state callback must not read `call.body`; it
  // uses only the live library, the inputs and `now`.
  return scoping::run_view_action(call.live.library, call.path, std::move(call.body), call.notes, inputs);
}

// Sorted by path, for the binary search below.
constexpr std::array exact_routes{
    Route{"agenda/cache", agenda_cache},
    Route{"agenda/cache_ics", agenda_cache_ics},
    Route{"agenda/feed", agenda_feed},
    Route{"agenda/import_ics", agenda_import_ics},
    Route{"agenda/link_set", agenda_link_set},
    Route{"agenda/preview_ics", agenda_preview_ics},
    Route{"library/import_bandhelper", import_bandhelper},
    Route{"library/import_bundle", import_bundle},
    Route{"library/import_songs", import_songs},
    Route{"library/import_titles", import_titles},
    Route{"library/preview_bandhelper", preview_bandhelper},
    Route{"library/preview_bundle", preview_bundle},
    Route{"link/set", link_set},
    Route{"midi/navigate_preview", midi_navigate_preview},
    Route{"midi/preview", midi_preview},
    Route{"midi/settings", midi_settings},
    Route{"midi/simulate", midi_simulate},
    Route{"midi/trigger_preview", midi_trigger_preview},
    Route{"preset/save", preset_save},
    Route{"set/delete", set_delete},
    Route{"set/duration", set_duration},
    Route{"set/plan", set_plan},
    Route{"set/save", set_save},
    Route{"set/select", set_select},
    Route{"song/delete", song_delete},
    Route{"song/delete_preview", song_delete_preview},
    Route{"song/edit", song_edit},
    Route{"song/presets", song_presets},
    Route{"song/select", song_select},
    Route{"song/step", song_step},
    Route{"state", state},
    Route{"sync/export", sync_export},
    Route{"sync/export_text", sync_export_text},
    Route{"sync/import", sync_import},
    Route{"sync/import_text", sync_import_text},
    Route{"sync/resolve", sync_resolve},
    Route{"sync/versions", sync_versions},
};

// Strictly ascending, so a path listed twice is refused as well. A path sorts before its own
// extensions: "agenda/cache" comes before "agenda/cache_ics". Evaluated while compiling, so a
// misplaced route stops the build instead of being missed by the search.
constexpr bool sorted_by_path() {
  for (std::size_t i = 1; i < exact_routes.size(); ++i)
    if (!(exact_routes[i - 1].path < exact_routes[i].path)) return false;
  return true;
}
static_assert(sorted_by_path());

// The families with handlers of their own; the prefix tests come before the
// exact paths, so "smart/" alone is a smart-list action and "device" none.
Handler family_of(std::string_view path) {
  if (path.starts_with("smart/")) return smart_action;
  if (path.starts_with("device/")) return device_action;
  // Only these paths under "midi/" leave the table; others, such as "midi/preview", are looked up
  // there.
  if (path.starts_with("midi/device/") || path == "midi/preset/delete") return run_device_action;
  if (path.starts_with("view/")) return view_action;
  return nullptr;
}

Handler handler_of(std::string_view path) {
  if (Handler family = family_of(path)) return family;
  // Gives the first route not below the key, which need not be the key itself.
  const auto it = std::lower_bound(exact_routes.begin(), exact_routes.end(), path,
                                   [](const Route& route, std::string_view key) { return route.path < key; });
  // "midi/prev" lands on "midi/preview" and is refused by the comparison; "view" sorts after the
  // last route and gives the end, which must be tested before it is dereferenced.
  return it != exact_routes.end() && it->path == path ? it->handler : nullptr;
}

}  // namespace

live::ActionResult run_action(live::LiveLibrary& live, std::string_view path, json::Value body,
                              live::ActionInputs& inputs, const json::Annotations* notes) {
  const Handler handler = handler_of(path);
  if (handler == nullptr) return fail(messages::unknown_setlist_action);
  // The body is moved, not copied, since the notes are keyed by its storage. `path`, `live` and
  // `inputs` remain the caller's and must outlive the call.
  live::ActionCall call{live, path, std::move(body), notes, inputs};
  return handler(call);
}

}  // namespace core::actions
