#pragma once
// Who a member-profile request is made for, and whether a profile document
// belongs to that member. A request comes either from the app for its own
// user (the native road, profile key "native") or from a browser with a
// local access ticket (the ticket road, key "local:<issuer>:<id>"); the key
// names the cache entries the request may use. The ticket's signature is
// not looked at here, only whether its claims fit the request.
//
// Member names are compared byte for byte against the band's fixed roster.
// Pure functions; callable from any thread.

#include <optional>
#include <string>
#include <string_view>

#include "browser-bridge/server/records.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::member_profile {

inline constexpr std::string_view native_profile_key = "native";
inline constexpr std::string_view profile_protocol = "divadi-member-profile-1";
inline constexpr std::size_t longest_name = 160;

// The claims of a ticket's payload: all ten fields, nothing unknown, nothing
// after the value; or "Lokaal toegangsticket ongeldig".
[[nodiscard]] core::Result<browser_bridge::server::LocalClaims> read_local_claims(std::string_view payload);

// "local:" + issuer + ":" + id of the ticket's claims; none when they cannot
// be read.
[[nodiscard]] std::optional<std::string> local_profile_key(const browser_bridge::server::LocalAccess& ticket);

// The profile key of a request for `member` in `namespace_name`. Without a
// ticket `member` must be on the roster. A "setlist" ticket stands for an
// unnamed member (empty `member`, claims' member "library", read-only); a
// "mix" ticket for its own member with write rights. No other service.
[[nodiscard]] core::Result<std::string> resolve_profile_key(
    std::string_view member, std::string_view namespace_name,
    const std::optional<browser_bridge::server::LocalAccess>& ticket);

// True when `document` is a profile document of `member` (of any roster
// member when `member` is empty) in `namespace_name`, with a non-negative
// integer revision and an object of data.
[[nodiscard]] bool document_matches(const core::json::Value& document, std::string_view member,
                                    std::string_view namespace_name);

// Whether `name` is one of the band's fixed member names.
[[nodiscard]] bool is_roster_member(std::string_view name);

}  // namespace app::member_profile
