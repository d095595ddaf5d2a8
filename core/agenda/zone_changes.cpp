#include <cstdint>
#include <vector>

#include "core/agenda/zone_rules_table.hpp"

namespace core::agenda {
namespace {

std::int64_t next_step(std::span<const std::uint8_t> code, std::size_t& at) {
  std::uint64_t number = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t byte = code[at++];
    number |= std::uint64_t{byte & 0x7fU} << shift;
    if (byte < 0x80) break;
  }
  const auto half = static_cast<std::int64_t>(number >> 1);
  return (number & 1) != 0 ? -half - 1 : half;
}

std::vector<ZoneChange> decoded() {
  const auto code = zone_change_code();
  const auto offsets = zone_offsets();
  std::vector<ZoneChange> changes;
  std::int64_t at = 0;
  for (std::size_t i = 0; i < code.size();) {
    at += next_step(code, i);
    changes.push_back({at, offsets[code[i++]]});
  }
  return changes;
}

}  // namespace

std::span<const ZoneChange> zone_changes() {
  // Decoded on first use and never destroyed. Kept as the plain table, the
  // changes were a third of a megabyte of data that the browser core copies
  // into fresh memory at every load, for the few calls that read a zone.
  static const auto* changes = new std::vector<ZoneChange>(decoded());
  return *changes;
}

}  // namespace core::agenda
