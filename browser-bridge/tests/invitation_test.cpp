/*
 * Checks which scanned texts parse_invitation accepts as a pairing link and which message it gives
 * for the others. A table pairs each text with the kind and code it should yield, or with its
 * error. The refusals fall into groups: text that is no URL, a URL of another place, a link
 * without a usable fragment, and a fragment with a wrong name or code.
 */
#include "browser-bridge/onboarding/invitation.hpp"

#include <gtest/gtest.h>

#include <string>

#include "browser-bridge/onboarding/messages.hpp"

namespace browser_bridge::onboarding {
namespace {

const std::string code(64, 'a');
// Mixes digits and letters in a known order, so a shifted or cut code would show, which the
// repeated letter of the other constant would partly hide.
const std::string digits = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Joins kind and code with "=", the form they have in the fragment, so an accepted text can be
// compared as one string.
std::string verdict(std::string_view text) {
  const auto invitation = parse_invitation(text);
  return invitation ? invitation->kind + "=" + invitation->code : invitation.error().message;
}

TEST(Invitation, ScannedTexts) {
  const std::string ok = "uitnodiging=" + digits;
  // The address is compared in its normalised form: capitals in scheme and host, the default port
  // and a "/./" step make no difference. Another port, a trailing slash, a capital in the path, a
  // user name or even an empty query does. The code must be exactly 64 characters: substr(1) gives
  // 63 and an added "a" 65, and both are refused, as are a capital, a trailing "=" or a space. The
  // name before "=" is case-sensitive.
  const std::pair<std::string, std::string> cases[] = {
      {"https://divadi.nl/k#uitnodiging=" + digits, ok},
      {"https://divadi.nl/k#toestel=" + code, "toestel=" + code},
      {"HTTPS://DIVADI.NL/k#uitnodiging=" + digits, ok},
      {"https://divadi.nl:443/k#uitnodiging=" + digits, ok},
      {"https://divadi.nl/./k#uitnodiging=" + digits, ok},
      {"https://divadi.nl:8443/k#uitnodiging=" + code, std::string(messages::not_a_pairing_code)},
      {"http://divadi.nl/k#uitnodiging=" + code, std::string(messages::not_a_pairing_code)},
      {"https://divadi.nl.evil.example/k#uitnodiging=" + code, std::string(messages::not_a_pairing_code)},
      {"https://divadi.nl/k/#uitnodiging=" + code, std::string(messages::not_a_pairing_code)},
      {"https://divadi.nl/K#uitnodiging=" + code, std::string(messages::not_a_pairing_code)},
      {"https://divadi.nl/k?x=1#uitnodiging=" + code, std::string(messages::not_a_pairing_code)},
      {"https://divadi.nl/k?#uitnodiging=" + code, std::string(messages::not_a_pairing_code)},
      {"https://anna@divadi.nl/k#uitnodiging=" + code, std::string(messages::not_a_pairing_code)},
      {"https://anna:pw@divadi.nl/k#uitnodiging=" + code, std::string(messages::not_a_pairing_code)},
      {"mailto:k@divadi.nl#uitnodiging=" + code, std::string(messages::not_a_pairing_code)},
      {"https://divadi.nl/k", std::string(messages::scan_new_qr)},
      {"https://divadi.nl/k#uitnodiging", std::string(messages::scan_new_qr)},
      {"https://divadi.nl/k#uitnodiging=" + code.substr(1), std::string(messages::invitation_invalid)},
      {"https://divadi.nl/k#uitnodiging=" + code + "a", std::string(messages::invitation_invalid)},
      {"https://divadi.nl/k#uitnodiging=A" + code.substr(1), std::string(messages::invitation_invalid)},
      {"https://divadi.nl/k#uitnodiging=" + code + "=", std::string(messages::invitation_invalid)},
      {"https://divadi.nl/k#uitnodiging=" + code + " ", std::string(messages::invitation_invalid)},
      {"https://divadi.nl/k#Uitnodiging=" + code, std::string(messages::invitation_invalid)},
      {"https://divadi.nl/k#=" + code, std::string(messages::invitation_invalid)},
      {"divadi.nl/k#uitnodiging=" + code, std::string(messages::scan_admin_qr)},
      {"", std::string(messages::scan_admin_qr)},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(verdict(text), expected) << text;
}

}  // namespace
}  // namespace browser_bridge::onboarding
