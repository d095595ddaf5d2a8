#include "core/actions/state_reply.hpp"

#include "core/show/current_song.hpp"
#include "core/view/library_view.hpp"

namespace core {

json::Value state_view(ActionCall& call) {
  return state_view(call.live, call.inputs, unix_time_now(call.inputs.platform));
}

json::Value state_view(const LiveLibrary& live, ActionInputs& inputs, std::uint64_t now) {
  if (inputs.state_views != nullptr) return inputs.state_views->state_view(live, now);
  return library_view(live, now);
}

std::vector<std::string> song_position(ActionCall& call, std::uint64_t now) {
  if (call.inputs.state_views != nullptr) return call.inputs.state_views->song_position(call.live, now);
  return current_song_position(call.document(), now);
}

}  // namespace core
