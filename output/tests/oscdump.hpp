#pragma once
// oscdump (Debian's liblo-tools) on a loopback UDP port it holds, for the
// tests that read the OSC datagrams a sender makes.

#include <optional>
#include <string>
#include <vector>

#include "platform/tests/udp_ports.hpp"

namespace output::testing {

// Its output lines carry the time tag first; -L keeps them line by line
// on the pipe.
inline std::optional<platform::test::ProgramOnPort> start_oscdump() {
  return platform::test::program_on_free_udp_port([](std::uint16_t port) {
    return std::vector<std::string>{"/usr/bin/oscdump", "-L", std::to_string(port)};
  });
}

}  // namespace output::testing
