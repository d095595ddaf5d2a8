#pragma once
// Runs a test body in a child process inside a network namespace of its
// own, joined by a veth pair to a second, named namespace where the body can
// start a peer (`ip netns exec <peer> ...`). This side is 10.77.0.1/24 on
// "dv0", the peer 10.77.0.2/24 on "dv1"; loopback takes no multicast, so
// whatever is multicast crosses the pair and never leaves the two.

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/tests/namespace_child.hpp"

namespace platform::testing {

using VethOutcome = NamespaceOutcome;

inline std::string set_up_pair(const std::string& peer) {
  const std::string in_peer = "ip netns exec " + peer + " ";
  const std::string steps =
      "ip link set lo up && ip netns add " + peer + " && ip link add dv0 type veth peer name dv1 netns " + peer +
      " && ip addr add 10.77.0.1/24 dev dv0 && ip link set dv0 up && " + in_peer + "ip link set lo up && " + in_peer +
      "ip addr add 10.77.0.2/24 dev dv1 && " + in_peer + "ip link set dv1 up";
  return std::system(steps.c_str()) == 0 ? "" : "ip could not set up the veth pair";
}

// `body` gets the peer namespace's name and returns its failure text, empty
// for success.
inline VethOutcome run_on_veth_pair(const std::function<std::string(const std::string&)>& body) {
  const std::string peer = "divadi-peer-" + std::to_string(::getpid());
  return run_in_new_namespace([&] { return set_up_pair(peer); }, [&] { return body(peer); },
                              [&] { (void)std::system(("ip netns delete " + peer + " 2>/dev/null").c_str()); });
}

}  // namespace platform::testing
