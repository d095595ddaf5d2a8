#pragma once
// The two ends of a band session for the channel's targets: the key, the
// label and both ephemeral keys of the tests' transcript of an independent
// peer, so that a seed cut from that transcript reads and a found input
// replays.

#include <string_view>
#include <utility>

#include "fuzz/fuzz_support.hpp"
#include "network/noise/handshake.hpp"
#include "network/tests/hex.hpp"
#include "network/wire/labels.hpp"

namespace fuzz {

inline const network::noise::Key band_key =
    network::test::array_from_hex<32>("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

[[nodiscard]] inline network::noise::ByteView bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The dialing end (`initiator`) or the accepting one, before either message.
[[nodiscard]] inline network::noise::Handshake band_end(bool initiator) {
  auto end = network::noise::Handshake::start(
      initiator, bytes_of(network::wire::labels::band_session), band_key,
      network::test::array_from_hex<32>(initiator
                                            ? "202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f"
                                            : "4142434445464748494a4b4c4d4e4f505152535455565758595a5b5c5d5e5f60"));
  require(end.has_value(), "a handshake starts");
  return std::move(*end);
}

}  // namespace fuzz
