#pragma once
// What a member profile may hold: the profile document, the rules of one
// pending change (patch) and the limits on any patch value. Pure checks
// over values: pass or fail, never a reason.

#include <initializer_list>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "peer/member_profiles/records.hpp"

namespace peer::member_profiles {

inline constexpr std::size_t max_profile_name_scalars = 80;
inline constexpr std::size_t max_mix_profiles = 300;
inline constexpr std::size_t max_channel_order = 35;
inline constexpr std::size_t max_patch_depth = 24;
inline constexpr std::size_t max_container_items = 4'096;
inline constexpr std::size_t max_patch_text_bytes = 262'144;

// At most 160 bytes of UTF-8, not blank after trimming white space, no
// control character anywhere (the untrimmed text is kept as it is).
[[nodiscard]] bool is_short_text(std::string_view text);

// True when `object` is an object whose members are exactly `names`.
[[nodiscard]] bool has_exact_keys(const core::json::Value& object, std::initializer_list<std::string_view> names);

// The profile document: exactly `preferences` {`mix`, `setlist`} and
// `mix_profiles`, each setting within its table.
[[nodiscard]] bool check_preferences(const core::json::Value& document);
[[nodiscard]] bool check_mix(const core::json::Value& mix);
[[nodiscard]] bool check_theme(const core::json::Value& theme);

// True as soon as an element is no channel or names a channel that `seen`
// (or an earlier element) already holds; each valid element adds its text
// form to `seen`.
[[nodiscard]] bool check_channel_order(const core::json::Array& channels, std::set<std::string>& seen);

// True at the first patch that breaks a patch rule; false when all pass.
[[nodiscard]] bool check_profile(std::span<const Patch> patches);

}  // namespace peer::member_profiles
