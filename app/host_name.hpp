#pragma once
// The name of this computer, for a device that has no name yet.

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

// `COMPUTERNAME`, else `HOSTNAME` (each when set and valid UTF-8), else the
// system's host name, else "Mijn apparaat".
[[nodiscard]] std::string host_name();

// The text without control characters, cut to `most` characters. `text`
// must be valid UTF-8.
[[nodiscard]] std::string clean_text(std::string_view text, std::size_t most);

}  // namespace app
