/*
 * Wires the update commands to the HTTPS fetch and the platform's download folder; other members
 * of `check` keep their defaults.
 */
#include "app/app_updates/app_updates.hpp"
#include "network/updates/https_fetch.hpp"
#include "platform/downloads_folder.hpp"

namespace app::app_updates {

UpdateServices system_update_services() {
  return {.check = {.fetch = network::updates::https_fetch()}, .user_downloads = platform::user_download_folder};
}

}  // namespace app::app_updates
