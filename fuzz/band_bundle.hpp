/*
 * Holds one JSON text, fixed at compile time, whose records refer to each other by id, so that
 * code reading it meets filled links as well as empty ones. The set list "Vrijdag" names both
 * songs, the song "Een" names a preset, and that preset's trigger attaches the other preset.
 */
#pragma once
// The bundle that the fuzz targets' band library is made from: two songs, a
// set list and a smart list, two presets, a MIDI device and a source layout.
// The seeds name its ids.

#include <string_view>

namespace fuzz {

// The adjacent raw literals join into one text with nothing between them, so a piece may break off
// anywhere, even inside an object, but the commas must be in the pieces themselves. An id changed
// in one place must change wherever it is named. The id ending in 000000000001 that starts with
// 6f9619ff belongs to both the song "Een" and the first preset, so its place in the JSON tells
// which is meant; both presets are also called "Intro". The smart list's rules are JSON inside a
// JSON string: the raw literal keeps each \" as written, and reading the bundle yields plain text
// that needs a second parse.
inline constexpr std::string_view band_bundle =
    R"({"devices":[{"channel":1,"id":"de000000-0000-4000-8000-100000000001","name":"Synth","numbering":"0..127",)"
    R"("port":"","source_fields":{},"source_id":null}],"heads":{},"local_profile":null,"presets":[{"blocked_reason":null,)"
    R"("id":"6f9619ff-8b86-4011-b42d-000000000001","name":"Intro","source_fields":{},"source_id":null,"steps":[],)"
    R"("trigger":{"active":true,"attached":["7a000000-0000-4000-8000-100000000002"],"osc":[],"pinned":false,)"
    R"("pinned_breaks":false,"pinned_pauses":false}},{"blocked_reason":null,"id":"7a000000-0000-4000-8000-100000000002",)"
    R"("name":"Intro","source_fields":{},"source_id":null,"steps":[],"trigger":{"active":true,"attached":[],)"
    R"("osc":[],"pinned":false,"pinned_breaks":false,"pinned_pauses":false}}],"sets":[{"breaks":[],"id":"5e000000-0000-4000-8000-100000000001",)"
    R"("name":"Vrijdag","songs":["6f9619ff-8b86-4011-b42d-000000000001","6f9619ff-8b86-4011-b42d-000000000002"],)"
    R"("source_fields":{},"source_id":null,"timing":{"between_linked":0,"between_songs":0,"completed":[],)"
    R"("default_song":0,"linked":[]}},{"breaks":[],"id":"5e000000-0000-4000-8000-100000000002","name":"Slim",)"
    R"("songs":[],"source_fields":{"divadi.smartlist.v1":"{\"version\":1,\"logic\":1,\"rules\":[{\"field\":1,)"
    R"(\"operator\":1,\"value\":\"E\"}],\"sort_field\":1,\"descending\":false,\"seed\":\"\"}"},"source_id":null,)"
    R"("timing":{"between_linked":0,"between_songs":0,"completed":[],"default_song":0,"linked":[]}}],"songs":[{"active":true,)"
    R"("artist":"De Band","auto_scroll_duration_seconds":null,"auto_scroll_pre_roll_seconds":0,"bpm":null,)"
    R"("chords":"","duration_seconds":null,"id":"6f9619ff-8b86-4011-b42d-000000000001","key":"","lyrics":"",)"
    R"("notes":"","presets":["6f9619ff-8b86-4011-b42d-000000000001"],"source_fields":{},"source_id":null,)"
    R"("time_signature":"","title":"Een"},{"active":true,"artist":"","auto_scroll_duration_seconds":null,)"
    R"("auto_scroll_pre_roll_seconds":0,"bpm":null,"chords":"","duration_seconds":null,"id":"6f9619ff-8b86-4011-b42d-000000000002",)"
    R"("key":"","lyrics":"","notes":"","presets":[],"source_fields":{},"source_id":null,"time_signature":"",)"
    R"("title":"Twee"}],"source_layouts":[{"id":"b0000000-0000-4000-8000-000000000001","source_fields":{},)"
    R"("source_id":"bh:1"}]})";

}  // namespace fuzz
