/*
 * Decides whether profile documents and pending patches are well formed, using predicates that
 * keep no state between calls. A whole document goes through check_preferences, which hands each
 * section to its settings table and each mix to check_mix. Patches go through check_profile, which
 * tests identity, limits and path first and then reuses the document's checks for the value. Mind
 * the two polarities: check_channel_order and check_profile return true on a fault, while the
 * other predicates return true on a pass. The has_exact_keys test comes before members are looked
 * up by name, because a lookup on a const value needs the member to exist.
 */
#include "peer/member_profiles/content_rules.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"

namespace peer::member_profiles {
namespace {

using core::json::Array;
using core::json::Object;
using core::json::Value;

// A number written without fraction or exponent, as a 64-bit signed value.
std::optional<std::int64_t> integer_of(const Value& v) {
  // The unsigned case goes first because is_number_integer holds for unsigned values too; without
  // the range test 9223372036854775808 would come out negative.
  if (v.is_number_unsigned()) {
    const auto n = v.get_ref<const Value::number_unsigned_t&>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (v.is_number_integer()) return v.get_ref<const Value::number_integer_t&>();
  return std::nullopt;
}

// Both ends are allowed. A number written as 8.0 fails even where 8 passes, since integer_of gives
// nothing for it.
bool integer_in(const Value& v, std::int64_t least, std::int64_t most) {
  const auto n = integer_of(v);
  return n && *n >= least && *n <= most;
}

// Takes integers and fractions alike, ends included: with least -90, both -90 and -89.5 pass and
// -90.5 fails.
bool number_in(const Value& v, double least, double most) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  return d >= least && d <= most;
}

bool text_in(const Value& v, std::initializer_list<std::string_view> allowed) {
  // get_ptr gives null for a value that is no string, so a wrong type fails the check instead of
  // throwing.
  const auto* text = v.get_ptr<const std::string*>();
  return text != nullptr && std::find(allowed.begin(), allowed.end(), *text) != allowed.end();
}

bool clean_text(std::string_view text) {
  return core::text::utf8::is_valid(text) && !core::text::has_control_characters(text);
}

// The UTF-8 test inside clean_text runs first, so the later steps see only valid text. The length
// counts scalars, not bytes: 80 two-byte letters take 160 bytes and still pass.
bool is_profile_name(std::string_view name) {
  return clean_text(name) && !core::text::unicode::is_blank(name) &&
         core::text::unicode::trim_white_space(name) == name &&
         core::text::utf8::count_scalars(name) <= max_profile_name_scalars;
}

bool is_colour(const Value& v) {
  const auto* text = v.get_ptr<const std::string*>();
  // The length is tested before the first character is read, so an empty text is no problem.
  // "#1a2B3c" passes; the short form "#fff" does not.
  if (text == nullptr || text->size() != 7 || (*text)[0] != '#') return false;
  return std::all_of(text->begin() + 1, text->end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); });
}

// The text form of a channel (1 to 32, or one of the named ones), none
// for anything else.
std::optional<std::string> channel_name(const Value& v) {
  // A number and its text share one form, so 7 and "7" both become "7" and count as the same
  // channel in check_channel_order.
  if (const auto n = integer_of(v)) {
    if (*n < 1 || *n > 32) return std::nullopt;
    return std::to_string(*n);
  }
  const auto* text = v.get_ptr<const std::string*>();
  if (text == nullptr) return std::nullopt;
  if (*text == "fx1" || *text == "fx2" || *text == "fx3" || *text == "drums") return *text;
  // A leading zero is refused, so "07" cannot pass as a second spelling of "7". At most two
  // characters also keeps the sum below small.
  if (text->empty() || text->size() > 2 || (*text)[0] < '1' || (*text)[0] > '9') return std::nullopt;
  int n = 0;
  // "32" gives 3 and then 32, which passes; "33" ends above the limit, and "1a" stops at the
  // letter.
  for (const char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n > 32) return std::nullopt;
  return *text;
}

bool mix_setting_valid(const std::string& name, const Value& v) {
  if (name == "songInfo") return text_in(v, {"guitar", "bass", "none"});
  if (name == "guitarMode") return text_in(v, {"drop", "switch"});
  if (name == "colorMode") return text_in(v, {"off", "guitar", "bass"});
  if (name == "theme") return check_theme(v);
  if (name == "channelOrder") {
    std::set<std::string> seen;
    // The size is tested before the walk, and the result is negated because check_channel_order
    // reports a fault with true.
    return v.is_array() && v.size() <= max_channel_order && !check_channel_order(v.get_ref<const Array&>(), seen);
  }
  return false;
}

