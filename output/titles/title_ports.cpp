/*
 * Chooses the three destination ports, from the defaults or, in headless mode, from the
 * environment, where each variable is parsed separately so that a bad value switches off only its
 * own destination.
 */
#include "output/titles/title_ports.hpp"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace output::titles {

std::uint16_t headless_port(const char* text) {
  if (text == nullptr) return 0;
  std::string_view digits(text);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return 0;
  std::uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Checked after each digit: value is at most 65,535 before a step and 655,359 after it, so
    // long input cannot overflow.
    if (value > 65'535) return 0;
  }
  return static_cast<std::uint16_t>(value);
}

TitlePorts title_ports_from_environment() {
  const char* headless = std::getenv("DIVADI_SHOW_HEADLESS");
  if (headless == nullptr || std::strcmp(headless, "1") != 0)
    return {default_local_title_port, default_recorder_title_port, default_recorder_sample_port};
  return {headless_port(std::getenv("DIVADI_LOCAL_TITLE_PORT")),
          headless_port(std::getenv("DIVADI_RECORDER_TITLE_PORT")),
          headless_port(std::getenv("DIVADI_RECORDER_SAMPLE_PORT"))};
}

}  // namespace output::titles
