#pragma once
// The requester key of one browser grant: the lower-case hexadecimal
// SHA-256 of the label "divadi-mirl-web-1", NUL, `a`, NUL, `b` (the grant's
// issuer and id). The same texts always give the same key; swapped texts
// give another.

#include <string>
#include <string_view>

namespace mirl::web {

inline constexpr std::string_view web_hash_label = "divadi-mirl-web-1";

[[nodiscard]] std::string web_hash(std::string_view a, std::string_view b);

}  // namespace mirl::web
