#pragma once
// One BandHelper import as the front end asks for it: the export, the song
// data collected beside it and the user's choices, read from the action's
// JSON body.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/value.hpp"
#include "core/presets/device.hpp"
#include "core/presets/trigger_settings.hpp"
#include "core/records/song.hpp"
#include "core/sync/heads_value.hpp"

namespace core::bandhelper {

using TextMap = std::map<std::string, std::string, std::less<>>;

// The user's choices; every member may be left out and takes the value here.
struct Context {
  std::string project;
  std::string user;
  std::uint16_t default_break_seconds = 0;
  std::uint16_t default_pause_seconds = 0;
  std::uint16_t default_song_seconds = 0;
  std::uint16_t between_songs_seconds = 0;
  std::uint16_t between_linked_seconds = 0;
  bool include_inactive = false;
  TextMap existing_set_ids;  // set list row key → the library set list standing for it
  std::map<std::string, presets::Destination> port_destinations;  // source port → own destination
};

struct Request {
  json::Value export_value;  // the export as sent; the conversion takes only an object
  std::vector<records::Song> songs;
  Context context;
  sync::HeadsMap heads;
  std::optional<presets::TriggerSettings> confirmed_midi_settings;
  std::optional<std::string> source_device;
  TextMap device_preferences;
};

// Reads the object of the seven members (`export`, `songs` and `context`
// required) or the array of three to seven of their values in that order;
// the context likewise (object, or an array of up to ten values). Unknown
// members, members given twice (when `notes` are given), other JSON types
// and numbers beyond 16 bits refuse the whole request. The error is for logs.
[[nodiscard]] json::Read<Request> request_from_json(const json::Value& body, const json::Annotations* notes = nullptr);

// The same, with the export and the songs' texts taken out of `body`
// instead of copied: they are the bulk of a request. `body` keeps the rest,
// and after a refusal may have lost some of those texts.
[[nodiscard]] json::Read<Request> request_from_json(json::Value&& body, const json::Annotations* notes = nullptr);

// The same with the songs left unread: `songs` points to their member of
// `body`, for `take_songs`, which can read them on another thread while
// this one converts the export. The request has no songs.
[[nodiscard]] json::Read<Request> request_without_songs(json::Value&& body, const json::Annotations* notes,
                                                        json::Value*& songs);
// The songs of that member, read as `request_from_json` reads them, their
// texts taken out of it.
[[nodiscard]] json::Read<std::vector<records::Song>> take_songs(json::Value& songs, const json::Annotations* notes);

}  // namespace core::bandhelper
