/*
 * Turns a navigation request for the current song into a plan of trigger steps, and later takes
 * the real send into the memory. Navigating reads the library lists, resets a stale memory,
 * chooses a preset, settles which side of a pair goes out, and plans it. Recording repeats the
 * checks against the library as it then is, and writes only after they have all passed. Both share
 * the live library's preset memory, which is tied to a context text and a generation.
 */
#include "core/following/preset_navigation.hpp"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "core/following/messages.hpp"
#include "core/live/action_call.hpp"
#include "core/json/canonical.hpp"
#include "core/library/library_lists.hpp"
#include "core/presets/messages.hpp"
#include "core/presets/preset_expansion.hpp"
#include "core/presets/preset_links.hpp"
#include "core/presets/trigger_steps.hpp"
#include "core/show/song_lookup.hpp"

namespace core::following {
namespace {

using presets::find_preset;

// The library as navigation sees it, read once per call.
struct Lists {
  // The lookups below give pointers found in these vectors, so a Lists must stay alive and
  // unchanged for as long as its results are used.
  std::vector<records::Song> songs;
  std::vector<presets::Preset> presets;
  std::vector<presets::Device> devices;
};

Lists read_lists(const library::Data& document) {
  return {library::all_songs(document), all_presets(document), all_devices(document)};
}

bool links(const records::Song& song, std::string_view preset_id) {
  return std::find(song.presets.begin(), song.presets.end(), preset_id) != song.presets.end();
}

// An array of the song, presets, devices and trigger settings. The song part is only its id and
// preset list, so editing its other fields keeps the memory; it is null when no current song is
// found.
std::string context_text(const library::Data& document, const Lists& lists) {
  const records::Song* current = document.current ? show::find_song(lists.songs, *document.current) : nullptr;
  json::Value presets = json::Value::array();
  for (const presets::Preset& preset : lists.presets) presets.push_back(presets::preset_to_value(preset));
  json::Value devices = json::Value::array();
  for (const presets::Device& device : lists.devices) devices.push_back(presets::device_to_value(device));
  const json::Value song = current ? json::Value::array({current->id, current->presets}) : json::Value();
  return json::canonical_text(json::Value::array(
      {song, std::move(presets), std::move(devices), presets::trigger_settings_to_value(document.trigger_settings)}));
}

// A preset can be linked to the song and still be missing here; its send then carries no index and
// leaves the step position alone.
std::optional<std::size_t> attached_index(const std::vector<const presets::Preset*>& attached, std::string_view id) {
  const auto it = std::find_if(attached.begin(), attached.end(), [&](const presets::Preset* p) { return p->id == id; });
  if (it == attached.end()) return std::nullopt;
  return static_cast<std::size_t>(it - attached.begin());
}

// Both empty means no single preset was chosen. An id without an index is a linked preset outside
// the attached list.
struct Choice {
  std::optional<std::string> preset_id;
  std::optional<std::size_t> index;
};

Result<Choice> step_choice(const live::PresetSends& sends, const std::vector<const presets::Preset*>& attached,
                           const json::Value& request, const presets::TriggerSettings& settings) {
  // The dereference relies on the caller having found the member present.
  const auto direction = direction_from_value(*live::optional_member(request, "direction"));
  if (!direction) return fail(messages::preset_step_invalid);
  if (live::optional_member(request, "preset_id") != nullptr) return fail(messages::choose_preset_or_step);
  // Stepping back needs a preset that went out before, or a wrap to the end.
  if (*direction < 0 && !sends.last_sent && !(settings.wrap && !attached.empty()))
    return fail(messages::no_previous_sent_preset);
  // With three attached presets and nothing sent yet, forward gives index 0 and, with wrap, back
  // gives index 2.
  CORE_TRY(const std::size_t index, step_index(sends.last_sent, *direction, attached.size(), settings.wrap));
  return Choice{attached[index]->id, index};
}

Result<Choice> choose_preset(const live::PresetSends& sends, const records::Song& song,
                             const std::vector<const presets::Preset*>& attached, const json::Value& request,
                             const presets::TriggerSettings& settings) {
  if (live::optional_member(request, "direction") != nullptr) return step_choice(sends, attached, request, settings);
  const json::Value* preset_id = live::optional_member(request, "preset_id");
  if (preset_id != nullptr && preset_id->is_string()) {
    const auto& id = preset_id->get_ref<const std::string&>();
    // Tested against the song's own links rather than the attached list, so a linked preset that
    // is not attached gets past here.
    if (!links(song, id)) return fail(messages::preset_not_of_song);
    return Choice{id, attached_index(attached, id)};
  }
  // A request that names nothing falls on the first attached preset, unless the settings send all
  // presets or none is attached.
  if (!settings.all_presets && !attached.empty()) return Choice{attached.front()->id, 0};
  return Choice{};
}

struct Send {
  const presets::Preset* preset;
  PairSide side;
};

// The chosen preset is the on side, and its pair names the off side. The action must already be
// known to be a string.
Result<Send> pair_send(const live::PresetSends& sends, const presets::Preset& chosen,
                       std::span<const presets::Preset> presets, const json::Value* action) {
  CORE_TRY(const std::optional<std::string> off_id, presets::paired_preset_id(chosen));
  if (!off_id) {
    if (action != nullptr) return fail(messages::preset_has_no_pair);
    return Send{&chosen, PairSide::none};
  }
  const presets::Preset* off = find_preset(presets, *off_id);
  // The off preset must be usable even when the on side is asked for, so a broken pair is refused
  // before either side goes out.
  if (off == nullptr || !off->trigger.active || off->blocked_reason) return fail(messages::paired_preset_unusable);
  // Without an action a paired preset goes out as its on side.
  const std::string_view verb = action != nullptr ? std::string_view(action->get_ref<const std::string&>()) : "on";
  if (verb == "on") return Send{&chosen, PairSide::on};
  if (verb == "off") return Send{off, PairSide::off};
  if (verb != "toggle") return fail(messages::choose_on_off_toggle);
  const auto last = sends.pair_sides.find(chosen.id);
  // A pair with no recorded send counts as off, so the first toggle sends on. The next sends off,
  // once that on was recorded.
  const bool on_went_last = last != sends.pair_sides.end() && last->second;
  return on_went_last ? Send{off, PairSide::off} : Send{&chosen, PairSide::on};
}

// What goes out for the choice: none without a chosen preset.
Result<std::optional<Send>> resolve_send(const live::PresetSends& sends, const Choice& choice,
                                         std::span<const presets::Preset> presets, const json::Value& request) {
  const json::Value* action = live::optional_member(request, "pair_action");
  // Checked before anything else, since the pair step reads the action as a string without testing
  // it.
  if (action != nullptr && !action->is_string()) return fail(messages::paired_choice_invalid);
  if (!choice.preset_id) {
    if (action != nullptr) return fail(messages::choose_one_paired_preset);
    return std::optional<Send>();
  }
  const presets::Preset* chosen = find_preset(presets, *choice.preset_id);
  if (chosen == nullptr) return fail(presets::messages::preset_missing_or_conflict);
  CORE_TRY(const Send send, pair_send(sends, *chosen, presets, action));
  return std::optional<Send>(send);
}

// The sent preset alone, or the whole song as at a song change when the
// request named nothing.
Result<presets::Plan> plan_send(const records::Song& song, const Lists& lists, const presets::TriggerSettings& settings,
                                const std::optional<Send>& send, const json::Value& request) {
  const bool named = live::optional_member(request, "direction") != nullptr ||
                     live::optional_member(request, "preset_id") != nullptr ||
                     live::optional_member(request, "pair_action") != nullptr;
  // Without a named member the whole song is planned, even if the choice fell on its first preset;
  // that preset is still the one answered and recorded.
  if (!send || !named) return presets::song_trigger_steps(song, lists.presets, lists.devices, settings);
  // The off side of a pair need not be linked to the song. It is added to a copy, so the planner
  // finds it linked while the library stays unchanged.
  records::Song linking = song;
  if (!links(linking, send->preset->id)) linking.presets.push_back(send->preset->id);
  return presets::song_trigger_steps(linking, lists.presets, lists.devices, settings, send->preset->id);
}

// Index belongs to the chosen preset, but id and name to the one that goes out, so for an off side
// they describe different presets. The paired value stays null for a preset without a pair.
json::Value answer_of(const Choice& choice, const std::optional<Send>& send) {
  json::Value paired_on;
  if (send && send->side != PairSide::none) paired_on = send->side == PairSide::on;
  return {{"index", choice.index ? json::Value(*choice.index) : json::Value()},
          {"paired_on", std::move(paired_on)},
          {"preset_id", send ? json::Value(send->preset->id) : json::Value()},
          {"preset_name", send ? json::Value(send->preset->name) : json::Value()}};
}

// For the off side the pair is read afresh from the chosen preset, and a pair that cannot be read
// counts as no match.
bool sent_as_expected(const presets::Preset& chosen, const SentPreset& sent) {
  if (sent.side != PairSide::off) return sent.sent_preset_id == chosen.id;
  const auto off_id = presets::paired_preset_id(chosen);
  return off_id.ok() && *off_id == sent.sent_preset_id;
}

}  // namespace

std::optional<int> direction_from_value(const json::Value& value) {
  switch (json::number_kind(value)) {
    case json::NumberKind::unsigned_integer:
      return value.get<std::uint64_t>() == 1 ? std::optional<int>(1) : std::nullopt;
    case json::NumberKind::negative_integer:
      return value.get<std::int64_t>() == -1 ? std::optional<int>(-1) : std::nullopt;
    default: return std::nullopt;
  }
}

Result<std::size_t> step_index(std::optional<std::size_t> current, int direction, std::size_t count, bool wrap) {
  if (count == 0 || (direction != 1 && direction != -1)) return fail(messages::no_next_previous_preset);
  // Signed, because a step back from 0 must give -1 and not a huge unsigned number.
  const auto size = static_cast<std::int64_t>(count);
  std::int64_t i = 0;
  if (current) i = static_cast<std::int64_t>(*current) + direction;
  else if (direction < 0) i = -1;
  if (i >= 0 && i < size) return static_cast<std::size_t>(i);
  if (!wrap) return fail(messages::end_of_presets);
  // The remainder keeps the sign of a negative i, hence the added size: for count 3, -1 becomes
  // -1, then 2, then 2, while 3 becomes 0.
  return static_cast<std::size_t>(((i % size) + size) % size);
}

std::string preset_context_value(const live::LiveLibrary& live) {
  return context_text(live.document(), read_lists(live.document()));
}

Result<Navigation> navigate_preset(live::LiveLibrary& live, const json::Value& request, std::uint64_t generation) {
  const library::Data& document = live.document();
  const Lists lists = read_lists(document);
  const json::Value* id = live::body_member(request, "id");
  const records::Song* song =
      id != nullptr && id->is_string() ? show::find_song(lists.songs, id->get_ref<const std::string&>()) : nullptr;
  if (song == nullptr) return fail(messages::song_missing);
  // The memory and its context describe the current song alone, so another song cannot be stepped
  // through.
  if (document.current != song->id) return fail(messages::choose_song_first);

  live::PresetSends& sends = live.preset_sends;
  std::string context = context_text(document, lists);
  // This happens before choosing, so a step never starts from an index into an older list. The
  // fresh memory stays even when a later check fails.
  if (sends.generation != generation || sends.context != context)
    sends = live::PresetSends{std::nullopt, {}, std::move(context), generation};

  const presets::TriggerSettings& settings = document.trigger_settings;
  const auto attached = presets::song_attached_presets(song->presets, lists.presets);
  CORE_TRY(const Choice choice, choose_preset(sends, *song, attached, request, settings));
  CORE_TRY(const std::optional<Send> send, resolve_send(sends, choice, lists.presets, request));
  CORE_TRY(presets::Plan plan, plan_send(*song, lists, settings, send, request));

  std::optional<SentPreset> sent;
  // The chosen id can be read without a test: a send exists only when the choice had an id.
  if (send) sent = SentPreset{song->id, *choice.preset_id, send->preset->id, choice.index, send->side, generation};
  return Navigation{std::move(plan), std::move(sent), answer_of(choice, send)};
}

void record_sent_preset(live::LiveLibrary& live, const SentPreset& sent) {
  const library::Data& document = live.document();
  live::PresetSends& sends = live.preset_sends;
  // The song may have changed while the send was on its way; its report must then not move the new
  // selection's position.
  if (document.current != sent.song_id || sends.generation != sent.generation) return;
  const Lists lists = read_lists(document);
  if (sends.context != context_text(document, lists)) return;
  const records::Song* song = show::find_song(lists.songs, sent.song_id);
  const presets::Preset* chosen = find_preset(lists.presets, sent.chosen_preset_id);
  if (song == nullptr || chosen == nullptr || !chosen->trigger.active || !links(*song, chosen->id)) return;
  if (sent.index) {
    const auto attached = presets::song_attached_presets(song->presets, lists.presets);
    // The index must still point at the same preset, or the next step would start from the wrong
    // place.
    if (*sent.index >= attached.size() || attached[*sent.index]->id != chosen->id) return;
  }
  if (!sent_as_expected(*chosen, sent)) return;

  // Nothing was written up to here. A send without an index can still change the pair side below.
  if (sent.index) {
    sends.last_sent = sent.index;
    live.preset_cursor = sent.index;
  }
  // Stored under the chosen preset's id for both sides, which is the key a toggle looks up.
  if (sent.side != PairSide::none) sends.pair_sides[chosen->id] = sent.side == PairSide::on;
}

}  // namespace core::following
