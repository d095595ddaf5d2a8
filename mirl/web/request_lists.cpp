/*
 * Matches a method and path against two fixed lists and refuses whatever no line accepts. Both
 * functions treat the empty path first, cut the rest into pieces with pieces_of, and then compare
 * by count, fixed words and UUID shape. The browser's list is a subset of the desktop's: it lacks
 * usage, memory, diagnostics, the single-word evening path and the reading of the conversation
 * list.
 */
#include "mirl/web/request_lists.hpp"

#include <vector>

#include "mirl/web/shapes.hpp"

namespace mirl::web {
namespace {

// The pieces after the leading "/"; none when the path does not begin with one.
std::vector<std::string_view> pieces_of(std::string_view path) {
  std::vector<std::string_view> pieces;
  if (!path.starts_with('/')) return pieces;
  path.remove_prefix(1);
  // Empty pieces are kept: "/conversations/" gives "conversations" and "", and the empty id then
  // fails the UUID test instead of passing for the list itself.
  for (;;) {
    const auto slash = path.find('/');
    pieces.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) return pieces;
    path.remove_prefix(slash + 1);
  }
}

bool is_one_of(std::string_view method, std::string_view a, std::string_view b = {}) {
  // An empty `b` means there is no second method, so an empty method cannot match it.
  return method == a || (!b.empty() && method == b);
}

// "/conversations/<id>/..." with the pieces after the id.
bool is_conversation_action(const std::vector<std::string_view>& p, std::size_t size) {
  // The size is compared first because the indexes after it need at least two pieces; callers pass
  // 2, 3 or 4.
  return p.size() == size && p[0] == "conversations" && is_uuid_text(p[1]);
}

bool is_help_or_agenda_step(const std::vector<std::string_view>& p) {
  return is_conversation_action(p, 4) && (p[2] == "help" || p[2] == "agenda") &&
         (p[3] == "prepare" || p[3] == "execute");
}

}  // namespace

bool is_desktop_request(std::string_view method, std::string_view path) {
  if (path.empty()) return method == "GET";
  const auto p = pieces_of(path);
  if (p.size() == 1) {
    if (p[0] == "usage") return method == "GET";
    if (p[0] == "memory" || p[0] == "conversations") return is_one_of(method, "GET", "POST");
    if (p[0] == "evening" || p[0] == "diagnostics") return method == "POST";
    return false;
  }
  if (p.size() == 2 && p[0] == "memory" && is_uuid_text(p[1])) return is_one_of(method, "PATCH", "DELETE");
  if (is_conversation_action(p, 2)) return is_one_of(method, "GET", "DELETE");
  if (is_conversation_action(p, 3) && p[2] == "evening") return method == "POST";
  return is_help_or_agenda_step(p) && method == "POST";
}

bool is_browser_request(std::string_view method, std::string_view path) {
  if (path.empty()) return method == "GET";
  const auto p = pieces_of(path);
  if (p.size() == 1 && p[0] == "conversations") return method == "POST";
  if (is_conversation_action(p, 2)) return is_one_of(method, "GET", "DELETE");
  if (is_conversation_action(p, 3) && p[2] == "evening") return method == "POST";
  return is_help_or_agenda_step(p) && method == "POST";
}

}  // namespace mirl::web
