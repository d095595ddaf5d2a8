#pragma once
// One OSC 1.0 message, the whole payload of one UDP datagram: the address,
// the type tags and the arguments, every string closed by NUL and padded
// with NULs to a multiple of 4 bytes, numbers big-endian. No bundles.

#include <string>

#include "core/presets/osc.hpp"
#include "core/result.hpp"

namespace output::codec {

// "OSC-adres ongeldig" for an address that is empty, does not begin with
// "/", is longer than 256 bytes or holds a control or white-space character;
// "OSC-waarde ongeldig" for more than 14 further arguments, further arguments
// without a first, a float that is not finite, or a string longer than 4096
// bytes or holding NUL. The `device` is the route's business and not read.
[[nodiscard]] core::Result<std::string> encode_osc(const core::presets::Osc& osc);

}  // namespace output::codec
