#include "core/actions/run_action.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "core/actions/agenda_actions.hpp"
#include "core/actions/deletion_actions.hpp"
#include "core/actions/editing_actions.hpp"
#include "core/actions/identity_actions.hpp"
#include "core/actions/import_actions.hpp"
#include "core/actions/midi_actions.hpp"
#include "core/actions/selection_actions.hpp"
#include "core/actions/state_reply.hpp"
#include "core/actions/sync_actions.hpp"
#include "core/actions/timing_actions.hpp"
#include "core/actions/management_actions.hpp"
#include "core/scoping/view_actions.hpp"
#include "core/actions/smart_actions.hpp"
#include "core/view/library_view.hpp"

namespace core {
namespace {

using Handler = ActionResult (*)(ActionCall&);

struct Route {
  std::string_view path;
  Handler handler;
};

ActionResult state(ActionCall& call) { return state_view(call); }

ActionResult view_action(ActionCall& call) {
  const std::uint64_t now = unix_time_now(call.inputs.platform);
  scopes::ViewInputs inputs{call.wall_clock_ms(), [&](const Data&) { return library_view(call.live, now); }};
  return scopes::run_view_action(call.live.library, call.path, std::move(call.body), call.notes, inputs);
}

// Sorted by path, for the binary search below.
constexpr std::array exact_routes{
    Route{"agenda/cache", actions::agenda_cache},
    Route{"agenda/cache_ics", actions::agenda_cache_ics},
    Route{"agenda/feed", actions::agenda_feed},
    Route{"agenda/import_ics", actions::agenda_import_ics},
    Route{"agenda/link_set", actions::agenda_link_set},
    Route{"agenda/preview_ics", actions::agenda_preview_ics},
    Route{"library/import_bandhelper", actions::import_bandhelper},
    Route{"library/import_bundle", actions::import_bundle},
    Route{"library/import_songs", actions::import_songs},
    Route{"library/import_titles", actions::import_titles},
    Route{"library/preview_bandhelper", actions::preview_bandhelper},
    Route{"library/preview_bundle", actions::preview_bundle},
    Route{"link/set", actions::link_set},
    Route{"midi/navigate_preview", actions::midi_navigate_preview},
    Route{"midi/preview", actions::midi_preview},
    Route{"midi/settings", actions::midi_settings},
    Route{"midi/simulate", actions::midi_simulate},
    Route{"midi/trigger_preview", actions::midi_trigger_preview},
    Route{"preset/save", actions::preset_save},
    Route{"set/delete", actions::set_delete},
    Route{"set/duration", actions::set_duration},
    Route{"set/plan", actions::set_plan},
    Route{"set/save", actions::set_save},
    Route{"set/select", actions::set_select},
    Route{"song/delete", actions::song_delete},
    Route{"song/delete_preview", actions::song_delete_preview},
    Route{"song/edit", actions::song_edit},
    Route{"song/presets", actions::song_presets},
    Route{"song/select", actions::song_select},
    Route{"song/step", actions::song_step},
    Route{"state", state},
    Route{"sync/export", actions::sync_export},
    Route{"sync/export_text", actions::sync_export_text},
    Route{"sync/import", actions::sync_import},
    Route{"sync/import_text", actions::sync_import_text},
    Route{"sync/resolve", actions::sync_resolve},
    Route{"sync/versions", actions::sync_versions},
};

constexpr bool sorted_by_path() {
  for (std::size_t i = 1; i < exact_routes.size(); ++i)
    if (!(exact_routes[i - 1].path < exact_routes[i].path)) return false;
  return true;
}
static_assert(sorted_by_path());

// The families with handlers of their own; the prefix tests come before the
// exact paths, so "smart/" alone is a smart-list action and "device" none.
Handler family_of(std::string_view path) {
  if (path.starts_with("smart/")) return smartlists::run_action;
  if (path.starts_with("device/")) return actions::device_action;
  if (path.starts_with("midi/device/") || path == "midi/preset/delete") return midi_management::run_device_action;
  if (path.starts_with("view/")) return view_action;
  return nullptr;
}

Handler handler_of(std::string_view path) {
  if (Handler family = family_of(path)) return family;
  const auto it = std::lower_bound(exact_routes.begin(), exact_routes.end(), path,
                                   [](const Route& route, std::string_view key) { return route.path < key; });
  return it != exact_routes.end() && it->path == path ? it->handler : nullptr;
}

}  // namespace

ActionResult run_action(LiveLibrary& live, std::string_view path, json::Value body, ActionInputs& inputs,
                        const json::Annotations* notes) {
  const Handler handler = handler_of(path);
  if (handler == nullptr) return fail("Onbekende zezododaactie");
  ActionCall call{live, path, std::move(body), notes, inputs};
  return handler(call);
}

}  // namespace core
