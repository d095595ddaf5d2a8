#pragma once
// A JSON array of records, each written by the record's own writer.

#include "core/json/value.hpp"

namespace core::view {

template <class Records, class Write>
[[nodiscard]] json::Value array_value(const Records& records, Write write) {
  json::Value out = json::Value::array();
  for (const auto& record : records) out.push_back(write(record));
  return out;
}

}  // namespace core::view
