/*
 * Takes a scanned text apart into the kind and code of an invitation. The address is checked
 * first, then the fragment, so the error tells a wrong address from an unusable invitation.
 */
#include "browser-bridge/onboarding/invitation.hpp"

#include <algorithm>

#include "browser-bridge/onboarding/messages.hpp"
#include "core/maker_origin.hpp"
#include "core/text/url.hpp"

namespace browser_bridge::onboarding {
namespace {

using core::fail;

constexpr std::size_t code_length = 64;

// Upper-case hexadecimal is refused.
bool is_code(std::string_view code) {
  return code.size() == code_length &&
         std::all_of(code.begin(), code.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

core::Result<Invitation> parse_invitation(std::string_view text) {
  const auto url = core::text::read_url(text);
  if (!url) return fail(messages::scan_admin_qr);
  if (core::text::origin_of(*url) != core::maker_origin || url->path != "/k" || url->query || url->userinfo)
    return fail(messages::not_a_pairing_code);
  const auto hash = text.find('#');
  // Cut from the raw text, so nothing is percent-decoded here.
  const std::string_view fragment = hash == std::string_view::npos ? "" : text.substr(hash + 1);
  // Splits at the first '='; in "toestel=ab=c" the code becomes "ab=c", which is_code refuses.
  const auto equals = fragment.find('=');
  if (equals == std::string_view::npos) return fail(messages::scan_new_qr);
  Invitation invitation{std::string(fragment.substr(0, equals)), std::string(fragment.substr(equals + 1))};
  if ((invitation.kind != "uitnodiging" && invitation.kind != "toestel") || !is_code(invitation.code))
    return fail(messages::invitation_invalid);
  return invitation;
}

}  // namespace browser_bridge::onboarding
