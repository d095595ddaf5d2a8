#pragma once
// Deep equality of JSON values in which the number kinds matter: 1 and 1.0
// differ, while 1 held as a signed or an unsigned integer is the same number.

#include "core/json/value.hpp"

namespace core::json {

[[nodiscard]] bool same_value(const Value& a, const Value& b);

}  // namespace core::json
