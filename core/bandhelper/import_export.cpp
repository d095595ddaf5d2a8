/*
 * Turns an import request into an ImportOutcome in two halves. convert_presets checks the user's
 * choices and converts devices and presets; convert_rest then links the songs to those presets,
 * converts set lists and smart lists, and lets finish add the defaults, layouts and local profile.
 * import_export runs the halves one after the other, while import_request can read the songs
 * beside the first half, because that half does not touch them. The halves share one Request whose
 * texts are moved out along the way, so each runs once per request and in this order. The
 * functions at the end write an outcome as JSON.
 */
#include "core/bandhelper/import_export.hpp"

#include "core/bandhelper/device_controls.hpp"
#include "core/bandhelper/messages.hpp"
#include "core/bandhelper/midi_gear.hpp"
#include "core/bandhelper/set_lists.hpp"
#include "core/bandhelper/smart_lists.hpp"
#include "core/bandhelper/song_links.hpp"
#include "core/bandhelper/tables.hpp"
#include "core/bandhelper/durations.hpp"
#include "core/json/canonical.hpp"
#include "core/json/record_table.hpp"
#include "core/library/local_profile.hpp"
#include "core/library/run_beside.hpp"
#include "core/presets/trigger_settings_check.hpp"
#include "core/records/source_layout.hpp"
#include "core/text/unicode.hpp"
#include "core/text/uuid.hpp"

