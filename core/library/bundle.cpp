/*
 * Reads a library bundle from its JSON form. A table of names and matching indices drive one
 * record reader, and the lists share a helper that applies the reader of their elements. The first
 * member that fails ends the whole read.
 */
#include "core/library/bundle.hpp"

#include <array>
#include <string_view>

namespace core::library {
namespace {

// The values index `names`, so both must keep one order: `heads` is 6 and `names[6]` is "heads".
enum Member : std::size_t { songs, sets, presets, devices, source_layouts, local_profile, heads };

constexpr std::array<std::string_view, 7> names = {"songs",          "sets",          "presets", "devices",
                                                   "source_layouts", "local_profile", "heads"};

constexpr json::RecordShape shape{"Bundle", names, json::Unknown::refuse, names.size()};

// `missing` is the list an absent member reads as; without it the member is required.
template <class T, class Read>
json::Read<std::vector<T>> records(const json::RecordReader& r, std::size_t index, Read read,
                                   std::optional<std::vector<T>> missing = {}) {
  return r.nested<std::vector<T>>(
      index,
      [&](const json::Value& v, const json::Annotations* notes) {
        return json::list_from_value<T>(v, notes, read, names[index]);
      },
      std::move(missing));
}

}  // namespace

json::Read<Bundle> bundle_from_json(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, shape, notes));
  Bundle b;
  CORE_TRY(b.songs, records<records::Song>(r, songs, records::song_from_value));
  CORE_TRY(b.sets, records<records::Setlist>(r, sets, records::setlist_from_value));
  CORE_TRY(b.presets, records<presets::Preset>(r, presets, presets::preset_from_value));
  CORE_TRY(b.devices, records<presets::Device>(r, devices, presets::device_from_value));
  CORE_TRY(b.source_layouts, records<records::SourceLayout>(r, source_layouts, records::load_source_layout,
                                                            std::vector<records::SourceLayout>()));
  // An absent member leaves the optional empty; whatever is there, a null too, goes to the
  // profile's own reader.
  if (const json::Value* v = r.member(local_profile)) {
    CORE_TRY(b.local_profile, local_profile_from_value(*v, r.notes()));
  }
  CORE_TRY(b.heads, r.nested<sync::HeadsMap>(heads, sync::heads_map_from_value));
  return b;
}

}  // namespace core::library
