/*
 * Puts the state view together from kept texts and answers the show position and library digest
 * from the same cache. A build flows one way: the songs give the title order and the song texts,
 * these and the agenda give the sets, and the sets decide the playback list. The position calls
 * take the same path but stop at the playback list. Store stamps decide whether head texts and the
 * digest are made again. References into the cache are used within one call, since a later call
 * may replace what they point to.
 */
#include "core/view/view_cache.hpp"

#include "core/library/collect_events.hpp"
#include "core/conflicts/summaries.hpp"
#include "core/crypto/sha256.hpp"
#include "core/following/show_position.hpp"
#include "core/json/canonical.hpp"
#include "core/json/object_text.hpp"
#include "core/show/current_song.hpp"
#include "core/view/head_maps.hpp"
#include "core/view/kept_texts.hpp"
#include "core/view/view_members.hpp"
#include "core/view/view_parts.hpp"
#include "core/view/array_value.hpp"
#include "core/agenda/event_json.hpp"

namespace core::view {
namespace {

// Lives at namespace scope because playback_songs returns a reference, which must outlast the
// call.
const std::vector<std::string> no_songs;

// Where the current song stands, as `current_song_position` answers it; a
// kept list, not a copy.
const std::vector<std::string>& playback_songs(const library::Data& document, const KeptSongList& list,
                                               const KeptSets& sets) {
  // Without an active set, the play order is all songs by title.
  if (!document.active_set) return list.by_title;
  for (const records::Setlist& setlist : sets.shown)
    if (setlist.id == *document.active_set) return setlist.songs;
  // An active set that is not among the shown sets gives an empty list, not the order by title.
  return no_songs;
}

void add_show_pieces(json::ObjectPieces& view, const library::Data& document, const KeptSongList& list,
                     const KeptSets& sets) {
  const auto& playback = playback_songs(document, list, sets);
  view.set("current_index", optional_number_value(show::current_song_index(document, playback)));
  if (!document.active_set) {
    // The title order already has a kept text, so it is shared here; a set's order is written out
    // on each build.
    view.set_text("playback_songs", list.by_title_text);
    return;
  }
  std::string text;
  json::append_array(text, playback, [](std::string& out, const std::string& id) { json::append_string(out, id); });
  view.set_text("playback_songs", std::move(text));
}

// The play list from the kept lists, valid until the cache is used again.
const std::vector<std::string>& kept_playback(const library::Data& document, std::uint64_t now, ViewCache& cache) {
  ViewCache::Kept& kept = cache.kept();
  const auto events = core::library::collect_events(document);
  const ViewSongs& songs = view_songs(document, kept);
  const KeptSongList& list = song_list(songs, kept);
  // Written the same way as the `agenda` member, so set_pieces gets the same text here as from
  // view_pieces.
  const std::string agenda_text = json::canonical_text(array_value(events, agenda::event_to_json));
  return playback_songs(document, list, set_pieces(document, songs, events, agenda_text, now, kept));
}

bool any_conflicted(const library::Data& document) {
  return !document.store.conflicted().empty() || !document.scopes.store.conflicted().empty();
}

void add_conflict_pieces(json::ObjectPieces& view, const library::Data& document, const ViewSongs& songs) {
  // The usual case ends here, which spares the copy of all songs and the walk through both stores
  // below.
  if (!any_conflicted(document)) {
    view.set_text("conflict_items", std::string("[]"));
    view.set_text("conflicts", std::string("[]"));
    return;
  }
  view.set_members(conflict_members(document, songs.copies()));
}

const std::vector<ChunkHeads>& store_heads(const library::Data& document, ViewCache::Kept& kept) {
  KeptStoreHeads& heads = kept.store_heads;
  // The digest and the item heads share these chunks, so one change of the library store refreshes
  // them once. The stamp is set after the refresh: if that throws, the next call tries again.
  if (heads.store != document.store.stamp()) {
    refresh_chunk_heads(document.store, heads.chunks);
    heads.store = document.store.stamp();
  }
  return heads.chunks;
}

json::SharedText item_heads_text(const library::Data& document, ViewCache::Kept& kept) {
  auto& heads = kept.heads;
  // The text covers both stores, so both stamps must match. A change in the scope store alone
  // writes the text again but reuses the library's chunk heads.
  if (heads && heads->store == document.store.stamp() && heads->scopes == document.scopes.store.stamp())
    return heads->text;
  std::string text;
  append_item_heads(text, document, store_heads(document, kept));
  heads = KeptHeads{document.store.stamp(), document.scopes.store.stamp(),
                    std::make_shared<const std::string>(std::move(text))};
  return heads->text;
}

// `following::library_digest`: the hash of the library store's heads
// members in one object, hashed chunk by chunk.
std::string digest_of(const std::vector<ChunkHeads>& chunks) {
  // Feeds the hash piece by piece, so the joined text is never built: chunks with texts a and b
  // hash as {a,b}, and no chunks as {}.
  crypto::Sha256 hash;
  hash.update("{");
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (i > 0) hash.update(",");
    hash.update(chunks[i].text);
  }
  hash.update("}");
  return crypto::to_hex(hash.finish());
}

}  // namespace

