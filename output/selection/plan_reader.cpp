/*
 * Converts a trigger plan from JSON into typed records, from the plan through its events to each
 * event's route, bytes and OSC message. Each level opens its value with a shape and then reads
 * fields by position, which serves the object and the array form alike. The first error ends the
 * whole read, so no partial plan is returned.
 */
#include "output/selection/plan_reader.hpp"

#include <array>
#include <string_view>

#include "core/json/u8_list.hpp"
#include "core/presets/device.hpp"
#include "core/presets/osc.hpp"

namespace output::selection {
namespace {

using core::json::Annotations;
using core::json::Read;
using core::json::RecordReader;
using core::json::RecordShape;
using core::json::Unknown;
using core::json::Value;
using core::presets::Plan;
using core::presets::PlanEvent;

// The order matters: `read_plan` asks for these by index, 0 to 2.
constexpr std::array<std::string_view, 3> plan_names = {"song_id", "events", "mode"};
constexpr RecordShape plan_shape{"Plan", plan_names, Unknown::skip, plan_names.size()};
constexpr std::array<std::string_view, 5> event_names = {"at_ms", "preset_id", "route", "bytes", "osc"};
constexpr RecordShape event_shape{"Event", event_names, Unknown::skip, event_names.size()};
// Must keep the order of `event_names`, since the enumerators serve as field indexes: `bytes` is 3
// in both. A name inserted in one list alone would make the reader take the wrong fields.
enum EventField : std::size_t { at_ms, preset_id, route, bytes, osc };

// The kind's own field, by kind; "all_ports" has none.
constexpr std::array<std::string_view, 2> named_names = {"kind", "port"};
constexpr RecordShape named_shape{"Route", named_names, Unknown::skip, named_names.size()};
constexpr std::array<std::string_view, 2> destination_names = {"kind", "destination"};
constexpr RecordShape destination_shape{"Route", destination_names, Unknown::skip, destination_names.size()};
constexpr std::array<std::string_view, 1> all_ports_names = {"kind"};
constexpr RecordShape all_ports_shape{"Route", all_ports_names, Unknown::skip, all_ports_names.size()};

// The kind has to be known before a shape can be chosen, so it is looked up by hand: by key in an
// object, as the first element in an array. For example, ["named", "A"] selects `named_shape`, and
// index 1 then gives the port "A".
Read<core::presets::Route> route_from_value(const Value& value, const Annotations* notes) {
  const Value* kind = nullptr;
  if (value.is_object()) {
    const auto it = value.find("kind");
    if (it != value.end()) kind = &*it;
  } else if (value.is_array() && !value.empty()) {
    kind = &value[0];
  }
  // Also catches an empty array and a value that is neither object nor array.
  if (kind == nullptr || !kind->is_string())
    return core::unexpected(core::json::value_error(value, notes, "missing or invalid route kind"));
  const auto& name = kind->get_ref<const std::string&>();
  if (name == "all_ports") {
    // Opened only for its shape check; there is no further field to read.
    CORE_CHECK(RecordReader::open(value, all_ports_shape, notes));
    return core::presets::Route{core::presets::Route::AllPorts{}};
  }
  if (name == "named") {
    CORE_TRY(const auto r, RecordReader::open(value, named_shape, notes));
    CORE_TRY(auto port, r.text(1));
    return core::presets::Route{core::presets::Route::Named{std::move(port)}};
  }
  if (name == "destination") {
    CORE_TRY(const auto r, RecordReader::open(value, destination_shape, notes));
    CORE_TRY(auto d, r.nested<core::presets::Destination>(1, core::presets::destination_from_value));
    return core::presets::Route{core::presets::Route::ToDestination{std::move(d)}};
  }
  return core::unexpected(core::json::value_error(value, notes, "unknown route kind " + name));
}

Read<PlanEvent> event_from_value(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto r, RecordReader::open(value, event_shape, notes));
  PlanEvent e;
  // The bound makes the cast below lossless: 4294967295 is accepted, 4294967296 is an error.
  CORE_TRY(const auto ms, r.unsigned_number(at_ms, UINT32_MAX));
  e.at_ms = static_cast<std::uint32_t>(ms);
  // `preset_id` and `osc` are read as optional; the other three fields are required.
  CORE_TRY(e.preset_id, r.optional_text(preset_id));
  CORE_TRY(e.route, r.nested<core::presets::Route>(route, route_from_value));
  CORE_TRY(e.bytes, r.nested<std::vector<std::uint8_t>>(bytes, core::json::u8_list_from_value));
  CORE_TRY(e.osc, r.optional_nested<core::presets::Osc>(osc, core::presets::osc_from_value));
  return e;
}

}  // namespace

Read<Plan> read_plan(const Value& value) {
  CORE_TRY(const auto r, RecordReader::open(value, plan_shape, nullptr));
  Plan plan;
  CORE_TRY(plan.song_id, r.text(0));
  // The lambda fits the list reader, which also needs the element reader and a name, to the two
  // arguments that `nested` passes.
  CORE_TRY(plan.events, r.nested<std::vector<PlanEvent>>(1, [](const Value& v, const Annotations* n) {
    return core::json::list_from_value<PlanEvent>(v, n, event_from_value, "events");
  }));
  CORE_TRY(plan.mode, r.text(2));
  return plan;
}

}  // namespace output::selection
