#pragma once
// output.json: the route list and nothing else. Read once at start, replaced
// whole by a route save.

#include <string>

#include "core/result.hpp"
#include "output/routes/route.hpp"

namespace output {

struct LoadedRoutes {
  RouteList routes;
  std::string error;  // the start error; empty when the file was usable or absent
};

// No file gives no routes and no error. Any other fault, including one in
// examining the file, gives no routes and "Uitvoerconfiguratie beschadigd;
// bestand behouden, uitvoer uit"; the file is never touched.
[[nodiscard]] LoadedRoutes load_routes(const std::string& config_path);

// Writes the list through output.tmp, flushed and renamed over output.json,
// creating the folder when missing: "Opslagmap ontbreekt" when the path has
// no folder, "Routes ongeldig" when the list cannot be written, "Routes niet
// opgeslagen" when any file step fails (the old file stays whole).
[[nodiscard]] core::Result<void> save_routes(const std::string& config_path, const RouteList& routes);

}  // namespace output
