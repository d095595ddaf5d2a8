/*
 * Finds an embedded file by binary search in a table sorted by path length, then bytes, and copies
 * it out with a content type chosen by extension.
 */
#include "app/webui/file_table.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace app::webui {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> content_types{{
    {".html", "text/html; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".txt", "text/plain; charset=utf-8"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".wasm", "application/wasm"},
    {".webmanifest", "application/json"},
}};

// Must agree with the table's order, or the search misses files: "/b.js" (5 bytes) precedes
// "/index.html" (11) on length alone.
bool comes_before(const EmbeddedFile& file, std::string_view path) {
  if (file.path.size() != path.size()) return file.path.size() < path.size();
  return file.path < path;
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
  for (const auto& [extension, type] : content_types)
    if (path.ends_with(extension)) return type;
  return "application/octet-stream";
}

std::optional<platform::WebFile> find_file(FileTable table, std::string_view path) {
  // The last path is the longest, so a longer request cannot match.
  if (path.empty() || table.files.empty() || path.size() > table.files.back().path.size()) return std::nullopt;
  if (path == "/") path = "/index.html";
  const auto found = std::lower_bound(table.files.begin(), table.files.end(), path, comes_before);
  // The search gives the first entry not before the path, which may be another file.
  if (found == table.files.end() || found->path != path) return std::nullopt;
  return platform::WebFile{std::string(content_type_for(path)), std::string(found->bytes, found->size)};
}

}  // namespace app::webui
