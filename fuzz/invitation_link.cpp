// Invitation links as a joining device scans them, and the URL reader under
// them. A URL's origin reads back as the same origin; a text that is no URL
// is no invitation; an invitation that reads is written again as the link
// the maker's site shows and reads back alike.

#include "browser-bridge/onboarding/invitation.hpp"
#include "core/maker_origin.hpp"
#include "core/text/url.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = fuzz::text_of(data, size);
  const auto url = core::text::read_url(text);
  if (url && url->special && !url->host.empty()) {
    const auto origin = core::text::origin_of(*url);
    const auto again = core::text::read_url(origin);
    fuzz::require(again && core::text::origin_of(*again) == origin, "an origin reads back as itself");
  }
  const auto invitation = browser_bridge::onboarding::parse_invitation(text);
  if (!url) fuzz::require(!invitation, "no invitation without a URL");
  if (!invitation) return 0;
  const auto link = std::string(core::maker_origin) + "/k#" + invitation->kind + "=" + invitation->code;
  const auto again = browser_bridge::onboarding::parse_invitation(link);
  fuzz::require(again && again->kind == invitation->kind && again->code == invitation->code,
                "the invitation's own link reads back alike");
  return 0;
}
