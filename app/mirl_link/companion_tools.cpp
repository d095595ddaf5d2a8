/*
 * Answers the two companion tools with the same chain of checks: actor and op, the shape of the
 * input, the member name, then the stored suite profile. The first check that fails decides the
 * message, and the peer service is asked only after the last one has passed. The stored profile is
 * optional for the soundcheck but required for the profile exchange.
 */
#include "app/mirl_link/companion_tools.hpp"

#include <algorithm>
#include <optional>

#include "app/mirl_link/messages.hpp"
#include "network/suite/members.hpp"
#include "network/suite/store.hpp"

namespace app::mirl_link {
namespace {

using core::fail;
using core::json::Value;

constexpr std::string_view soundcheck_actor = "mixlane-soundcheck:";
constexpr std::string_view native_profile_actor = "mixlane-profile:native";
constexpr std::string_view web_profile_actor = "mixlane-profile-web:";
constexpr std::string_view profile_protocol = "divadi-member-profile-lan-1";
// Counted in bytes, not characters: a letter that takes two bytes in UTF-8 uses up two of the 160.
constexpr std::size_t max_namespace_bytes = 160;

// Equal size plus every name present leaves no room for an extra key, provided the names in the
// list differ. With two names, an object of three keys fails on size. A key whose value is null
// still counts as present, so callers must send `exchange` or `snapshot` even when it is null.
bool has_exactly(const Value& input, std::initializer_list<std::string_view> names) {
  if (!input.is_object() || input.size() != names.size()) return false;
  return std::all_of(names.begin(), names.end(), [&](std::string_view name) { return input.contains(name); });
}

// The pointer refers to the text inside `input` and is valid only as long as that lives. Null
// covers a missing member, one that is no text and a name outside the fixed list.
const std::string* fixed_member(const Value& input) {
  const std::string* member = core::json::text_member(input, "member");
  if (member == nullptr) return nullptr;
  const auto& names = network::suite::member_names;
  return std::find(names.begin(), names.end(), *member) == names.end() ? nullptr : member;
}

// No C0 control, no DEL and no C1 control (U+0080 to U+009F).
bool clean_namespace(const std::string& text) {
  if (text.empty() || text.size() > max_namespace_bytes) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
    // In UTF-8 the C1 controls are the byte 0xC2 followed by 0x80 to 0x9F. U+0085 is C2 85 and is
    // refused, while U+00A0, the no-break space, is C2 A0 and passes.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return false;
  }
  return true;
}

}  // namespace

core::Result<Value> soundcheck_status(LinkToolState& state, std::string_view actor, std::string_view op,
                                      const Value& input) {
  if (!actor.starts_with(soundcheck_actor) || op != "read") return fail(messages::soundcheck_refused);
  if (!has_exactly(input, {"member", "exchange"})) return fail(messages::soundcheck_invalid);
  const std::string* member = fixed_member(input);
  if (member == nullptr) return fail(messages::member_missing);
  CORE_TRY(const auto profile, network::load_suite_profile(state.data_folder));
  // Without a stored profile there is nothing to compare with, and any fixed member is accepted.
  if (profile && profile->member != *member) return fail(messages::soundcheck_member_differs);
  // Indexing a const value needs the key to exist, which has_exactly has established above.
  const Value& exchange = input["exchange"];
  return state.peer->soundcheck_input(exchange.is_null() ? std::nullopt : std::optional<Value>(exchange), *member);
}

core::Result<Value> member_profile_exchange(LinkToolState& state, std::string_view actor, std::string_view op,
                                            const Value& input) {
  const bool native = actor == native_profile_actor;
  if (op != "read" || (!native && !actor.starts_with(web_profile_actor))) return fail(messages::profile_refused);
  if (!has_exactly(input, {"namespace", "member", "snapshot"})) return fail(messages::profile_invalid);
  const std::string* name_space = core::json::text_member(input, "namespace");
  if (name_space == nullptr || !clean_namespace(*name_space)) return fail(messages::profile_namespace_missing);
  const std::string* member = fixed_member(input);
  if (member == nullptr) return fail(messages::profile_member_missing);
  CORE_TRY(const auto profile, network::load_suite_profile(state.data_folder));
  if (!profile) return fail(messages::suite_profile_missing);
  if (profile->namespace_name != *name_space) return fail(messages::profile_namespace_differs);
  if (native && profile->member != *member) return fail(messages::profile_member_differs);
  const Value& snapshot = input["snapshot"];
  if (snapshot.is_null()) return state.peer->profile_exchange(*name_space, *member, std::nullopt);
  const std::string* protocol = core::json::text_member(snapshot, "protocol");
  const std::string* its_namespace = core::json::text_member(snapshot, "namespace");
  const std::string* its_member = core::json::text_member(snapshot, "member");
  // The snapshot must repeat the namespace and member of the request around it. Each null test
  // stands before its dereference, so a missing field ends here as a mismatch.
  if (protocol == nullptr || *protocol != profile_protocol || its_namespace == nullptr ||
      *its_namespace != *name_space || its_member == nullptr || *its_member != *member)
    return fail(messages::snapshot_differs);
  return state.peer->profile_exchange(*name_space, *member, snapshot);
}

}  // namespace app::mirl_link
