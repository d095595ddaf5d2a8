/*
 * Turns endpoints into the JSON list for the browser, one object each in the order given.
 */
#include "browser-bridge/server/endpoint.hpp"

namespace browser_bridge::server {

core::json::Value endpoint_to_json(const std::vector<BridgeEndpoint>& endpoints) {
  // Made an array at once, so an empty list gives [].
  core::json::Value out = core::json::Value::array();
  for (const auto& e : endpoints)
    out.push_back({{"id", e.id},
                   {"host", e.host},
                   {"port", e.port},
                   {"service", e.service},
                   {"root", e.root},
                   {"namespace", e.namespace_}});
  return out;
}

}  // namespace browser_bridge::server
