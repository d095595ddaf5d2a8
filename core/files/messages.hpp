#pragma once
// The Dutch messages of this folder, shown to the user unchanged: each text is
// written here once and used by name, so that it cannot drift between uses.

#include <string_view>

namespace core::files::messages {

inline constexpr std::string_view data_folder_missing = "Appopslag ontbreekt";
inline constexpr std::string_view storage_unavailable = "Appopslag niet beschikbaar";
inline constexpr std::string_view settings_not_writable = "Bruginstellingen niet schrijfbaar";
inline constexpr std::string_view settings_not_saved = "Bruginstellingen niet opgeslagen";

}  // namespace core::files::messages
