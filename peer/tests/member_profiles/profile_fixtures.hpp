#pragma once
// Small valid member profiles, and entries grown to an exact written size.

#include <string>

#include <gtest/gtest.h>

#include "core/json/value.hpp"
#include "peer/member_profiles/records.hpp"

namespace peer::member_profiles::test {

using core::json::Value;

inline Value valid_mix() {
  Value sends = Value::object();
  for (int channel = 17; channel <= 32; ++channel)
    sends[std::to_string(channel)] = {{"level_db", -12.5}, {"pan", 0}, {"on", true}};
  return {{"bus", 1}, {"right_bus", 2}, {"master_db", 0}, {"on", true}, {"sends", sends}};
}

inline Value valid_document() {
  return {{"preferences", {{"mix", Value::object()}, {"setlist", {{"lyricFont", 20}}}}},
          {"mix_profiles", {{"Zang", {{"A", valid_mix()}}}}}};
}

inline Patch removal(std::string id, std::string profile) {
  return Patch{std::move(id), 1, std::nullopt, "mix_profiles", {std::move(profile), "A"}, nullptr, true};
}

inline Entry entry(std::string namespace_name = "band-1", std::string member = "anna") {
  return Entry{std::string(entry_protocol), std::move(namespace_name), std::move(member), std::nullopt, {}};
}

// Adds removal patches until the entry's written form is exactly `target`
// bytes, each within the patch rules (ids up to 160 bytes, profile names up
// to 80 characters).
inline void grow_to(Entry& e, std::size_t target) {
  constexpr std::size_t id_room = 150, name_room = 79;
  for (std::size_t k = 0;; ++k) {
    const std::size_t now = entry_json(e).size();
    ASSERT_LE(now, target);
    if (now == target) return;
    e.patches.push_back(removal("k" + std::to_string(k), "n"));
    const std::size_t least = entry_json(e).size() - now;
    const std::size_t gap = target - now;
    ASSERT_GE(gap, least);
    const std::size_t want =
        gap <= least + id_room + name_room ? gap : std::min(least + id_room + name_room, gap - least - 8);
    std::size_t extra = want - least;
    const std::size_t id_extra = std::min(extra, id_room);
    e.patches.back().id += std::string(id_extra, 'i');
    e.patches.back().path[0] += std::string(extra - id_extra, 'n');
  }
}

}  // namespace peer::member_profiles::test
