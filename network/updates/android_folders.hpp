#pragma once
// The clean-up after an Android download: each package lives alone in an
// "update-<uuid>" folder of the managed folder; after a new one arrives the
// two newest earlier folders stay and older ones go. A folder that holds
// anything but one "update.apk" is never touched. Blocking; failures only
// mean that a folder stays.

#include <string>

namespace network::updates {

[[nodiscard]] bool is_android_folder_name(const std::string& name);

// `final_path` is the new package; its folder is never removed or counted.
void prune_android_updates(const std::string& managed_folder, const std::string& final_path);

}  // namespace network::updates
