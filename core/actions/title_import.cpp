/*
 * Turns a request body into a checked list of titles, and commits such a list as songs plus a new
 * active set list. Reading works on the body alone, so a bad title is refused before the library
 * is involved. Adding commits the songs first, because the set list is built from their ids, and
 * ends with the check of the store; an error on the way returns at once.
 */
#include "core/actions/title_import.hpp"

#include <algorithm>
#include <set>
#include <string_view>

#include "core/actions/messages.hpp"
#include "core/live/action_call.hpp"
#include "core/actions/item_commit.hpp"
#include "core/library/library_lists.hpp"
#include "core/records/song_check.hpp"
#include "core/records/song_from_title.hpp"
#include "core/smartlists/setlist_check.hpp"
#include "core/library/item_check.hpp"
#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"

namespace core::actions {
namespace {

Result<std::string> read_name(const json::Value& body) {
  const json::Value* member = live::body_member(body, "name");
  const std::string* text = member != nullptr ? member->get_ptr<const std::string*>() : nullptr;
  // A name that is absent or no text takes the default, but a text of nothing but white space
  // trims to empty and is refused below. The view points into the body until the return copies it.
  const std::string_view name =
      text::unicode::trim_white_space(text != nullptr ? std::string_view(*text) : "Mijn zezododa");
  if (name.empty() || text::utf8::count_scalars(name) > smartlists::max_setlist_name_chars)
    return fail(messages::setlist_name_invalid);
  return std::string(name);
}

bool valid_title(std::string_view title) {
  return !title.empty() && text::utf8::count_scalars(title) <= records::max_song_title_chars &&
         !text::has_control_characters(title);
}

const records::Song* first_song_titled(const std::vector<records::Song>& songs, std::string_view title) {
  const auto it =
      std::find_if(songs.begin(), songs.end(), [&](const records::Song& song) { return song.title == title; });
  return it == songs.end() ? nullptr : &*it;
}

Result<void> commit_current(library::Data& working, const std::string& key, json::Value value,
                            std::uint64_t wall_clock_ms) {
  // The heads are looked up at the moment of the commit, so the new value goes over the revisions
  // the item has by then.
  return commit_item(working, key, std::move(value), sync::item_heads(working.store.revisions(), key), wall_clock_ms);
}

}  // namespace

Result<TitleList> read_title_list(const json::Value& body) {
  const json::Value* songs = live::body_member(body, "songs");
  if (songs == nullptr || !songs->is_array() || songs->empty() || songs->size() > max_import_titles)
    return fail(messages::title_count);
  TitleList list;
  CORE_TRY(list.name, read_name(body));
  // These views point into the texts of the body, which stay put during the loop; views into
  // `list.titles` could dangle when that vector grows. Titles are trimmed before they are
  // compared, so "Intro" and " Intro " count as equal.
  std::set<std::string_view> seen;
  for (const auto& element : songs->get_ref<const json::Array&>()) {
    const auto* text = element.get_ptr<const std::string*>();
    if (text == nullptr) return fail(messages::title_invalid);
    const std::string_view title = text::unicode::trim_white_space(*text);
    if (!valid_title(title) || !seen.insert(title).second) return fail(messages::titles_valid_and_unique);
    list.titles.emplace_back(title);
  }
  return list;
}

Result<void> add_title_list(library::Data& working, const TitleList& list, text::PlatformInputs& inputs) {
  const std::uint64_t now = inputs.wall_clock_ms();
  // A separate list made before the first commit, so the pointers found in it stay valid while
  // `working` changes.
  const std::vector<records::Song> songs = library::all_songs(working);
  records::Setlist set;
  for (const auto& title : list.titles) {
    const records::Song* found = first_song_titled(songs, title);
    const records::Song song = found != nullptr ? *found : records::new_song_from_title(title, inputs);
    // A song the library already holds is committed again as it stands, not only a new one.
    CORE_CHECK(commit_current(working, records::song_item_key(song), records::song_to_value(song), now));
    set.songs.push_back(song.id);
  }
  set.id = text::random_uuid_text(inputs);
  set.name = list.name;
  // The id has just been made, so there are no heads to commit over.
  CORE_CHECK(
      commit_item(working, std::string(records::setlist_key_prefix) + set.id, records::setlist_to_value(set), {}, now));
  const auto& ids = set.songs;
  if (working.current && std::find(ids.begin(), ids.end(), *working.current) == ids.end()) working.current.reset();
  working.active_set = set.id;
  working.current_index.reset();
  return library::import_values(working.store);
}

}  // namespace core::actions
