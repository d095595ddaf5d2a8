#pragma once
// Writing output routes as text with their members in declared order: the
// whole of output.json, and the pieces the send journal's writer shares.

#include <cstdint>
#include <string>

#include "core/json/object_text.hpp"
#include "core/result.hpp"
#include "core/text/ipv4.hpp"
#include "output/routes/route.hpp"

namespace output {

// The compact array of route objects, `[]` for none. Fails only when a text
// is not UTF-8, which nothing read from JSON can be.
[[nodiscard]] core::Result<std::string> routes_json(const RouteList& routes);

// Appends the target as one object with all five members in order.
void target_json(const Target& target, std::string& out);

// The members shared with the journal's packets.
void write_host(core::json::ObjectText& object, const core::text::Ipv4& host);
void write_port(core::json::ObjectText& object, std::uint16_t port);
// Leaves `android` out when there is no target.
void write_android(core::json::ObjectText& object, const std::optional<Target>& target);

}  // namespace output
