#pragma once
// Labels that core mixes into hashes and ids. Every device computes the same
// ids from them, so the values must match on every device and in every build
// (native and browser); changing one changes the id of every imported item.

#include <string_view>

namespace core {

// Prefix of every text that `derived_id` hashes: the product word and the
// importer's name, each followed by a colon (18 ASCII bytes).
inline constexpr std::string_view derived_id_namespace = "divadi:bandhelper:";

// The `derived_id` kind of agenda events; differs from every kind the
// library imports use ("device", "preset", "set", "smartlist", "layout").
inline constexpr std::string_view agenda_kind = "ical-agenda-1";

}  // namespace core
