#include "core/actions/state_reply.hpp"

#include "core/view/library_view.hpp"

namespace core {

json::Value state_view(ActionCall& call) {
  return state_view(call.live, call.inputs, unix_time_now(call.inputs.platform));
}

json::Value state_view(const LiveLibrary& live, ActionInputs& inputs, std::uint64_t now) {
  if (inputs.state_views != nullptr) return inputs.state_views->state_view(live, now);
  return library_view(live, now);
}

}  // namespace core
