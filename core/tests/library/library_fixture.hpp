#pragma once
// Library documents for the list and import tests, built through commits the
// way a device builds them; conflicts are made by hand on top.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/json/value.hpp"
#include "core/library/document.hpp"
#include "core/presets/device.hpp"
#include "core/presets/preset.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/sync/commit.hpp"
#include "core/sync/revision.hpp"

namespace core::testing {

inline std::string song_id(int i) {
  const std::string digits = std::to_string(i);
  return "6f9619ff-8b86-4011-b42d-" + std::string(12 - digits.size(), '0') + digits;
}

inline records::Song song(int i, std::string title) {
  records::Song s;
  s.id = song_id(i);
  s.title = std::move(title);
  return s;
}

class LibraryFixture {
 public:
  library::Data document = library::first_start_document("pc-1");

  // Commits `value` (none deletes) over the item's current heads.
  void put(const std::string& key, std::optional<json::Value> value) {
    const auto heads = sync::item_heads(document.store.revisions(), key);
    const auto id = sync::commit_change(document.store, key, document.actor, std::move(value), heads, ++clock_);
    ASSERT_TRUE(id.ok()) << id.error().message;
  }
  void put(const records::Song& s) { put(records::song_item_key(s), records::song_to_value(s)); }
  void put(const records::Setlist& s) {
    put(std::string(records::setlist_key_prefix) + s.id, records::setlist_to_value(s));
  }
  void put(const presets::Preset& p) { put("preset:" + p.id, presets::preset_to_value(p)); }
  void put(const presets::Device& d) { put("device:" + d.id, presets::device_to_value(d)); }

  // Gives the item two heads, both following its current one.
  void fork(const std::string& key, std::optional<json::Value> left, std::optional<json::Value> right) {
    const auto parents = sync::item_heads(document.store.revisions(), key);
    auto item = document.store.revisions().find(key)->second;
    const auto add = [&](const char* device, std::optional<json::Value> value) {
      const std::string actor = std::string(device) + ":w" + std::to_string(++clock_) + "-0";
      sync::Revision revision(key, actor, parents, std::move(value));
      item.emplace(revision.revision_id(), revision);
    };
    add("pc-1", std::move(left));
    add("tab-1", std::move(right));
    document.store.set_item(key, std::move(item));
  }

 private:
  std::uint64_t clock_ = 100;
};

}  // namespace core::testing
