#pragma once
// Writing output routes as text with their members in declared order: the
// whole of output.json, and the target the send journal's packets carry.

#include <cstdint>
#include <string>

#include "core/result.hpp"
#include "core/text/ipv4.hpp"
#include "output/routes/route.hpp"

namespace output {

// The compact array of route objects, `[]` for none. Fails only when a text
// is not UTF-8, which nothing read from JSON can be.
[[nodiscard]] core::Result<std::string> routes_json(const RouteList& routes);

// Appends the target as one object with all five members in order.
void target_json(const Target& target, std::string& out);

}  // namespace output
