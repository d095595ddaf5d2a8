#pragma once
// One file of the front end as a web view or a browser gets it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct WebFile {
  std::string content_type;
  std::string bytes;  // a fresh copy, owned by the caller
};

// Looks a request path up among the front end's files.
using WebFileLookup = std::function<std::optional<WebFile>(std::string_view path)>;

}  // namespace platform
