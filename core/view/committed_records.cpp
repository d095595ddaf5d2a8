#include "core/view/committed_records.hpp"

#include <utility>

#include "core/view/kept_texts.hpp"

namespace core::view {

void take_committed(ViewCache& cache, CommittedRecords records) {
  ViewCache::Kept& kept = cache.kept();
  // Room for all at once: an import brings thousands, and each step of
  // growing a map links all its entries anew.
  kept.songs.reserve(kept.songs.size() + records.songs.size());
  kept.setlists.reserve(kept.setlists.size() + records.setlists.size());
  kept.own_preset_texts.reserve(kept.own_preset_texts.size() + records.presets.size());
  for (CommittedSong& committed : records.songs) {
    auto [entry, made] = kept.songs.try_emplace(std::move(committed.revision_id));
    if (!made) continue;
    entry->second.value.song = std::move(committed.song);
    entry->second.value.text = std::move(committed.text);
  }
  for (CommittedSetlist& committed : records.setlists)
    kept.setlists.try_emplace(std::move(committed.revision_id), std::move(committed.setlist));
  for (std::string& preset : records.presets) kept.own_preset_texts.insert(std::move(preset));
}

}  // namespace core::view
