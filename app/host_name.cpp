/*
 * Finds a name for this computer by trying sources in turn, and separately strips and shortens
 * text by code point.
 */
#include "app/host_name.hpp"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <optional>

#include "core/text/utf8.hpp"
#include "peer/base/messages.hpp"

namespace app {
namespace {

std::optional<std::string> usable_name(const char* value) {
  if (value == nullptr || !core::text::utf8::is_valid(value)) return std::nullopt;
  return std::string(value);
}

}  // namespace

std::string host_name() {
  for (const char* variable : {"COMPUTERNAME", "HOSTNAME"}) {
    if (auto name = usable_name(std::getenv(variable))) return *name;
  }
  // Zero-filled and offered one byte short, so the last byte stays zero and the name ends even
  // where the system cuts it off.
  std::array<char, 256> buffer{};
  if (::gethostname(buffer.data(), buffer.size() - 1) == 0) {
    if (auto name = usable_name(buffer.data()); name && !name->empty()) return *name;
  }
  return std::string(peer::messages::my_device);
}

std::string clean_text(std::string_view text, std::size_t most) {
  std::string cleaned;
  std::size_t kept = 0;
  for (std::size_t at = 0; at < text.size() && kept < most;) {
    const char32_t c = core::text::utf8::next(text, at);
    // A skipped character does not count towards `most`: with 3, "a", a tab and "bcd" give "abc".
    if (core::text::is_control(c)) continue;
    core::text::utf8::append(cleaned, c);
    ++kept;
  }
  return cleaned;
}

}  // namespace app
