/*
 * Loads and saves the route list as a JSON file. Loading chains a bounded read, a JSON parse, the
 * record reader and the rule check; an absent file ends it quietly, and a break anywhere else
 * gives the one damaged result. Saving does not run the rule check, so the list must have passed
 * validate_routes beforehand, or the next load refuses the file.
 */
#include "output/routes/route_file.hpp"

#include "core/files/atomic_write.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/reader.hpp"
#include "output/routes/limits.hpp"
#include "output/routes/messages.hpp"
#include "output/routes/route_check.hpp"
#include "output/routes/route_reader.hpp"
#include "output/routes/route_writer.hpp"

namespace output {
namespace {

LoadedRoutes damaged() { return {{}, std::string(messages::config_damaged)}; }

}  // namespace

LoadedRoutes load_routes(const std::string& config_path) {
  using Outcome = core::files::LimitedRead::Outcome;
  auto file = core::files::read_limited(config_path, max_routes_file_bytes);
  if (file.outcome == Outcome::absent) return {};
  if (file.outcome != Outcome::text) return damaged();
  auto document = core::json::read_document(file.text, max_routes_file_bytes);
  if (!document) return damaged();
  auto routes = parse_routes(document->value, &document->notes);
  if (!routes || !validate_routes(*routes)) return damaged();
  return {std::move(routes).value(), {}};
}

core::Result<void> save_routes(const std::string& config_path, const RouteList& routes) {
  const auto folder = core::files::parent_folder(config_path);
  if (folder.empty()) return core::fail(std::string(messages::folder_missing));
  if (!core::files::create_folders(folder)) return core::fail(std::string(messages::routes_not_saved));
  // The text is complete before the file is replaced, so a list that cannot be written leaves the
  // old file as it was.
  CORE_TRY(const auto text, routes_json(routes));
  if (!core::files::replace_file(config_path, core::files::temporary_path(config_path), text))
    return core::fail(std::string(messages::routes_not_saved));
  return core::ok();
}

}  // namespace output
