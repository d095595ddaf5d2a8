// The song members of the cached view: `songs`, `display_songs` and the
// play order by title.

#include <algorithm>

#include "core/json/canonical.hpp"
#include "core/json/object_text.hpp"
#include "core/scopes/records.hpp"
#include "core/scoping/view.hpp"
#include "core/show/current_song.hpp"
#include "core/view/kept_texts.hpp"

namespace core::view {
namespace {

json::SharedText shared(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

// Written where the room is already there, then kept at its exact size: the
// view keeps one text per song, and a text grown step by step keeps up to
// twice its bytes (at 2,000 songs, megabytes that a new module touches).
json::SharedText song_text(const records::Song& song) {
  thread_local std::string written;
  written.clear();
  records::append_song_text(written, song);
  return shared(written);
}

// True when both are one revision: the same body, or the same id.
bool same_revision(const sync::Revision& a, const sync::Revision& b) {
  return a.shares_body(b) || a.revision_id() == b.revision_id();
}

// What decides the variant of one scope: none, several versions, or the
// one version's revision id.
void append_layer_state(std::string& key, const sync::Store& store, std::string_view word,
                        const std::optional<scopes::Definition>& owner, std::string_view song_id) {
  key.push_back('|');
  if (!owner) return;
  const auto found = store.revisions().find(core::scoping::layer_key(word, owner->id, song_id));
  if (found == store.revisions().end()) return;
  const sync::Revision* head = sync::sole_head(found->second);
  key += head != nullptr ? head->revision_id() : std::string("several");
}

// Only of a kept song that reads.
const json::SharedText& song_text_of(const KeptSong& kept) {
  if (!kept.text) kept.text = song_text(*kept.song);
  return kept.text;
}

KeptDisplay display_of(const library::Data& document, const records::Song& song, const KeptSong& stored) {
  auto shown = core::scoping::scope_view(document, song, true);
  if (shown.ok()) return {song_text(*shown), std::nullopt};
  return {song_text_of(stored), shown.error().message};
}

}  // namespace

CurrentRevisions current_revisions(const sync::Store& store, std::string_view prefix) {
  CurrentRevisions current;
  const auto& revisions = store.revisions();
  for (auto it = revisions.lower_bound(prefix); it != revisions.end() && it->first.starts_with(prefix); ++it) {
    const sync::Revision* head = sync::sole_head(it->second);
    if (head != nullptr && !head->deletes()) current.push_back(*head);
  }
  return current;
}

bool same_revisions(const CurrentRevisions& a, const CurrentRevisions& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same_revision);
}

Used<KeptSong>& ViewCache::Kept::song(const sync::Revision& revision) {
  auto [entry, made] = songs.try_emplace(revision.revision_id());
  if (!made) return entry->second;
  auto song = records::song_from_value(*revision.value());
  if (song) entry->second.value.song = std::move(song).value();
  return entry->second;
}

void ViewCache::Kept::sweep() {
  std::erase_if(displays, [&](const auto& entry) { return entry.second.build != build; });
}

std::vector<records::Song> ViewSongs::copies() const {
  std::vector<records::Song> out;
  out.reserve(songs.size());
  for (const records::Song* song : songs) out.push_back(*song);
  return out;
}

namespace {

template <class T>
void append_part(std::vector<T>& to, const std::vector<T>& from, std::size_t first, std::size_t count) {
  const auto begin = from.begin() + static_cast<std::ptrdiff_t>(first);
  to.insert(to.end(), begin, begin + static_cast<std::ptrdiff_t>(count));
}

// The view's songs of one chunk of the store: those of the last build where
// it held the same chunk, else read again.
void add_segment(ViewSongs& view, std::shared_ptr<const sync::Revisions::Chunk> chunk, const ViewSongs* before,
                 std::size_t& at, ViewCache::Kept& kept) {
  SongSegment segment{chunk, view.revisions.size(), 0, view.songs.size(), 0};
  // Both lists of segments are in key order, so the same chunk is found by
  // walking the last one in step.
  const std::string& first_key = chunk->begin()->first;
  while (before != nullptr && at < before->segments.size() && before->segments[at].chunk->rbegin()->first < first_key)
    ++at;
  if (before != nullptr && at < before->segments.size() && before->segments[at].chunk == chunk) {
    const SongSegment& old = before->segments[at];
    append_part(view.revisions, before->revisions, old.first, old.count);
    append_part(view.entries, before->entries, old.first, old.count);
    append_part(view.kept, before->kept, old.first, old.count);
    append_part(view.songs, before->songs, old.first_song, old.song_count);
    segment.taken_from = old.first_song;
  } else {
    for (auto it = chunk->lower_bound(records::song_key_prefix);
         it != chunk->end() && it->first.starts_with(records::song_key_prefix); ++it) {
      const sync::Revision* head = sync::sole_head(it->second);
      if (head == nullptr || head->deletes()) continue;
      Used<KeptSong>& entry = kept.song(*head);
      view.revisions.push_back(head);
      view.entries.push_back(&entry);
      view.kept.push_back(&entry.value);
      if (entry.value.song) view.songs.push_back(&*entry.value.song);
    }
  }
  segment.count = view.revisions.size() - segment.first;
  segment.song_count = view.songs.size() - segment.first_song;
  view.segments.push_back(std::move(segment));
}

// Drops the kept songs that the view does not hold, once they are as many
// as those it holds: one edit adds one, so this runs about once in as many
// edits as there are songs.
void sweep_songs(const ViewSongs& view, ViewCache::Kept& kept) {
  if (kept.songs.size() <= 2 * view.revisions.size()) return;
  ++kept.song_build;
  for (Used<KeptSong>* entry : view.entries) entry->build = kept.song_build;
  std::erase_if(kept.songs, [&](const auto& entry) { return entry.second.build != kept.song_build; });
}

// The view keeps the version of `before` while it holds the same revisions.
void version_songs(ViewSongs& view, const ViewSongs* before, ViewCache::Kept& kept) {
  view.previous = before != nullptr ? before->version : 0;
  const bool same = before != nullptr && std::equal(view.revisions.begin(), view.revisions.end(),
                                                    before->revisions.begin(), before->revisions.end(),
                                                    [](const auto* a, const auto* b) { return same_revision(*a, *b); });
  view.version = same ? before->version : ++kept.songs_version;
}

}  // namespace

const ViewSongs& view_songs(const library::Data& document, ViewCache::Kept& kept) {
  if (kept.view_songs && kept.view_songs->store == document.store.stamp()) return kept.view_songs->songs;
  const ViewSongs* before = kept.view_songs ? &kept.view_songs->songs : nullptr;
  ViewSongs view;
  const std::size_t expected = before != nullptr ? before->revisions.size() + 1 : 0;
  view.revisions.reserve(expected);
  view.entries.reserve(expected);
  view.kept.reserve(expected);
  view.songs.reserve(expected);
  const sync::Revisions& items = document.store.revisions();
  std::size_t at = 0;
  for (std::size_t i = items.chunk_index(records::song_key_prefix); i < items.chunk_count(); ++i) {
    auto chunk = items.chunk(i);
    const std::string& first_key = chunk->begin()->first;
    if (first_key > records::song_key_prefix && !first_key.starts_with(records::song_key_prefix)) break;
    add_segment(view, std::move(chunk), before, at, kept);
  }
  sweep_songs(view, kept);
  version_songs(view, before, kept);
  // Entries are nodes: the pointers above stay valid while others go.
  kept.view_songs = KeptViewSongs{document.store.stamp(), std::move(view)};
  return kept.view_songs->songs;
}

namespace {

bool same_titles(const std::vector<TitledId>& sorted_from, const std::vector<const records::Song*>& songs,
                 std::size_t first, std::size_t count) {
  const auto begin = songs.begin() + static_cast<std::ptrdiff_t>(first);
  return std::equal(begin, begin + static_cast<std::ptrdiff_t>(count),
                    sorted_from.begin() + static_cast<std::ptrdiff_t>(first),
                    [](const records::Song* song, const TitledId& kept) {
                      return kept.first == song->id && kept.second == song->title;
                    });
}

// True when `sorted_from`, the ids and titles of the songs that `listed`
// names, are those of `songs`. Where `listed` is the view the songs' segments
// were taken from, a segment taken to the same place holds the same songs.
bool same_titles(const std::vector<TitledId>& sorted_from, std::uint64_t listed, const ViewSongs& songs) {
  if (sorted_from.size() != songs.songs.size()) return false;
  const bool taken_from_listed = songs.previous == listed;
  return std::all_of(songs.segments.begin(), songs.segments.end(), [&](const SongSegment& segment) {
    if (taken_from_listed && segment.taken_from == segment.first_song) return true;
    return same_titles(sorted_from, songs.songs, segment.first_song, segment.song_count);
  });
}

std::string id_list_text(const std::vector<std::string>& ids) {
  std::string text;
  json::append_array(text, ids, [](std::string& out, const std::string& id) { json::append_string(out, id); });
  return text;
}

json::SharedText block_text(const ViewSongs& songs, const SongSegment& segment) {
  const auto first = songs.kept.begin() + static_cast<std::ptrdiff_t>(segment.first);
  const auto last = first + static_cast<std::ptrdiff_t>(segment.count);
  std::size_t size = 0;
  for (auto it = first; it != last; ++it) size += (*it)->song ? song_text_of(**it)->size() + 1 : 0;
  std::string text;
  text.reserve(size);
  for (auto it = first; it != last; ++it) {
    if (!(*it)->song) continue;
    if (!text.empty()) text.push_back(',');
    text += *song_text_of(**it);
  }
  return shared(std::move(text));
}

// The `songs` array in blocks, one per chunk of the store: those of the
// chunks that `blocks` holds from the last list are taken from there, and
// `blocks` then holds this list's.
json::TextParts song_parts(const ViewSongs& songs, std::vector<SongBlock>& blocks) {
  std::vector<SongBlock> now;
  now.reserve(songs.segments.size());
  std::vector<json::SharedText> parts;
  parts.reserve(2 * songs.segments.size() + 2);
  parts.push_back(shared("["));
  const auto comma = shared(",");
  std::size_t at = 0;
  for (const SongSegment& segment : songs.segments) {
    // Both lists are in key order: the same chunk is found in step.
    const std::string& first = segment.chunk->begin()->first;
    while (at < blocks.size() && blocks[at].chunk->rbegin()->first < first) ++at;
    auto text = at < blocks.size() && blocks[at].chunk == segment.chunk ? blocks[at].text : block_text(songs, segment);
    if (!text->empty()) {
      if (parts.size() > 1) parts.push_back(comma);
      parts.push_back(text);
    }
    now.push_back({segment.chunk, std::move(text)});
  }
  parts.push_back(shared("]"));
  blocks = std::move(now);
  return std::make_shared<const std::vector<json::SharedText>>(std::move(parts));
}

std::vector<TitledId> titled_ids(const std::vector<const records::Song*>& songs) {
  std::vector<TitledId> out;
  out.reserve(songs.size());
  for (const records::Song* song : songs) out.emplace_back(song->id, song->title);
  return out;
}

}  // namespace

const KeptSongList& song_list(const ViewSongs& songs, ViewCache::Kept& kept) {
  if (kept.song_list && kept.song_list->songs_version == songs.version) return *kept.song_list;
  // An edit that keeps every id and title keeps the play order: sorting by
  // title again is what most of a song list costs.
  std::vector<std::string> by_title;
  json::SharedText by_title_text;
  std::vector<TitledId> sorted_from;
  if (kept.song_list && same_titles(kept.song_list->sorted_from, kept.song_list->songs_version, songs)) {
    by_title = std::move(kept.song_list->by_title);
    by_title_text = std::move(kept.song_list->by_title_text);
    sorted_from = std::move(kept.song_list->sorted_from);
  } else {
    by_title = show::songs_by_title(songs.songs);
    by_title_text = shared(id_list_text(by_title));
    sorted_from = titled_ids(songs.songs);
  }
  std::vector<SongBlock> blocks;
  if (kept.song_list) blocks = std::move(kept.song_list->blocks);
  kept.song_list = KeptSongList{
      songs.version, nullptr, std::move(blocks), std::move(by_title), std::move(by_title_text), std::move(sorted_from)};
  return *kept.song_list;
}

const json::TextParts& song_list_text(const ViewSongs& songs, ViewCache::Kept& kept) {
  (void)song_list(songs, kept);
  KeptSongList& list = *kept.song_list;
  if (!list.text) list.text = song_parts(songs, list.blocks);
  return list.text;
}

DisplayPieces display_pieces(const library::Data& document, const ViewSongs& songs, const json::TextParts& list,
                             ViewCache::Kept& kept) {
  DisplayPieces pieces{list, json::Value::array(), {}};
  const auto selection = core::scoping::selected_definitions(document);
  if (!selection.ok()) {
    for (const records::Song* song : songs.songs) pieces.blocked.push_back(song->id);
    if (!songs.songs.empty()) pieces.errors.insert(selection.error().message);
    return pieces;
  }
  if (!selection->project && !selection->profile) return pieces;
  std::string text = "[";
  for (std::size_t i = 0; i < songs.kept.size(); ++i) {
    const KeptSong& stored = *songs.kept[i];
    if (!stored.song) continue;
    const records::Song& song = *stored.song;
    std::string key = songs.revisions[i]->revision_id();
    append_layer_state(key, document.store, scopes::project_word, selection->project, song.id);
    append_layer_state(key, document.scopes.store, scopes::personal_word, selection->profile, song.id);
    auto [entry, made] = kept.displays.try_emplace(std::move(key));
    if (made) entry->second.value = display_of(document, song, stored);
    entry->second.build = kept.build;
    if (text.size() > 1) text.push_back(',');
    text += *entry->second.value.text;
    if (!entry->second.value.error) continue;
    pieces.blocked.push_back(song.id);
    pieces.errors.insert(*entry->second.value.error);
  }
  text.push_back(']');
  pieces.display_songs = std::make_shared<const std::vector<json::SharedText>>(1, shared(std::move(text)));
  return pieces;
}

}  // namespace core::view
