#pragma once
// The fixed texts and numbers that every bridge and browser of the system
// must share byte for byte: signing tags, the bridge domain, the certificate
// request's subject name, and the limits the checks hold both ends to.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace browser_bridge {

// Each signed or MAC-protected message starts with its tag and one NUL byte.
inline constexpr std::string_view grant_tag = "divadi-grant-1";
inline constexpr std::string_view revocation_tag = "divadi-revoke-1";
inline constexpr std::string_view browser_proof_tag = "divadi-webkey-v1";
inline constexpr std::string_view local_access_tag = "divadi-local-access-1";
inline constexpr std::string_view local_session_tag = "divadi-local-session-1";
inline constexpr std::string_view local_discovery_tag = "divadi-local-discovery-1";
static_assert(grant_tag.size() == 14 && revocation_tag.size() == 15 && browser_proof_tag.size() == 16 &&
              local_access_tag.size() == 21 && local_session_tag.size() == 22 && local_discovery_tag.size() == 24);

// The protocol names of a discovery answer and of a local browser session.
inline constexpr std::string_view local_discovery_protocol = local_discovery_tag;
inline constexpr std::string_view local_browser_protocol = "divadi-local-browser-1";

// The domain tags of a joining device's signed onboarding actions, and of
// its signed login to an existing membership.
inline constexpr std::string_view onboarding_tag = "divadi-onboard-1";
inline constexpr std::string_view native_admission_tag = "divadi-native-admission-1";
static_assert(onboarding_tag.size() == 16 && native_admission_tag.size() == 25);

// A bridge's host name is "<id>.<service>." followed by this domain.
inline constexpr std::string_view bridge_domain = "divadi.local";
// The subject common name of the certificate request; nothing reads it.
inline constexpr std::string_view certificate_request_name = "divadi-browser-bridges";
static_assert(certificate_request_name.size() == 22);

inline constexpr std::string_view setlist_service = "setlist";
inline constexpr std::string_view library_role = "library";
// The object identifier of the leaf extension that carries a bridge's rights.
inline constexpr std::string_view scope_extension_oid = "1.3.6.1.4.1.57264.1.1";

inline constexpr std::uint16_t local_http_port = 17775;

// Sizes the checks refuse beyond, tested before anything is parsed.
inline constexpr std::size_t max_payload = 4096;
inline constexpr std::size_t max_certificate = 8192;
inline constexpr std::size_t max_ticket_signature = 128;
inline constexpr std::size_t max_store_bytes = 2'097'152;

// A grant or ticket lives at most 180 days; `issued` may lie this far ahead.
inline constexpr std::uint64_t longest_access = 15'552'000;
inline constexpr std::uint64_t clock_tolerance = 300;

// The latest end of an access issued at `issued`; without overflow, so an
// `issued` near the top of the range allows any later end.
[[nodiscard]] constexpr std::uint64_t latest_end(std::uint64_t issued) {
  return issued > UINT64_MAX - longest_access ? UINT64_MAX : issued + longest_access;
}

}  // namespace browser_bridge
