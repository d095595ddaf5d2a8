#pragma once
// Reading output routes from JSON: a request's "routes" member or the text
// of output.json. The field readers are shared with the send journal, whose
// packets carry a host, a port and a `Target` by the same rules.

#include <cstdint>
#include <optional>

#include "core/json/record.hpp"
#include "core/text/ipv4.hpp"
#include "output/routes/route.hpp"

namespace output {

// An array of routes, each an object of the declared members (unknown and
// repeated members refused) or the array of their values, of which the last
// three may be left off. One bad route refuses the whole list. `notes` are
// the reader's annotations when the value came from text.
[[nodiscard]] core::json::Read<RouteList> parse_routes(const core::json::Value& value,
                                                       const core::json::Annotations* notes = nullptr);

[[nodiscard]] core::json::Read<Target> target_from_value(const core::json::Value& value,
                                                         const core::json::Annotations* notes);

// A member holding a dotted-decimal IPv4 text (at most 15 bytes).
[[nodiscard]] core::json::Read<core::text::Ipv4> host_member(const core::json::RecordReader& record, std::size_t index);
// The same, where null and a missing member are none.
[[nodiscard]] core::json::Read<std::optional<core::text::Ipv4>> optional_host_member(
    const core::json::RecordReader& record, std::size_t index);
// A port: a whole number from 0 to 65535 written without fraction or exponent.
[[nodiscard]] core::json::Read<std::uint16_t> port_member(const core::json::RecordReader& record, std::size_t index);
// An Android target, where null and a missing member are none.
[[nodiscard]] core::json::Read<std::optional<Target>> android_member(const core::json::RecordReader& record,
                                                                     std::size_t index);

}  // namespace output