// The header only declares Kept, so the members that create or destroy it are defined here, where
// it is complete. A moved-from cache holds no Kept, and kept() must not be called on it.
ViewCache::ViewCache() : kept_(std::make_unique<Kept>()) {}
ViewCache::~ViewCache() = default;
ViewCache::ViewCache(ViewCache&&) noexcept = default;
ViewCache& ViewCache::operator=(ViewCache&&) noexcept = default;

json::ObjectPieces view_pieces(const live::LiveLibrary& live, std::uint64_t now, ViewCache& cache) {
  ViewCache::Kept& kept = cache.kept();
  // Must come before display_pieces, which marks the display texts it uses with this number.
  ++kept.build;
  const library::Data& document = live.document();
  const auto events = core::library::collect_events(document);
  const json::Value plain = plain_view_members(live, events);
  json::ObjectPieces view;
  view.set_members(plain);
  add_listing_pieces(view, document, kept);
  const ViewSongs& songs = view_songs(document, kept);
  const KeptSongList& list = song_list(songs, kept);
  // This calls song_list again, but the version is unchanged, so `list` still refers to the same
  // kept list.
  const json::TextParts& songs_text = song_list_text(songs, kept);
  view.set_parts("songs", songs_text);
  const KeptSets& sets = set_pieces(document, songs, events, json::canonical_text(plain["agenda"]), now, kept);
  view.set_text("sets", sets.sets);
  view.set_text("smart_lists", sets.smart_lists);
  add_show_pieces(view, document, list, sets);
  add_conflict_pieces(view, document, songs);
  view.set_text("item_heads", item_heads_text(document, kept));
  auto display = display_pieces(document, songs, songs_text, kept);
  view.set_parts("display_songs", display.display_songs);
  view.set("view", view_members(document, std::move(display.blocked), display.errors));
  // Drops the display texts not marked in this build. With no project or profile selected none are
  // marked, so all of them go.
  kept.sweep();
  return view;
}

std::vector<std::string> cached_song_position(const library::Data& document, std::uint64_t now, ViewCache& cache) {
  return kept_playback(document, now, cache);
}

show::ShowPosition cached_show_position(const library::Data& document, std::uint64_t now, ViewCache& cache) {
  return following::show_position(document, kept_playback(document, now, cache));
}

std::string cached_library_digest(const library::Data& document, ViewCache& cache) {
  auto& kept = cache.kept().digest;
  // Only the library store's stamp counts: a change in the scope store leaves the digest as it is.
  if (!kept || kept->store != document.store.stamp())
    kept = KeptDigest{document.store.stamp(), digest_of(store_heads(document, cache.kept()))};
  return kept->digest;
}

}  // namespace core::view
