/*
 * Turns the text fields of one preset row into preset steps and OSC messages. The program,
 * controller and raw MIDI readers run in that order on one shared step vector, so the order of the
 * calls is the order of the steps; the OSC entries are read after them. Lists are cut at commas
 * and their entries at "|". An entry whose device is not found is left out, while a malformed one
 * fails, and the first failure is returned in place of everything gathered so far.
 */
#include "core/bandhelper/preset_messages.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <cstdint>

#include "core/bandhelper/messages.hpp"
#include "core/bandhelper/raw_midi.hpp"
#include "core/presets/messages.hpp"
#include "core/presets/midi_message_check.hpp"
#include "core/presets/osc_check.hpp"
#include "core/presets/source_number.hpp"
#include "core/text/decimal.hpp"
#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"

namespace core::bandhelper {
namespace {

using presets::Message;
using presets::Step;
using Number = std::optional<std::uint8_t>;

// Room for the steps the fields can give (one piece of a list gives at most
// one, the raw text one), as presets have a few and are read by the
// thousand; no more than `usual_steps`, as a list of empty pieces gives none.
constexpr std::size_t usual_steps = 16;
std::size_t most_steps(const RowFields& row) {
  const auto pieces = [](std::string_view list) {
    return list.empty() ? 0 : static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')) + 1;
  };
  // Two program entries, no controllers and a raw text give 2 + 0 + 1 = 3. The number only
  // reserves room, so a longer list still grows the vector.
  const std::size_t most =
      pieces(row[programs_field]) + pieces(row[controllers_field]) + (row[raw_field].empty() ? 0 : 1);
  return std::min(most, usual_steps);
}

// A piece that starts with a digit has no need of the walk over its code
// points: pieces are read by the ten thousand, and nearly all are numbers.
bool blank_piece(std::string_view piece) {
  return (piece.empty() || piece.front() < '0' || piece.front() > '9') && text::unicode::is_blank(piece);
}

// None for a piece of white space only; else 0 to 127.
Result<Number> number_piece(std::string_view piece) {
  // Blank is asked first, so a piece left open means "no value" and never reaches the number
  // parser as an error.
  if (blank_piece(piece)) return Number();
  CORE_TRY(const std::int64_t n, presets::parse_numbers(piece));
  if (n < 0 || n > 127) return fail(presets::messages::midi_source_value_range);
  return Number(static_cast<std::uint8_t>(n));
}

// Where legacy programs and raw MIDI go by the row's `port`; none for "0".
std::optional<std::string> port_target(const RowFields& row) {
  // Port "2" gives "port:2" and an empty port gives "All Ports". None is not a failure: the
  // callers leave their step out.
  const std::string_view port = row[port_field];
  if (port == "0") return std::nullopt;
  if (port.empty()) return std::string("All Ports");
  return "port:" + std::string(port);
}

// The first entry alone decides the layout of the whole list: three pieces, as in "0|0|5", mean
// legacy. A later entry in the other layout then fails in `add_programs`.
bool legacy_programs(std::string_view programs) {
  return !programs.empty() && split_exactly<3>(programs.substr(0, programs.find(',')), '|');
}

// The bank and program pieces (MSB, LSB, program) as a step on `channel`;
// no step without values.
Result<void> add_program(std::vector<Step>& steps, std::string target, std::uint8_t channel,
                         std::span<const std::string_view, 3> pieces) {
  CORE_TRY(const Number msb, number_piece(pieces[0]));
  CORE_TRY(const Number lsb, number_piece(pieces[1]));
  CORE_TRY(const Number program, number_piece(pieces[2]));
  // The test is on presence, not value, so program 0 still gives a step. Pieces "0", "32", "5"
  // give one program message that carries both bank numbers; "0", "", "" give a bank message with
  // only the MSB; three blank pieces give nothing.
  if (program)
    steps.push_back(Step{std::move(target), 0, Message{presets::ProgramMessage{channel, msb, lsb, *program}}});
  else if (msb || lsb) steps.push_back(Step{std::move(target), 0, Message{presets::BankMessage{channel, msb, lsb}}});
  return ok();
}

Result<void> add_programs(const RowFields& row, const std::vector<presets::Device>& devices,
                          std::vector<Step>& steps) {
  const std::string_view list = row[programs_field];
  const bool legacy = legacy_programs(list);
  // Fifteen commas make sixteen entries, one for each MIDI channel. The place of an entry is its
  // channel, so a list of another length is refused whole.
  if (legacy && std::count(list.begin(), list.end(), ',') != 15) return fail(messages::program_list_channels);
  std::size_t place = 0;  // counted from 1: a legacy entry's channel
  for (const std::string_view entry : Pieces(list, ',')) {
    // Counted before the empty entries are skipped, so these still take up their channel: in
    // "0|0|5,,0|0|9,..." the last program shown goes to channel 3. The comma count above keeps the
    // place at 16 or less, so the cast to a byte loses nothing.
    ++place;
    if (entry.empty()) continue;
    if (legacy) {
      const auto pieces = split_exactly<3>(entry, '|');
      if (!pieces) return fail(messages::legacy_program_invalid);
      auto port = port_target(row);
      // With port "0" the entry is dropped after its layout was checked but before its numbers are
      // read, so a number out of range in it does not fail.
      if (!port) continue;
      CORE_CHECK(add_program(steps, std::move(*port), static_cast<std::uint8_t>(place), *pieces));
    } else {
      const auto pieces = split_exactly<4>(entry, '|');
      if (!pieces) return fail(messages::program_layout);
      const presets::Device* device = find_source_device((*pieces)[0], devices);
      if (device == nullptr) continue;
      // The first piece named the device; the subspan passes on the other three as MSB, LSB and
      // program. The channel comes from the device here, not from the place in the list.
      CORE_CHECK(add_program(steps, device->id, device->channel, std::span(*pieces).subspan<1>()));
    }
  }
  return ok();
}

Result<void> add_controllers(const RowFields& row, const std::vector<presets::Device>& devices,
                             std::vector<Step>& steps) {
  for (const std::string_view entry : Pieces(row[controllers_field], ',')) {
    if (entry.empty()) continue;
    const auto pieces = split_exactly<3>(entry, '|');
    if (!pieces) return fail(messages::controller_layout);
    const auto& [source, controller_piece, value_piece] = *pieces;
    const presets::Device* device = find_source_device(source, devices);
    if (device == nullptr) continue;
    CORE_TRY(const Number controller, number_piece(controller_piece));
    // The controller was checked one step earlier, so "src|200|" fails although it has no value.
    // Past this line `value` holds a number, because `number_piece` gives none for blank pieces
    // only; that is why it is read below without a test.
    if (blank_piece(value_piece)) continue;
    CORE_TRY(const Number value, number_piece(value_piece));
    // A blank controller is dropped only after its value was checked, so a value out of range
    // still fails.
    if (!controller) continue;
    steps.push_back(Step{device->id, 0, Message{presets::ControlMessage{device->channel, *controller, *value}}});
  }
  return ok();
}

Result<void> add_raw(const RowFields& row, const std::vector<presets::Device>& devices, std::vector<Step>& steps) {
  const std::string_view raw = row[raw_field];
  if (text::unicode::is_blank(raw)) return ok();
  std::optional<std::string> target;
  // A named device takes precedence over the port. When the name finds no device, the target stays
  // empty and the raw text is left out; it does not fall back to the port.
  if (const std::string_view named = row[raw_device_field]; !named.empty()) {
    if (const presets::Device* device = find_source_device(named, devices)) target = device->id;
  } else {
    target = port_target(row);
  }
  // Decided before the text is parsed, so faulty raw MIDI for a target that is left out does not
  // block the preset.
  if (!target) return ok();
  CORE_TRY(auto bytes, raw_midi_bytes(raw));
  // A text of comments only is not blank but gives no bytes, and so no step.
  if (bytes.empty()) return ok();
  Message message{presets::RawMessage{std::move(bytes)}};
  // `raw_midi_bytes` only reads hexadecimal; whether the bytes are acceptable MIDI is decided
  // here, before the step is added.
  CORE_CHECK(presets::check_midi_message(message));
  steps.push_back(Step{std::move(*target), 0, std::move(message)});
  return ok();
}

bool has_white_space(std::string_view text) {
  // The loop has no step of its own because `next` moves `at` past one whole code point. Going by
  // code points also finds white space that takes several bytes in UTF-8.
  for (std::size_t at = 0; at < text.size();)
    if (text::unicode::is_white_space(text::utf8::next(text, at))) return true;
  return false;
}

Result<std::int32_t> osc_integer(std::string_view text) {
  // `std::from_chars` accepts a leading minus but no plus, so the plus is taken off here. Without
  // the second test "+-5" would then be read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return fail(messages::osc_number_invalid);
  }
  std::int32_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The end must be reached as well, or "12x" would pass as 12. Empty text and values outside 32
  // bits, such as 2147483648, come back as an error code.
  if (error != std::errc() || end != text.data() + text.size()) return fail(messages::osc_number_invalid);
  return n;
}

Result<presets::OscValue> osc_argument(std::string_view piece) {
  if (piece.size() < 3) return fail(messages::osc_type_unknown);
  // The type is the last three characters: "64(i)" splits into "64" and "(i)". A bare "(s)" is a
  // valid empty string, whereas a bare "(i)" fails in `osc_integer`.
  const std::string_view suffix = piece.substr(piece.size() - 3);
  const std::string_view content = piece.substr(0, piece.size() - 3);
  if (suffix == "(s)") return presets::OscValue{std::string(content)};
  if (suffix == "(i)") {
    CORE_TRY(const std::int32_t n, osc_integer(content));
    return presets::OscValue{n};
  }
  if (suffix != "(f)") return fail(messages::osc_type_unknown);
  const auto number = text::parse_decimal(content);
  if (!number) return fail(messages::osc_number_invalid);
  // Beyond float's range the value becomes an infinity, which the OSC check refuses.
  constexpr float infinity = std::numeric_limits<float>::infinity();
  // The infinity is set by hand because C++ leaves the cast of a finite value beyond float's range
  // undefined.
  if (std::isfinite(*number) && std::fabs(*number) > std::numeric_limits<float>::max())
    return presets::OscValue{*number > 0 ? infinity : -infinity};
  return presets::OscValue{static_cast<float>(*number)};
}

// The OSC message of one entry; none when its target is left out.
Result<std::optional<presets::Osc>> osc_entry(std::string_view entry, const Rows& osc_devices, const Context& context,
                                              std::vector<std::string>& warnings) {
  const auto pieces = split(entry, '|');
  // Key and address are required, which leaves room for at most 15 arguments.
  if (pieces.size() < 2 || pieces.size() > 17) return fail(messages::osc_entry_invalid);
  const std::string_view key = pieces[0];
  const std::string_view address = pieces[1];
  // Checked before the target is looked up, so a bad address fails even when the entry would have
  // been left out.
  if (address.empty() || address.front() != '/' || has_white_space(address)) return fail(messages::osc_address_invalid);
  const auto target = osc_devices.find(key);
  if (target == osc_devices.end()) {
    warnings.push_back(std::string(messages::osc_target_prefix) + std::string(key) +
                       std::string(messages::osc_target_missing));
    return std::optional<presets::Osc>();
  }
  // A target that exists but is not active is dropped without a warning, unlike a missing one.
  if (!row_is_active(target->second, context)) return std::optional<presets::Osc>();
  presets::Osc osc{"osc:" + std::string(key), std::string(address), std::nullopt, {}};
  // "key|/go|" has three pieces with the last one empty and counts as a message without arguments.
  // In other places an empty argument is an error, as in "key|/go||1(i)".
  const bool no_arguments = pieces.size() == 3 && pieces[2].empty();
  for (std::size_t i = 2; i < pieces.size() && !no_arguments; ++i) {
    if (pieces[i].empty()) return fail(messages::osc_argument_empty);
    CORE_TRY(auto argument, osc_argument(pieces[i]));
    // The first argument goes to `value` and the later ones to `extra`, in the order written.
    if (!osc.value) osc.value = std::move(argument);
    else osc.extra.push_back(std::move(argument));
  }
  CORE_CHECK(presets::validate_osc(osc));
  return std::optional<presets::Osc>(std::move(osc));
}

}  // namespace

