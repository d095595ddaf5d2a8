#include "browser-bridge/server/pem.hpp"

#include "core/text/base64.hpp"
#include "core/text/unicode.hpp"

namespace browser_bridge::server {
namespace {

constexpr std::string_view dashes = "-----";

// The next line of `text` from `at` without its line feed; moves `at` past it.
std::optional<std::string_view> next_line(std::string_view text, std::size_t& at) {
  if (at >= text.size()) return std::nullopt;
  const auto end = text.find('\n', at);
  const auto line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
  at = end == std::string_view::npos ? text.size() : end + 1;
  return line;
}

// The label of a "-----BEGIN label-----" line, up to its first "-".
std::optional<std::string_view> begin_label(std::string_view line) {
  if (!line.starts_with("-----BEGIN ")) return std::nullopt;
  line.remove_prefix(dashes.size());
  const auto close = line.find(dashes);
  if (close == std::string_view::npos) return std::nullopt;
  const auto label = line.substr(6);  // after "BEGIN "
  return label.substr(0, label.find('-'));
}

// The line without its trailing white space (the line end included); the
// leading part stays, so a body line indented by blanks is no Base64.
std::string_view without_trailing_space(std::string_view line) {
  const auto trimmed = core::text::unicode::trim_white_space(line);
  if (trimmed.empty()) return {};
  return line.substr(0, static_cast<std::size_t>(trimmed.data() + trimmed.size() - line.data()));
}

bool ends_label(std::string_view line, std::string_view label) {
  line.remove_prefix(std::string_view("-----END ").size());
  return line.starts_with(label) && line.substr(label.size()).starts_with(dashes);
}

}  // namespace

std::optional<PemBlock> first_pem_block(std::string_view text, bool matching_end) {
  std::size_t at = 0;
  std::optional<std::string_view> label;
  while (!label) {
    const auto line = next_line(text, at);
    if (!line) return std::nullopt;
    if (line->starts_with("-----BEGIN ") && !(label = begin_label(*line))) return std::nullopt;
  }
  std::string body;
  for (;;) {
    const auto line = next_line(text, at);
    if (!line) return std::nullopt;
    if (line->starts_with("-----END ")) {
      if (matching_end && !ends_label(*line, *label)) return std::nullopt;
      break;
    }
    body += without_trailing_space(*line);
  }
  auto der = core::text::base64_decode(body);
  if (!der) return std::nullopt;
  return PemBlock{std::string(*label), std::move(*der)};
}

std::string pem_text(std::string_view label, std::span<const std::uint8_t> der) {
  const auto body = core::text::base64_encode(der);
  std::string out = "-----BEGIN " + std::string(label) + "-----\r\n";
  for (std::size_t i = 0; i < body.size(); i += 64) out.append(body, i, 64).append("\r\n");
  return out + "-----END " + std::string(label) + "-----\r\n";
}

}  // namespace browser_bridge::server
