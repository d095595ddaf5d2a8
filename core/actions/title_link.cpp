#include "core/actions/title_link.hpp"

namespace core {

// Not built yet.
std::optional<std::string> send_title_link(TitleLinkState&, TitleSender*, const SelectionEvent&) {
  return std::nullopt;
}

std::optional<std::string> send_title_snapshot(TitleLinkState&, TitleSender*, PlatformInputs&, const Song&) {
  return std::nullopt;
}

}  // namespace core