const presets::Device* find_source_device(std::string_view source, const std::vector<presets::Device>& devices) {
  for (const presets::Device& device : devices) {
    if (device.source_id != source) continue;
    // A device without an `active` field counts as active. An inactive match does not end the
    // search, so a later device with the same source id can still be found.
    const auto active = device.source_fields.find("active");
    if (active == device.source_fields.end() || active->second != "0") return &device;
  }
  return nullptr;
}

Result<PresetMessages> convert_preset_messages(const RowFields& fields, const std::vector<presets::Device>& devices,
                                               const Rows& osc_devices, const Context& context) {
  PresetMessages out;
  if (const std::size_t most = most_steps(fields); most != 0) out.steps.reserve(most);
  CORE_CHECK(add_programs(fields, devices, out.steps));
  CORE_CHECK(add_controllers(fields, devices, out.steps));
  CORE_CHECK(add_raw(fields, devices, out.steps));
  for (const std::string_view entry : Pieces(fields[osc_field], ',')) {
    if (entry.empty()) continue;
    CORE_TRY(auto osc, osc_entry(entry, osc_devices, context, out.warnings));
    if (osc) out.osc.push_back(std::move(*osc));
  }
  // Tested last, so a fault in the other fields is reported in preference to this one.
  if (!fields[file_field].empty()) return fail(messages::midi_file_kept);
  return out;
}

}  // namespace core::bandhelper
