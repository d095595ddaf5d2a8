#pragma once
// A member of any JSON type, taken as it stands: the reader of a nested
// member of a record table (core/json/record_table.hpp) whose checks come
// after the read.

#include "core/json/record.hpp"

namespace core::json {

[[nodiscard]] inline Read<Value> any_value(const Value& value, const Annotations*) { return value; }

}  // namespace core::json
