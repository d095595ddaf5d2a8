/*
 * Saves, freezes and previews set lists whose songs follow from a definition. smart_action chooses
 * by path, and each action takes one snapshot of songs, set lists, events and clock through
 * library_of. Saving and freezing both build a complete set list and pass it to store, which runs
 * the ordinary set-list save; previewing stops at the matching song ids and writes nothing.
 */
#include "core/actions/smart_actions.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "core/actions/editing_actions.hpp"
#include "core/actions/messages.hpp"
#include "core/actions/request_readers.hpp"
#include "core/library/collect_events.hpp"
#include "core/library/library_lists.hpp"
#include "core/show/set_display.hpp"
#include "core/smartlists/select_songs.hpp"
#include "core/smartlists/smart_state.hpp"
#include "core/smartlists/spec_check.hpp"
#include "core/text/unicode.hpp"

namespace core::actions {
namespace {

// What every evaluation of these actions reads, the clock taken once.
struct Library {
  std::vector<records::Song> songs;
  std::vector<records::Setlist> setlists;
  std::vector<agenda::Event> events;
  std::uint64_t now = 0;
};

Library library_of(live::ActionCall& call) {
  const library::Data& document = call.document();
  return {library::all_songs(document), library::all_setlists(document), library::collect_events(document),
          live::unix_time_now(call.inputs.platform)};
}

Result<std::vector<std::string>> evaluate(const smartlists::Spec& spec, const Library& library) {
  return smartlists::select_songs(spec, library.songs, library.setlists, library.events, library.now);
}

// The pointer leads into `library.setlists`, so it is valid only while that Library lives. Null
// when no list has the id.
const records::Setlist* find_setlist(const Library& library, std::string_view id) {
  const auto found = std::find_if(library.setlists.begin(), library.setlists.end(),
                                  [&](const records::Setlist& setlist) { return setlist.id == id; });
  return found == library.setlists.end() ? nullptr : &*found;
}

std::string trimmed(std::string_view name) { return std::string(text::unicode::trim_white_space(name)); }

// Stores through the set-list action, so that heads, the set-list check,
// revisions and the save are those of a set list saved by hand.
live::ActionResult store(live::ActionCall& call, const records::Setlist& setlist, json::Value heads) {
  json::Value body = {{"set", records::setlist_to_value(setlist)}, {"heads", std::move(heads)}};
  // No notes go along, because this body was built here and not read from a text.
  live::ActionCall save{call.live, "set/save", std::move(body), nullptr, call.inputs};
  return set_save(save);
}

struct Save {
  std::string id;
  std::string name;
  smartlists::Spec spec;
  json::Value heads;  // passed on as the request gave it
};

namespace save_member {
// Each value is the position of its name in `names`, so the two must be changed together.
enum : std::size_t { id, name, spec, heads };
constexpr std::array<std::string_view, 4> names = {"id", "name", "spec", "heads"};
constexpr json::RecordShape shape{"Save", names, json::Unknown::refuse, names.size()};
}  // namespace save_member

json::Read<Save> read_save(const json::Value& body, const json::Annotations* notes) {
  using namespace save_member;
  CORE_TRY(const auto r, json::RecordReader::open(body, shape, notes));
  Save save;
  CORE_TRY(save.id, r.text(id));
  CORE_TRY(save.name, r.text(name));
  CORE_TRY(save.spec, r.nested<smartlists::Spec>(spec, smartlists::spec_from_value));
  CORE_TRY(const json::Value* given_heads, r.required(heads));
  // Heads are tested here but kept as JSON, since store puts them into a new request body.
  if (!heads_from_value(*given_heads)) return unexpected(r.type_error(heads, "an array of texts"));
  save.heads = *given_heads;
  return save;
}

// The set list that the definition is saved into: a copy of the listed one
// with this id, or a new, empty one.
Result<records::Setlist> target_setlist(const Library& library, const std::string& id) {
  const records::Setlist* found = find_setlist(library, id);
  if (found == nullptr) {
    records::Setlist fresh;
    fresh.id = id;
    return fresh;
  }
  // Saving replaces the songs, so a hand-made list with 3 songs is refused rather than
  // overwritten. One without songs may become a smart list.
  if (!smartlists::is_smart_list(found->source_fields) && !found->songs.empty())
    return fail(messages::make_new_smart_list);
  return *found;
}

live::ActionResult save(live::ActionCall& call) {
  auto request = read_save(call.body, call.notes);
  // Every reading error becomes this one message; the definition's own check below reports its
  // own.
  if (!request) return fail(messages::check_smart_list);
  CORE_CHECK(smartlists::validate_spec(request->spec));
  const Library library = library_of(call);
  CORE_TRY(records::Setlist setlist, target_setlist(library, request->id));
  setlist.name = trimmed(request->name);
  // An import error left from before no longer applies once a checked definition is stored.
  // Without one, the erase does nothing.
  setlist.source_fields.erase(std::string(smartlists::import_error_field));
  setlist.source_fields[std::string(smartlists::spec_field)] = smartlists::spec_to_json(request->spec);
  // The songs are stored beside the definition, as evaluated from the snapshot taken above.
  CORE_TRY(setlist.songs, evaluate(request->spec, library));
  // The order is the definition's: nothing may be placed or marked by hand.
  setlist.breaks.clear();
  setlist.timing.linked.clear();
  setlist.timing.completed.clear();
  return store(call, setlist, std::move(request->heads));
}

live::ActionResult freeze(live::ActionCall& call) {
  const json::Value* id = live::body_member(call.body, "id");
  if (id == nullptr || !id->is_string()) return fail(messages::choose_smart_list);
  const Library library = library_of(call);
  const records::Setlist* found = find_setlist(library, id->get_ref<const std::string&>());
  if (found == nullptr) return fail(messages::smart_list_missing_or_conflict);
  // A broken smart list fails here with its own message.
  CORE_TRY(records::Setlist copy,
           show::setlist_display(*found, library.songs, library.setlists, library.events, library.now));
  // Comes after the display, so a fixed list that cannot be displayed reports that failure
  // instead.
  if (!smartlists::is_smart_list(found->source_fields)) return fail(messages::already_fixed_setlist);
  const json::Value* name = live::body_member(call.body, "name");
  // The new id makes this a separate list, so the smart list itself stays as it is.
  copy.id = text::random_uuid_text(call.inputs.platform);
  // A missing name, or one that is not a text, falls back to the list's own; an empty text is
  // taken as given.
  copy.name = trimmed(name != nullptr && name->is_string() ? name->get_ref<const std::string&>() : copy.name);
  copy.source_id.reset();
  // The definition lives in these fields, and is_smart_list judges by them, so clearing them is
  // what makes the copy a fixed list.
  copy.source_fields.clear();
  // A list with a new id has no earlier revisions to name, hence the empty heads.
  return store(call, copy, json::Value::array());
}

live::ActionResult preview(live::ActionCall& call) {
  // The body's own member, not a copy: its notes are keyed by its storage.
  const json::Value none;
  const json::Value* given = live::body_member(call.body, "spec");
  // A missing `spec` is read as a JSON null, so it needs no error path of its own.
  const auto spec = smartlists::spec_from_value(given != nullptr ? *given : none, call.notes);
  if (!spec) return fail(messages::check_filters);
  CORE_TRY(auto ids, evaluate(*spec, library_of(call)));
  // Braced members are evaluated left to right, so the count is taken before `ids` is moved away.
  return json::Value{{"count", ids.size()}, {"songs", std::move(ids)}};
}

}  // namespace

live::ActionResult smart_action(live::ActionCall& call) {
  if (call.path == "smart/save") return save(call);
  if (call.path == "smart/freeze") return freeze(call);
  if (call.path == "smart/preview") return preview(call);
  // Also reached by "smart/" alone, as the whole family is sent here whatever follows the prefix.
  return fail(messages::unknown_smart_list_action);
}

}  // namespace core::actions
