#pragma once
// A live library for the action and navigation tests, its items committed
// the way a device commits them.

#include <optional>
#include <string>
#include <utility>

#include "core/live/live_library.hpp"
#include "core/presets/device.hpp"
#include "core/presets/preset.hpp"
#include "core/tests/library/library_fixture.hpp"

namespace core::testing {

class LiveItems {
 public:
  live::LiveLibrary live = memory_only_library();

  void put(const std::string& key, std::optional<json::Value> value) {
    with_items([&](LibraryFixture& items) { items.put(key, std::move(value)); });
  }
  void put(const records::Song& song) { put(records::song_item_key(song), records::song_to_value(song)); }
  void put(const presets::Preset& preset) { put("preset:" + preset.id, presets::preset_to_value(preset)); }
  void put(const presets::Device& device) { put("device:" + device.id, presets::device_to_value(device)); }
  void fork(const std::string& key, std::optional<json::Value> left, std::optional<json::Value> right) {
    with_items([&](LibraryFixture& items) { items.fork(key, std::move(left), std::move(right)); });
  }

  [[nodiscard]] library::Data& document() { return live.document(); }

 private:
  // Lends the live document to the library fixture for one change.
  template <class Change>
  void with_items(Change&& change) {
    std::swap(items_.document, live.library.document);
    change(items_);
    std::swap(items_.document, live.library.document);
  }

  static live::LiveLibrary memory_only_library() {
    live::LiveLibrary live;
    live.library = library::LibraryState{library::first_start_document("pc-1"), "", true};
    return live;
  }

  LibraryFixture items_;
};

}  // namespace core::testing