// Kept apart from the mix table because a shared name can have other values: colorMode takes "off"
// in the mix section but not here.
bool setlist_setting_valid(const std::string& name, const Value& v) {
  if (name == "colorMode") return text_in(v, {"guitar", "bass"});
  if (name == "titleColors" || name == "showChords") return v.is_boolean();
  if (name == "lyricFont") return integer_in(v, 8, 48);
  if (name == "listFont") return integer_in(v, 12, 28);
  if (name == "theme") return check_theme(v);
  return false;
}

template <class Setting>
bool section_valid(const Value& section, Setting&& setting_valid) {
  // An empty object passes, so each setting is optional; preferences_patch_valid relies on that
  // for the section it leaves empty.
  if (!section.is_object()) return false;
  for (const auto& [name, value] : section.get_ref<const Object&>())
    if (!setting_valid(name, value)) return false;
  return true;
}

bool send_valid(const Value& send) {
  return has_exact_keys(send, {"level_db", "pan", "on"}) && number_in(send["level_db"], -90, 10) &&
         number_in(send["pan"], -100, 100) && send["on"].is_boolean();
}

bool sends_valid(const Value& sends) {
  // Names are unique within an object and only 16 names pass the loop, so a size of 16 means that
  // "17" to "32" are all there.
  if (!sends.is_object() || sends.size() != 16) return false;
  for (const auto& [name, send] : sends.get_ref<const Object&>()) {
    // With two characters, text order equals number order. The digit test is still needed, since
    // "2a" also sorts between "17" and "32".
    if (name.size() != 2 || name < "17" || name > "32" || name[1] < '0' || name[1] > '9') return false;
    if (!send_valid(send)) return false;
  }
  return true;
}

bool mix_profile_valid(const std::string& name, const Value& profile) {
  // One side alone is enough, but a profile without a side is refused.
  if (!profile.is_object() || !is_profile_name(name) || profile.empty() || profile.size() > 2) return false;
  for (const auto& [side, mix] : profile.get_ref<const Object&>())
    if ((side != "A" && side != "B") || !check_mix(mix)) return false;
  return true;
}

bool mix_profiles_valid(const Value& profiles) {
  if (!profiles.is_object() || profiles.size() > max_mix_profiles) return false;
  for (const auto& [name, profile] : profiles.get_ref<const Object&>())
    if (!mix_profile_valid(name, profile)) return false;
  return true;
}

bool is_forbidden_key(std::string_view key) {
  // The three names have a special meaning on JavaScript objects, so they are refused at every
  // level of a patch value.
  return key.size() > max_identity_bytes || key == "__proto__" || key == "constructor" || key == "prototype";
}

// Walks the value with a stack of its own, so that a deeply nested value
// cannot deepen the call stack; a container's size is tested before its
// children are taken on.
bool within_value_limits(const Value& root) {
  // The pointers refer into root, which stays unchanged during the walk, so nothing is copied. The
  // root has depth 0, so a value 24 levels below it passes and one at 25 fails.
  std::vector<std::pair<const Value*, std::size_t>> pending{{&root, 0}};
  while (!pending.empty()) {
    // The pair is copied out before pop_back destroys it.
    const auto [value, depth] = pending.back();
    pending.pop_back();
    if (depth > max_patch_depth) return false;
    if (const auto* text = value->get_ptr<const std::string*>()) {
      if (text->size() > max_patch_text_bytes) return false;
    } else if (const auto* items = value->get_ptr<const Array*>()) {
      if (items->size() > max_container_items) return false;
      for (const auto& item : *items) pending.emplace_back(&item, depth + 1);
    } else if (const auto* members = value->get_ptr<const Object*>()) {
      if (members->size() > max_container_items) return false;
      for (const auto& [key, member] : *members) {
        if (is_forbidden_key(key)) return false;
        pending.emplace_back(&member, depth + 1);
      }
    }
  }
  return true;
}

bool preferences_patch_valid(const Patch& patch) {
  // Reads two path parts without a test of its own; section_patch_valid has already made sure of
  // exactly two.
  const std::string& part = patch.path[0];
  if (part != "mix" && part != "setlist") return false;
  const std::string& setting = patch.path[1];
  static constexpr std::array<std::string_view, 5> mix_names{"songInfo", "guitarMode", "colorMode", "channelOrder",
                                                             "theme"};
  static constexpr std::array<std::string_view, 6> setlist_names{"colorMode", "titleColors", "lyricFont",
                                                                 "listFont",  "showChords",  "theme"};
  const std::span<const std::string_view> names =
      part == "mix" ? std::span<const std::string_view>(mix_names) : std::span<const std::string_view>(setlist_names);
  // A removal carries no value for check_preferences to judge, so the setting's name has to be
  // tested against a list here. A new setting must be added both here and in its section's table.
  if (std::find(names.begin(), names.end(), setting) == names.end()) return false;
  if (patch.remove) return true;
  // Wraps the value in the smallest full document, so a patch obeys the same rules as a stored
  // profile. For setlist and lyricFont with value 20, setlist holds just that member, mix is empty
  // and the check passes; with value 7 it fails.
  Value preferences = Value::object();
  preferences[part][setting] = patch.value;
  preferences[part == "mix" ? "setlist" : "mix"] = Value::object();
  return check_preferences(Value{{"preferences", std::move(preferences)}, {"mix_profiles", Value::object()}});
}

