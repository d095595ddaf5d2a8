/*
 * Ties each embedded copy's table to the one shared lookup, so both follow the same path rules.
 */
#include "app/webui/embedded_asset.hpp"

#include "app/webui/file_table.hpp"

namespace app::webui {

std::optional<platform::WebFile> embedded_asset(std::string_view path) { return find_file(lan_files(), path); }

std::optional<platform::WebFile> desktop_asset(std::string_view path) { return find_file(desktop_files(), path); }

}  // namespace app::webui
