/*
 * Turns the JSON body of an import into a Request, in three variants that share read_request and
 * differ in what they copy, move or leave behind. That function hands the export back as a pointer
 * into the body, so that each variant can copy or move it. The moving variants cast away the const
 * that the shared readers add, which holds only because their caller gave up a mutable body. After
 * request_without_songs the body must stay alive until take_songs has read the songs from it.
 */
#include "core/bandhelper/context.hpp"

#include <array>
#include <string_view>

#include "core/records/source_fields.hpp"

namespace core::bandhelper {
namespace {

// Each value is the index of its name in request_names and its position in the array form of a
// request, so enum and names must change together.
enum RequestMember : std::size_t {
  export_member,
  songs,
  context,
  heads,
  confirmed_midi_settings,
  source_device,
  device_preferences
};
constexpr std::array<std::string_view, 7> request_names = {
    "export", "songs", "context", "heads", "confirmed_midi_settings", "source_device", "device_preferences"};
// The 3 makes the leading three members, export, songs and context, the required ones; a new
// optional member therefore belongs after them.
constexpr json::RecordShape request_shape{"BandHelper import", request_names, json::Unknown::refuse, 3};

// Paired with context_names by position, as above. These are plain enum names: in the reader below
// `project` is an index, while c.project is the field.
enum ContextMember : std::size_t {
  project,
  user,
  default_break_seconds,
  default_pause_seconds,
  default_song_seconds,
  between_songs_seconds,
  between_linked_seconds,
  include_inactive,
  existing_set_ids,
  port_destinations
};
constexpr std::array<std::string_view, 10> context_names = {"project",
                                                            "user",
                                                            "default_break_seconds",
                                                            "default_pause_seconds",
                                                            "default_song_seconds",
                                                            "between_songs_seconds",
                                                            "between_linked_seconds",
                                                            "include_inactive",
                                                            "existing_set_ids",
                                                            "port_destinations"};
// With 0 required members an empty object is a valid context and gives all the defaults.
constexpr json::RecordShape context_shape{"BandHelper context", context_names, json::Unknown::refuse, 0};

// Set list ids and device preferences are both read under the rules for source fields.
json::Read<TextMap> text_map(const json::Value& value, const json::Annotations* notes) {
  return records::source_fields_from_value(value, notes);
}

json::Read<std::uint16_t> seconds(const json::RecordReader& r, std::size_t index) {
  // The upper bound makes the cast below lossless: 65535 is accepted and 65536 refused. A member
  // left out reads as 0.
  CORE_TRY(const std::uint64_t n, r.unsigned_number(index, UINT16_MAX, 0));
  return static_cast<std::uint16_t>(n);
}

// The fallbacks given here repeat the defaults of Context, so keep the two in step. The first
// member that fails ends the read, and no half-filled context is returned.
json::Read<Context> context_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, context_shape, notes));
  Context c;
  CORE_TRY(c.project, r.text(project, ""));
  CORE_TRY(c.user, r.text(user, ""));
  CORE_TRY(c.default_break_seconds, seconds(r, default_break_seconds));
  CORE_TRY(c.default_pause_seconds, seconds(r, default_pause_seconds));
  CORE_TRY(c.default_song_seconds, seconds(r, default_song_seconds));
  CORE_TRY(c.between_songs_seconds, seconds(r, between_songs_seconds));
  CORE_TRY(c.between_linked_seconds, seconds(r, between_linked_seconds));
  CORE_TRY(c.include_inactive, r.flag(include_inactive, false));
  CORE_TRY(c.existing_set_ids, r.nested<TextMap>(existing_set_ids, text_map, TextMap{}));
  // Binds the element reader and the label, leaving the two-argument form in which nested readers
  // are passed.
  const auto destinations = [](const json::Value& v, const json::Annotations* n) {
    return json::map_from_value<presets::Destination>(v, n, presets::destination_from_value, "destinations");
  };
  using Destinations = std::map<std::string, presets::Destination>;
  CORE_TRY(c.port_destinations, r.nested<Destinations>(port_destinations, destinations, Destinations{}));
  return c;
}

