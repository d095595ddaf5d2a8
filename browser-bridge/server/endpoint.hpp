#pragma once
// Where a bridge of the band can be reached, as the browser learns it.

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/value.hpp"
#include "core/text/ipv4.hpp"

namespace browser_bridge::server {

struct BridgeEndpoint {
  std::string id;
  std::string host;
  std::uint16_t port = 0;
  std::string service;
  std::string root;  // the band root's hash
  std::string namespace_;
  std::vector<core::text::Ipv4> addresses;  // where it was found; never written
  bool operator==(const BridgeEndpoint&) const = default;
};

// A JSON array of {id, host, port, service, root, namespace}.
[[nodiscard]] core::json::Value endpoint_to_json(const std::vector<BridgeEndpoint>& endpoints);

}  // namespace browser_bridge::server
