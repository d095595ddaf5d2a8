/*
 * Compares a snapshot's protocol, namespace and member with what the link expects, and refuses on
 * a missing text.
 */
#include "browser-bridge/server/lan_snapshot.hpp"

namespace browser_bridge::server {

namespace {

constexpr std::string_view lan_snapshot_protocol = "divadi-member-profile-lan-1";

}  // namespace

bool snapshot_of_member(const core::json::Value& snapshot, std::string_view namespace_,
                        const std::optional<std::string>& member) {
  const auto* protocol = core::json::text_member(snapshot, "protocol");
  const auto* named_space = core::json::text_member(snapshot, "namespace");
  const auto* named = core::json::text_member(snapshot, "member");
  // With a member expected, the text must be present and equal; with none, a snapshot that names a
  // member is refused.
  const bool member_matches = member ? named != nullptr && *named == *member : named == nullptr;
  return protocol != nullptr && *protocol == lan_snapshot_protocol && named_space != nullptr &&
         *named_space == namespace_ && member_matches;
}

}  // namespace browser_bridge::server