bool section_patch_valid(const Patch& patch) {
  // Guards the path[0] and path[1] reads below and in preferences_patch_valid.
  if (patch.path.size() != 2) return false;
  if (patch.section == "mix_profiles") {
    if (!is_profile_name(patch.path[0]) || (patch.path[1] != "A" && patch.path[1] != "B")) return false;
    return patch.remove || check_mix(patch.value);
  }
  if (patch.section == "preferences") return preferences_patch_valid(patch);
  return false;
}

bool patch_valid(const Patch& patch) {
  if (!is_short_text(patch.id) || patch.at > max_exact_integer) return false;
  if (patch.base_revision && *patch.base_revision > max_exact_integer) return false;
  if (patch.path.empty() || patch.path.size() > 4 || !std::all_of(patch.path.begin(), patch.path.end(), is_short_text))
    return false;
  // The limits on depth and size come before the section rules, which then work on a bounded
  // value.
  if (!within_value_limits(patch.value)) return false;
  // A removal must carry null, so a patch cannot ask for a removal and bring a value too.
  if (patch.remove && !patch.value.is_null()) return false;
  return section_patch_valid(patch);
}

}  // namespace

bool is_short_text(std::string_view text) {
  // The byte length is tested first, so an overlong text is refused without being scanned.
  return text.size() <= max_identity_bytes && clean_text(text) && !core::text::unicode::is_blank(text);
}

bool has_exact_keys(const Value& object, std::initializer_list<std::string_view> names) {
  // Equal counts plus every name found leave no room for an extra member, provided that the names
  // given are distinct.
  if (!object.is_object() || object.size() != names.size()) return false;
  return std::all_of(names.begin(), names.end(), [&](std::string_view name) { return object.contains(name); });
}

bool check_theme(const Value& theme) {
  if (!has_exact_keys(theme, {"choice", "custom"}) || !text_in(theme["choice"], {"light", "dark", "custom"}))
    return false;
  const Value& custom = theme["custom"];
  // Without custom colours the choice must be "light" or "dark". Colours may accompany those
  // choices as well, but then all four must be valid.
  if (custom.is_null()) return theme["choice"] != "custom";
  return has_exact_keys(custom, {"bg", "panel", "text", "accent"}) && is_colour(custom["bg"]) &&
         is_colour(custom["panel"]) && is_colour(custom["text"]) && is_colour(custom["accent"]);
}

bool check_channel_order(const Array& channels, std::set<std::string>& seen) {
  for (const auto& channel : channels) {
    auto name = channel_name(channel);
    // The insert fails on a repeat, so [1, "1"] is reported at its second element. Names added
    // before a fault stay in seen.
    if (!name || !seen.insert(std::move(*name)).second) return true;
  }
  return false;
}

bool check_mix(const Value& mix) {
  if (!has_exact_keys(mix, {"bus", "right_bus", "master_db", "on", "sends"})) return false;
  // The two buses must differ: 3 with 4 passes, 3 with 3 does not.
  return integer_in(mix["bus"], 1, 16) && integer_in(mix["right_bus"], 1, 16) && mix["bus"] != mix["right_bus"] &&
         number_in(mix["master_db"], -90, 10) && mix["on"].is_boolean() && sends_valid(mix["sends"]);
}

bool check_preferences(const Value& document) {
  if (!has_exact_keys(document, {"preferences", "mix_profiles"})) return false;
  const Value& preferences = document["preferences"];
  if (!has_exact_keys(preferences, {"mix", "setlist"})) return false;
  return section_valid(preferences["mix"], mix_setting_valid) &&
         section_valid(preferences["setlist"], setlist_setting_valid) && mix_profiles_valid(document["mix_profiles"]);
}

// An empty list has no fault and gives false.
bool check_profile(std::span<const Patch> patches) { return !std::all_of(patches.begin(), patches.end(), patch_valid); }

}  // namespace peer::member_profiles
