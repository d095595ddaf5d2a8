#pragma once
// Runs a test body in a child process inside a network namespace of its
// own, with only the loopback interface, up and taking multicast, so that
// whatever the body multicasts never leaves it.

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/tests/namespace_child.hpp"

namespace output::testing {

using NetnsOutcome = platform::testing::NamespaceOutcome;

// `body` runs in the child and returns its failure text, empty for success.
inline NetnsOutcome run_in_network_namespace(const std::function<std::string()>& body) {
  const auto loopback = []() -> std::string {
    return std::system(
               "ip link set lo up && ip link set lo multicast on && "
               "ip addr add 10.0.0.5/32 dev lo && ip route add 224.0.0.0/4 dev lo") == 0
               ? ""
               : "ip could not set up the namespace's loopback";
  };
  return platform::testing::run_in_new_namespace(loopback, body);
}

}  // namespace output::testing
