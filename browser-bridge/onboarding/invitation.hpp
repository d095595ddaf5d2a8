#pragma once
// Invitation links as a joining device scans them: the maker's origin, the
// path "/k" and a fragment "<kind>=<code>" with a 64-digit lower-case
// hexadecimal code. Pure.

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace browser_bridge::onboarding {

struct Invitation {
  std::string kind;  // "uitnodiging" or "toestel"
  std::string code;
};

// The kind and code of a scanned text. The URL is read as a browser reads
// it (so the scheme and host may be in any case and ":443" may be written),
// but the fragment is taken from the text itself. Failures, in this order:
// "Scan de QR op het beheertoestel" for no URL; "Dit is geen
// DIVADI-koppelcode" for another origin or path, a query, a user name or a
// password; "Scan een nieuwe QR" for no "=" after the first "#"; "Ongeldige
// uitnodiging" for another kind or code.
[[nodiscard]] core::Result<Invitation> parse_invitation(std::string_view text);

}  // namespace browser_bridge::onboarding
