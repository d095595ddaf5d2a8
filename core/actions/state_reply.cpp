#include "core/actions/state_reply.hpp"

#include "core/view/library_view.hpp"

namespace core::actions {

json::Value state_view(live::ActionCall& call) {
  return view::library_view(call.live, live::unix_time_now(call.inputs.platform));
}

}  // namespace core::actions