namespace core::bandhelper {
namespace {

// Runs before any table is taken from the export, so a refused choice leaves the request as it
// came. The size limit is inclusive: an export of exactly 6,291,456 canonical bytes passes, one
// byte more is refused.
Result<void> check_choices(const Request& request) {
  if (!request.export_value.is_object() || json::canonical_size(request.export_value) > max_export_bytes)
    return fail(messages::export_invalid_or_too_large);
  const Context& c = request.context;
  CORE_CHECK(check_port_destinations(c));
  // A list with too many ids gets the same message as one with a malformed id; 300 ids still pass.
  if (c.existing_set_ids.size() > max_existing_set_ids) return fail(messages::existing_set_id_invalid);
  for (const auto& [key, id] : c.existing_set_ids)
    if (!text::is_uuid_text(id)) return fail(messages::existing_set_id_invalid);
  if (text::unicode::is_blank(c.project) || text::unicode::is_blank(c.user))
    return fail(messages::choose_project_and_user);
  // 10,800 seconds passes and 10,801 does not. The values are unsigned, so no lower bound is
  // tested.
  for (const std::uint16_t seconds : {c.default_break_seconds, c.default_pause_seconds, c.default_song_seconds,
                                      c.between_songs_seconds, c.between_linked_seconds})
    if (seconds > max_source_seconds) return fail(messages::default_duration_invalid);
  return ok();
}

// Steps 12 to 15: the trigger defaults, the layouts and the local profile.
Result<void> finish(Request& request, ImportOutcome& outcome) {
  // Whether the user confirmed the settings decides three things below: the trigger defaults, the
  // warning about them and both provenance texts.
  const bool confirmed = request.confirmed_midi_settings.has_value();
  outcome.trigger_defaults = confirmed ? *request.confirmed_midi_settings : presets::default_trigger_settings();
  CORE_CHECK(presets::validate_trigger_settings(outcome.trigger_defaults));
  if (!confirmed) outcome.warnings.emplace_back(messages::settings_unconfirmed);
  // The layout rows are read here while the member is still in the export; further down the member
  // itself is moved into the outcome.
  CORE_TRY(const Rows layout_rows, read_table(request.export_value, "layout"));
  outcome.bundle.source_layouts = source_layouts(layout_rows);
  outcome.bundle.heads = std::move(request.heads);
  library::LocalProfile profile;
  if (request.source_device) {
    CORE_TRY(profile.controls, device_controls(*request.source_device, request.device_preferences));
  }
  // Either part is enough for a local profile. With device controls alone its settings stay empty
  // and the provenance is `profile_device_only`; with neither, the bundle gets no profile and no
  // warning is added.
  if (confirmed || profile.controls) {
    profile.settings = request.confirmed_midi_settings;
    profile.provenance = std::string(confirmed ? profile_confirmed : profile_device_only);
    CORE_CHECK(library::validate_local_profile(profile));
    outcome.bundle.local_profile = std::move(profile);
    outcome.warnings.emplace_back(messages::local_profile_included);
  }
  outcome.settings_provenance = std::string(confirmed ? provenance_confirmed : provenance_static);
  const auto layouts = request.export_value.find("layout");
  outcome.layouts = layouts != request.export_value.end() ? std::move(*layouts) : json::Value();
  return ok();
}

// The conversion up to the songs, which it does not read: the choices
// checked, the export's devices and presets converted. Nothing reads the
// export's tables again once their rows are records, so their texts are
// moved out (the layouts stay, kept as sent).
struct PresetsConverted {
  ImportOutcome outcome;  // its warnings so far
  std::vector<presets::Device> devices;
  ImportedPresets presets;
};

Result<PresetsConverted> convert_presets(Request& request) {
  CORE_CHECK(check_choices(request));
  PresetsConverted out;
  // Devices come before presets because import_presets needs them to convert the cues. Both append
  // to the same list, so the order of these calls is also the order of the warnings.
  CORE_TRY(out.devices, import_devices(request.export_value, request.context, out.outcome.warnings));
  CORE_TRY(out.presets, import_presets(request.export_value, out.devices, request.context, out.outcome.warnings));
  return out;
}

// The rest, from the songs on.
Result<ImportOutcome> convert_rest(Request request, PresetsConverted converted, std::uint64_t now) {
  json::Value& exported = request.export_value;
  const Context& context = request.context;
  ImportOutcome& outcome = converted.outcome;
  // This step and the smart lists work on `request.songs`, so the songs may move into the bundle
  // only after both.
  CORE_TRY(const SongSourceMap sources, link_songs(request.songs, converted.presets.preset_map));
  CORE_TRY(auto setlists, convert_set_lists(exported, context, sources, outcome.warnings));
  CORE_CHECK(convert_smart_lists(exported, context, request.songs, now, setlists, outcome.warnings));
  // An export without songs is accepted as long as it gives no set lists either, for instance one
  // with only devices and presets. The test follows the list conversions, so their own errors are
  // answered first.
  if (request.songs.empty() && !setlists.empty()) return fail(messages::empty_song_export);
  outcome.bundle.songs = std::move(request.songs);
  outcome.bundle.sets = std::move(setlists);
  outcome.bundle.devices = std::move(converted.devices);
  outcome.bundle.presets = std::move(converted.presets.presets);
  CORE_CHECK(finish(request, outcome));
  // Comes after finish, which still reads the layouts from the export. `exported` refers to this
  // same value and must not be read from here on.
  outcome.spent.push_back(std::move(request.export_value));
  // `outcome` is a reference into `converted`, so without the move the whole bundle would be
  // copied.
  return std::move(outcome);
}

// Used where the request was read whole, songs included. The path with a runner tests its read
// itself, since its request still lacks the songs at that point.
Result<ImportOutcome> convert_read(json::Read<Request> request, std::uint64_t now) {
  if (!request) return fail(messages::request_invalid);
  return import_export(std::move(*request), now);
}

// An error goes through with its message unchanged; only a successful outcome is written as JSON,
// and is used up by it.
Result<json::Value> outcome_json(Result<ImportOutcome> outcome) {
  if (!outcome) return unexpected(outcome.take_error());
  return outcome_to_json(std::move(outcome).value());
}

// Each record's value as `values` holds it under the record's item key,
// moved out; written anew where `values` is null or lacks it.
template <auto write, class Record>
json::Value list_value(const std::vector<Record>& records, std::string_view prefix, library::ItemValues* values) {
  json::Value out = json::Value::array();
  auto& list = out.get_ref<json::Array&>();
  list.reserve(records.size());
  std::string key(prefix);
  for (const Record& record : records) {
    json::Value* kept = nullptr;
    if (values != nullptr) {
      // One string serves every lookup: it is cut back to the prefix and the next id appended.
      // With prefix "p:" and ids 7 and 12 it holds "p:7", then "p:", then "p:12".
      key.resize(prefix.size());
      key += record.id;
      if (const auto found = values->find(key); found != values->end()) kept = &found->second;
    }
    // A kept value is moved out of its entry, so this relies on an id occurring once in a list: a
    // second record with it would find the emptied entry.
    list.push_back(kept != nullptr ? std::move(*kept) : write(record));
  }
  return out;
}

// Only the lists draw on `values`; the heads and the local profile are written anew each time.
// Without a profile the member is left out, not set to null.
json::Value bundle_to_json(const library::Bundle& bundle, library::ItemValues* values) {
  json::Value out{
      {"songs", list_value<records::song_to_value>(bundle.songs, records::song_key_prefix, values)},
      {"sets", list_value<records::setlist_to_value>(bundle.sets, records::setlist_key_prefix, values)},
      {"devices", list_value<presets::device_to_value>(bundle.devices, library::device_key_prefix, values)},
      {"presets", list_value<presets::preset_to_value>(bundle.presets, library::preset_key_prefix, values)},
      {"source_layouts", list_value<records::source_layout_to_value>(bundle.source_layouts,
                                                                      records::source_layout_prefix, values)},
      {"heads", sync::heads_map_to_value(bundle.heads)}};
  if (bundle.local_profile) out["local_profile"] = local_profile_to_json(*bundle.local_profile);
  return out;
}

json::Value outcome_value(ImportOutcome outcome, library::ItemValues* values) {
  // Starts as an array, so that an outcome without warnings gives an empty list and not null.
  json::Value warnings = json::Value::array();
  for (std::string& warning : outcome.warnings) warnings.push_back(std::move(warning));
  return {{"bundle", bundle_to_json(outcome.bundle, values)},
          {"warnings", std::move(warnings)},
          {"layouts", std::move(outcome.layouts)},
          {"trigger_defaults", presets::trigger_settings_to_value(outcome.trigger_defaults)},
          {"settings_provenance", std::move(outcome.settings_provenance)}};
}

}  // namespace

Result<ImportOutcome> import_export(Request request, std::uint64_t now) {
  CORE_TRY(PresetsConverted presets, convert_presets(request));
  return convert_rest(std::move(request), std::move(presets), now);
}

Result<json::Value> convert_request(const json::Value& body, const json::Annotations* notes, std::uint64_t now) {
  return outcome_json(convert_read(request_from_json(body, notes), now));
}

Result<ImportOutcome> import_request(json::Value&& body, const json::Annotations* notes, std::uint64_t now,
                                     library::SaveRunner* beside) {
  if (beside == nullptr) {
    json::Read<Request> request = request_from_json(std::move(body), notes);
    // What the read leaves of the body (the songs as sent, now records).
    json::Value rest;
    // Swapping with a null value leaves the caller's `body` null, also when the conversion below
    // fails.
    rest.swap(body);
    CORE_TRY(ImportOutcome outcome, convert_read(std::move(request), now));
    outcome.spent.push_back(std::move(rest));
    return outcome;
  }
  json::Value* songs_member = nullptr;
  // On success `songs_member` points at the songs' value inside the body, not yet read. It is
  // followed only after the test of `request` below.
  json::Read<Request> request = request_without_songs(std::move(body), notes, songs_member);
  json::Value rest;
  rest.swap(body);  // the songs' member stays where it is, in `rest`
  if (!request) return fail(messages::request_invalid);
  // The two tasks may overlap because they change different things: one the songs' value in
  // `rest`, the other the request. Both use locals by reference, so these must outlive the call.
  auto [songs, presets] = library::run_beside(
      *beside, [&] { return take_songs(*songs_member, notes); }, [&] { return convert_presets(*request); });
  // Songs that do not read refuse the request before anything the
  // conversion found, as they did when read with it.
  if (!songs) return fail(messages::request_invalid);
  CORE_TRY(PresetsConverted converted, std::move(presets));
  // From here the request is as a whole read would have left it, which convert_rest counts on.
  request->songs = std::move(*songs);
  CORE_TRY(ImportOutcome outcome, convert_rest(std::move(*request), std::move(converted), now));
  outcome.spent.push_back(std::move(rest));
  return outcome;
}

json::Value outcome_to_json(ImportOutcome outcome) { return outcome_value(std::move(outcome), nullptr); }

// Takes `values` as an rvalue because its entries are emptied while the lists are built.
json::Value outcome_to_json(ImportOutcome outcome, library::ItemValues&& values) {
  return outcome_value(std::move(outcome), &values);
}

}  // namespace core::bandhelper
