/*
 * Starts the shared same-computer link server with this link's own file name, channel label,
 * messages, request check and actor filter, and returns its result unchanged.
 */
#include "mirl/local/server.hpp"

#include "mirl/local/endpoint.hpp"
#include "mirl/local/messages.hpp"
#include "mirl/local/tool_request.hpp"
#include "network/wire/labels.hpp"

namespace mirl::local {

core::Result<std::shared_ptr<LocalLinkServer>> start_link_server(const std::string& folder, ActivityCheck is_active,
                                                                 RequestHandler handler) {
  // Filled by position, so the values must keep the order of LinkSetup's fields; the two messages
  // share a type, and swapping them would still compile.
  network::local_link::LinkSetup setup{link_file_name,
                                       network::wire::labels::assistant_tools,
                                       messages::link_not_started,
                                       messages::link_not_available,
                                       check_tool_request,
                                       [](std::string_view actor) { return actor.starts_with(own_actor_prefix); }};
  return network::local_link::start(folder, std::move(setup), std::move(is_active), std::move(handler));
}

}  // namespace mirl::local