using Songs = std::vector<records::Song>;
using SongsReader = json::Read<Songs> (*)(const json::Value&, const json::Annotations*);

// The copying reader, for a body that must stay as it was.
json::Read<Songs> songs_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::list_from_value<records::Song>(value, notes, records::song_from_value, "songs");
}

// The songs of a body that the caller handed over, their texts moved out:
// the lyrics and chords are most of a request's bytes.
json::Read<Songs> songs_taken(const json::Value& value, const json::Annotations* notes) {
  // Only the overload that takes `body` as an rvalue passes this reader. With a body the caller
  // still owns, the cast would let its songs be emptied.
  return take_songs(const_cast<json::Value&>(value), notes);
}

// Every member but the export, which is left where `exported` points; the
// songs are read by `read_songs`, or else left where `unread_songs` points.
json::Read<Request> read_request(const json::Value& body, const json::Annotations* notes, SongsReader read_songs,
                                 const json::Value*& exported, const json::Value** unread_songs = nullptr) {
  CORE_TRY(const auto r, json::RecordReader::open(body, request_shape, notes));
  Request q;
  CORE_TRY(exported, r.required(export_member));
  // The songs are required on this path too, so a body without them is refused here and not later
  // in take_songs. `read_songs` is not called and may be null.
  if (unread_songs != nullptr) {
    CORE_TRY(*unread_songs, r.required(songs));
  } else {
    CORE_TRY(q.songs, r.nested<Songs>(songs, read_songs));
  }
  CORE_TRY(q.context, r.nested<Context>(context, context_from_value));
  CORE_TRY(q.heads, r.nested<sync::HeadsMap>(heads, sync::heads_map_from_value, sync::HeadsMap{}));
  // Left out, this stays an empty optional, whereas the heads above fall back to an empty map.
  CORE_TRY(q.confirmed_midi_settings,
           r.optional_nested<presets::TriggerSettings>(confirmed_midi_settings, presets::trigger_settings_from_value));
  CORE_TRY(q.source_device, r.optional_text(source_device));
  CORE_TRY(q.device_preferences, r.nested<TextMap>(device_preferences, text_map, TextMap{}));
  return q;
}

}  // namespace

json::Read<Request> request_from_json(const json::Value& body, const json::Annotations* notes) {
  const json::Value* exported = nullptr;
  CORE_TRY(Request q, read_request(body, notes, songs_from_value, exported));
  // A copy, so the request does not depend on `body` afterwards.
  q.export_value = *exported;
  return q;
}

json::Read<Request> request_from_json(json::Value&& body, const json::Annotations* notes) {
  const json::Value* exported = nullptr;
  // Songs lose their texts while they are read, but the export is moved only once every other
  // member is accepted; a refusal leaves it in `body`.
  CORE_TRY(Request q, read_request(body, notes, songs_taken, exported));
  // A member of `body`, which the caller handed over.
  q.export_value = std::move(*const_cast<json::Value*>(exported));
  return q;
}

json::Read<Request> request_without_songs(json::Value&& body, const json::Annotations* notes, json::Value*& songs) {
  const json::Value* exported = nullptr;
  const json::Value* unread = nullptr;
  CORE_TRY(Request q, read_request(body, notes, nullptr, exported, &unread));
  // Members of `body`, which the caller handed over.
  q.export_value = std::move(*const_cast<json::Value*>(exported));
  // Set only on success; after a refusal the caller's pointer is unchanged. Moving the export out
  // empties that member alone, so the songs member stays where it was.
  songs = const_cast<json::Value*>(unread);
  return q;
}

json::Read<std::vector<records::Song>> take_songs(json::Value& songs, const json::Annotations* notes) {
  const auto take = [](json::Value&& song, const json::Annotations* n) {
    return records::take_song(std::move(song), n);
  };
  // Passing the list as an rvalue lets each song reach `take` as one, so its texts can be moved
  // out. Nothing but `songs` is changed here.
  return json::list_from_value<records::Song>(std::move(songs), notes, take, "songs");
}

}  // namespace core::bandhelper
