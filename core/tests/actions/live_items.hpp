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
  LiveLibrary live = memory_only_library();

  void put(const std::string& key, std::optional<json::Value> value) {
    with_items([&](LibraryFixture& items) { items.put(key, std::move(value)); });
  }
  void put(const Song& song) { put(song_item_key(song), song_to_value(song)); }
  void put(const Preset& preset) { put("preset:" + preset.id, preset_to_value(preset)); }
  void put(const Device& device) { put("device:" + device.id, device_to_value(device)); }
  void fork(const std::string& key, std::optional<json::Value> left, std::optional<json::Value> right) {
    with_items([&](LibraryFixture& items) { items.fork(key, std::move(left), std::move(right)); });
  }

  [[nodiscard]] Data& document() { return live.document(); }

 private:
  // Lends the live document to the library fixture for one change.
  template <class Change>
  void with_items(Change&& change) {
    std::swap(items_.document, live.library.document);
    change(items_);
    std::swap(items_.document, live.library.document);
  }

  static LiveLibrary memory_only_library() {
    LiveLibrary live;
    live.library = LibraryState{first_start_document("pc-1"), "", true};
    return live;
  }

  LibraryFixture items_;
};

}  // namespace core::testing
