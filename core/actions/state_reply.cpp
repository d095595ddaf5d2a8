#include "core/actions/state_reply.hpp"

#include "core/view/library_view.hpp"

namespace core {

json::Value state_view(ActionCall& call) { return library_view(call.live, unix_time_now(call.inputs.platform)); }

}  // namespace core
