#pragma once
// Source fields and JSON values for the display tests, read with the
// program's own reader.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "core/records/source_fields.hpp"
#include "core/tests/read_text.hpp"

namespace core::testing {

[[nodiscard]] inline json::Value parsed(std::string_view text) {
  auto v = json::read(text, core::testing::fixture_json_bytes);
  EXPECT_TRUE(v.ok()) << text;
  return v.ok() ? std::move(v).value() : json::Value();
}

// One source field holding the canonical text of `value`, for records whose
// texts are built in code (limits of a given length).
[[nodiscard]] inline records::SourceFields field_of(std::string_view key, const json::Value& value) {
  return {{std::string(key), json::canonical_text(value)}};
}

}  // namespace core::testing
