#pragma once
// The tables of files that the build embeds (generated from the front end's
// build output), and the lookup over them.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "platform/web_file.hpp"

namespace app::webui {

struct EmbeddedFile {
  std::string_view path;
  const char* bytes;
  std::size_t size;
};

// Sorted by path length, then by the path's bytes.
struct FileTable {
  std::span<const EmbeddedFile> files;
};

[[nodiscard]] FileTable lan_files();
[[nodiscard]] FileTable desktop_files();

// The content type of a served file, from its name's extension.
[[nodiscard]] std::string_view content_type_for(std::string_view path);

[[nodiscard]] std::optional<platform::WebFile> find_file(FileTable table, std::string_view path);

}  // namespace app::webui
