#pragma once
// Small fixtures for the preset tests: reading records from JSON text with
// the reader's annotations, and a store that holds chosen current versions.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/reader.hpp"
#include "core/presets/stored_items.hpp"
#include "core/result.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/read_text.hpp"

namespace core::testing {

// Reads `text` as JSON and hands the value with its annotations to `read`,
// so that members given twice are seen as in a real read from a file.
template <class F>
auto read_text(std::string_view text, F&& read) {
  auto document = json::read_document(text, core::testing::fixture_json_bytes);
  EXPECT_TRUE(document.ok()) << text;
  if (!document.ok()) return read(json::Value(), nullptr);
  return read(document->value, &document->notes);
}

// The user message of a failed result, or the empty text for a success.
// A store of items with fixed current versions; none stands for a deletion.
class FakeStore : public presets::StoredItems {
 public:
  void put(const std::string& key, std::vector<std::optional<json::Value>> heads) { items_[key] = std::move(heads); }
  void put_value(const std::string& key, json::Value value) { put(key, {std::move(value)}); }

  std::vector<std::string_view> item_keys() const override {
    std::vector<std::string_view> keys;
    for (const auto& item : items_) keys.emplace_back(item.first);
    return keys;
  }

  std::vector<const json::Value*> head_values(std::string_view key) const override {
    std::vector<const json::Value*> out;
    const auto it = items_.find(key);
    if (it == items_.end()) return out;
    for (const auto& head : it->second) out.push_back(head ? &*head : nullptr);
    return out;
  }

 private:
  std::map<std::string, std::vector<std::optional<json::Value>>, std::less<>> items_;
};

}  // namespace core::testing
