/*
 * Maps each app to its id, display name and override variable, and derives from them its data
 * folder and the way back from id to app. One table serves all these lookups, so the names cannot
 * drift apart. The background test takes its inputs as parameters; the overload without parameters
 * feeds it this process's own.
 */
#include "network/companion/apps.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/data_folder.hpp"

namespace network::companion {
namespace {

struct AppNames {
  std::string_view id;
  std::string_view display;
  const char* variable;
};

// The enum value is the index, so the rows must stay in the order of CompanionApp: recorder is 2
// and reads the third row.
const AppNames& names_of(CompanionApp app) {
  static constexpr std::array<AppNames, 3> table{{
      {"setlist", "Zezododa", "DIVADI_SHOW_DATA"},
      {"mixlane", "Mixlane", "MIXLANE_NATIVE_DATA"},
      {"recorder", "Recorder", "DIVADI_RECORDER_DATA"},
  }};
  return table[static_cast<std::size_t>(app)];
}

// This process's arguments after the program name, from the kernel's copy.
std::vector<std::string> own_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t start = 0;
  // Each argument ends with a NUL. "prog\0-x\0" has 8 bytes: "prog" ends at 4, "-x" at 7, and
  // start becomes 8, which ends the loop without an empty last argument.
  while (start < all.size()) {
    const auto end = all.find('\0', start);
    arguments.push_back(all.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

}  // namespace

std::string_view app_id(CompanionApp app) { return names_of(app).id; }
std::string_view display_name(CompanionApp app) { return names_of(app).display; }
const char* override_variable(CompanionApp app) { return names_of(app).variable; }

std::optional<CompanionApp> app_from_id(std::string_view id) {
  for (const auto app : all_apps) {
    if (app_id(app) == id) return app;
  }
  return std::nullopt;
}

core::Result<std::string> app_data_dir(CompanionApp app) {
  const auto sources = platform::data_folder_sources_from_environment(override_variable(app));
  return platform::resolve_data_folder(sources, std::string(platform::data_folder_prefix) + std::string(app_id(app)));
}

bool is_background_start(const std::optional<std::string>& background_variable,
                         const std::vector<std::string>& arguments) {
  if (background_variable == "1") return true;
  return std::find(arguments.begin(), arguments.end(), "--divadi-background") != arguments.end();
}

bool is_background_start() {
  const char* variable = std::getenv("DIVADI_BACKGROUND");
  return is_background_start(variable ? std::optional<std::string>(variable) : std::nullopt, own_arguments());
}

}  // namespace network::companion
