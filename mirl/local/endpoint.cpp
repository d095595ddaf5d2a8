/*
 * Reads link files in either accepted form; the mixer app's settings go through the same
 * path-based reader once its data folder is known and joined with the shared file name.
 */
#include "mirl/local/endpoint.hpp"

#include "mirl/local/messages.hpp"
#include "network/companion/apps.hpp"
#include "platform/data_folder.hpp"

namespace mirl::local {

core::Result<Endpoint> read_endpoint(const std::string& path) {
  return network::local_link::read_link_file(path, network::local_link::LinkFileForms::object_or_array);
}

core::Result<Endpoint> read_link_settings() {
  const auto folder = network::companion::app_data_dir(network::companion::CompanionApp::mixlane);
  if (!folder) return core::fail(messages::storage_missing);
  return read_endpoint(platform::file_in(*folder, link_file_name));
}

}  // namespace mirl::local
