#pragma once
// The two id shapes of the browser assistant.
//
// A UUID text here is exactly 36 characters with "-" at the 9th, 14th, 19th
// and 24th position and a hexadecimal digit of either case elsewhere; the
// version and variant digits are not checked. (The library's own UUID reader
// also takes other forms; conversation ids and tickets take only this one.)
//
// A requester key is exactly 64 lower-case hexadecimal digits: one browser
// grant as the assistant sees it.

#include <string_view>

namespace mirl::web {

[[nodiscard]] bool is_uuid_text(std::string_view text);
[[nodiscard]] bool is_requester_key(std::string_view text);

}  // namespace mirl::web
