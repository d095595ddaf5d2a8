/*
 * Makes replies through the state views the inputs carry, or straight from the library or document
 * when they carry none, so callers need not know which applies.
 */
#include "core/actions/state_reply.hpp"

#include "core/show/current_song.hpp"
#include "core/view/committed_records.hpp"
#include "core/view/library_view.hpp"

namespace core::actions {

json::Value state_view(live::ActionCall& call) {
  // The library is read during this call, so an action must finish its changes first for the reply
  // to show them.
  return state_view(call.live, call.inputs, live::unix_time_now(call.inputs.platform));
}

json::Value state_view(const live::LiveLibrary& live, live::ActionInputs& inputs, std::uint64_t now) {
  if (inputs.state_views != nullptr) return inputs.state_views->state_view(live, now);
  return view::library_view(live, now);
}

view::ViewCache* kept_view_cache(live::ActionInputs& inputs) {
  return inputs.state_views != nullptr ? inputs.state_views->view_cache() : nullptr;
}

std::vector<std::string> song_position(live::ActionCall& call, std::uint64_t now) {
  if (call.inputs.state_views != nullptr) return call.inputs.state_views->song_position(call.live, now);
  return show::current_song_position(call.document(), now);
}

}  // namespace core::actions
