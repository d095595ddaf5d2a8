/*
 * Turns the current values of a library document into typed records. One template does the walk
 * and the reading for songs, set lists and appointments, handing each record to a callback; the
 * vector functions merely collect what it hands over. Presets and devices take another route,
 * through a `StoreItems` made from the document's store.
 */
#include "core/library/library_lists.hpp"

#include "core/agenda/event_json.hpp"
#include "core/library/item_values.hpp"
#include "core/presets/library_listing.hpp"
#include "core/library/store_items.hpp"

namespace core::library {
namespace {

// Calls `take` with each current value under `prefix` that `read` reads.
template <class Record, class Reader>
void read_current_values(const Data& document, std::string_view prefix, Reader read,
                         const std::function<void(Record)>& take) {
  for_each_current_value(document.store, prefix, [&](const json::Value& value) {
    auto record = read(value);
    // A value that does not read is dropped here and the walk goes on, so one bad record cannot
    // empty a list.
    if (record) take(std::move(record).value());
  });
}

}  // namespace

std::vector<records::Song> all_songs(const Data& document) {
  std::vector<records::Song> songs;
  // The record type is named because it cannot be deduced from a lambda passed as a
  // `std::function`.
  read_current_values<records::Song>(
      document, records::song_key_prefix, [](const json::Value& value) { return records::song_from_value(value); },
      [&](records::Song song) { songs.push_back(std::move(song)); });
  return songs;
}

void setlists_from_library(const Data& document, const std::function<void(records::Setlist)>& take) {
  read_current_values<records::Setlist>(
      document, records::setlist_key_prefix,
      [](const json::Value& value) { return records::setlist_from_value(value); }, take);
}

std::vector<records::Setlist> all_setlists(const Data& document) {
  std::vector<records::Setlist> setlists;
  setlists_from_library(document, [&](records::Setlist setlist) { setlists.push_back(std::move(setlist)); });
  return setlists;
}

void events_from_library(const Data& document, const std::function<void(agenda::Event)>& take) {
  read_current_values<agenda::Event>(document, agenda::item_key_prefix, agenda::event_from_json, take);
}

// The `StoreItems` argument selects another overload, so this is no recursion; the temporary lives
// until that call has returned its vector.
std::vector<presets::Preset> all_presets(const Data& document) { return all_presets(StoreItems(document.store)); }

std::vector<presets::Device> all_devices(const Data& document) { return all_devices(StoreItems(document.store)); }

}  // namespace core::library
