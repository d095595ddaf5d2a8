/*
 * Builds the names for stored updates and recognises them again later. Both halves must stay in
 * step: receipts accept a desktop file only when is_managed_file_name passes the name that
 * update_file_name gave it.
 */
#include "network/updates/file_names.hpp"

#include <algorithm>

#include "core/text/uuid.hpp"
#include "network/random_uuid.hpp"
#include "network/updates/messages.hpp"
#include "network/updates/release_rules.hpp"

namespace network::updates {
namespace {

std::string random_uuid_text() {
  const auto uuid = network::random_uuid();
  return uuid ? core::text::uuid_to_text(*uuid) : std::string();
}

// Without the cast, a platform with signed char would see a UTF-8 byte such as 0xC3 as negative,
// thus below 0x20.
bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

}  // namespace

core::Result<std::string> update_file_name(std::string_view version, std::string_view platform) {
  const auto ending = platform_ending(platform);
  if (!ending) return core::fail(messages::no_download_for_device);
  // Checked for Android too, although its fixed file name leaves the version out.
  if (!parse_version(version)) return core::fail(messages::update_unrecognised);
  if (platform == "android") return std::string(android_package_name);
  return "DIVADI_" + std::string(app_id) + "_" + std::string(version) + std::string(*ending);
}

std::string update_folder(const std::string& managed_folder, std::string_view platform) {
  if (platform != "android") return managed_folder;
  const std::string uuid = random_uuid_text();
  return uuid.empty() ? std::string() : managed_folder + "/update-" + uuid;
}

bool is_managed_file_name(std::string_view app, std::string_view name) {
  // The closing underscore separates apps: "zezo" does not match "DIVADI_zezododa_1.2.3.zip".
  const std::string prefix = "DIVADI_" + std::string(app) + "_";
  if (!name.starts_with(prefix)) return false;
  // Pruning appends the name to a folder, so "DIVADI_zezododa_/../x.zip" must not pass.
  if (name.find_first_of("/\\") != std::string_view::npos || std::any_of(name.begin(), name.end(), is_control))
    return false;
  return name.ends_with(".exe") || name.ends_with(".zip");
}

core::json::Value with_path(const core::json::Value& value, const std::string& path) {
  core::json::Value copy = value;
  if (copy.is_object()) copy["path"] = path;
  return copy;
}

std::string new_part_file_name() {
  const std::string uuid = random_uuid_text();
  return uuid.empty() ? std::string() : ".divadi-update-" + uuid + ".part";
}

}  // namespace network::updates
