/*
 * Reads and writes MIDI messages and the preset steps that carry them. A message's members depend
 * on its kind, so reading finds the kind first and then opens the value with that kind's shape,
 * while a step has one fixed table that nests the message. Writing has two routes, one building a
 * JSON value and one appending text directly, and both must yield the same members in the same
 * order. A new kind therefore needs a name list, a shape, a reader and a branch in each writer.
 */
#include "core/presets/message.hpp"

#include <array>
#include <string_view>

#include "core/json/canonical.hpp"
#include "core/json/object_text.hpp"
#include "core/json/record_table.hpp"
#include "core/json/sorted_object.hpp"

namespace core::presets {
namespace {

// A name's position in these lists is the index its reader passes below: `program` stands at 4 and
// is read with `byte(r, 4)`. Moving a name means changing the reader too.
constexpr std::array<std::string_view, 5> program_names{"kind", "channel", "bank_msb", "bank_lsb", "program"};
constexpr std::array<std::string_view, 4> bank_names{"kind", "channel", "bank_msb", "bank_lsb"};
constexpr std::array<std::string_view, 4> control_names{"kind", "channel", "controller", "value"};
constexpr std::array<std::string_view, 2> raw_names{"kind", "bytes"};

// `kind` is the first member of each shape, so the array form is the kind
// text followed by every member of the kind.
constexpr json::RecordShape program_shape{"Message", program_names, json::Unknown::refuse, 5};
constexpr json::RecordShape bank_shape{"Message", bank_names, json::Unknown::refuse, 4};
constexpr json::RecordShape control_shape{"Message", control_names, json::Unknown::refuse, 4};
constexpr json::RecordShape raw_shape{"Message", raw_names, json::Unknown::refuse, 2};

constexpr auto step_table = json::record_table<Step>(
    "Step", json::Unknown::refuse, 3, json::member("device", &Step::device), json::member("delay_ms", &Step::delay_ms),
    json::nested("message", &Step::message, message_from_value, message_to_value).text_by(append_message_text));

// The kind text, from the member `kind` or the first array element.
json::Read<std::string_view> kind_of(const json::Value& value, const json::Annotations* notes) {
  const json::Value* kind = nullptr;
  if (value.is_object()) {
    const auto& members = value.get_ref<const json::Object&>();
    const auto it = members.find("kind");
    if (it != members.end()) kind = &it->second;
  } else if (value.is_array()) {
    // An empty array leaves `kind` null, so it gets the missing-field error below and not the type
    // error.
    if (!value.empty()) kind = &value.get_ref<const json::Array&>().front();
  } else {
    return unexpected(json::value_error(value, notes, "invalid type: expected Message"));
  }
  if (kind == nullptr) return unexpected(json::value_error(value, notes, "missing field `kind`"));
  if (!kind->is_string())
    return unexpected(json::value_error(value, notes, "invalid type in `kind`, expected a string"));
  // The view points into the text held by `value`, so it may be used only while that value lives.
  return std::string_view(kind->get_ref<const std::string&>());
}

// The reader refuses numbers above 255, so the cast loses nothing. The narrower MIDI ranges are
// not applied here: 200 is read as 200.
json::Read<std::uint8_t> byte(const json::RecordReader& r, std::size_t index) {
  CORE_TRY(const auto n, r.unsigned_number(index, UINT8_MAX));
  return static_cast<std::uint8_t>(n);
}

// None stays apart from 0, because 0 is a bank number of its own.
json::Read<std::optional<std::uint8_t>> optional_byte(const json::RecordReader& r, std::size_t index) {
  CORE_TRY(const auto n, r.optional_unsigned(index, UINT8_MAX));
  if (!n) return std::optional<std::uint8_t>();
  return std::optional<std::uint8_t>(static_cast<std::uint8_t>(*n));
}

// Reads the three members that program and bank messages share. Both name lists hold them at
// positions 1 to 3; position 0 is the kind, which has already been read.
template <class Banked>
json::Read<Banked> banked(const json::RecordReader& r) {
  Banked m;
  CORE_TRY(m.channel, byte(r, 1));
  CORE_TRY(m.bank_msb, optional_byte(r, 2));
  CORE_TRY(m.bank_lsb, optional_byte(r, 3));
  return m;
}

json::Read<Message> program_from(const json::RecordReader& r) {
  CORE_TRY(auto m, banked<Message::Program>(r));
  CORE_TRY(m.program, byte(r, 4));
  return Message{m};
}

json::Read<Message> bank_from(const json::RecordReader& r) {
  CORE_TRY(auto m, banked<Message::Bank>(r));
  return Message{m};
}

json::Read<Message> control_from(const json::RecordReader& r) {
  Message::Control m;
  CORE_TRY(m.channel, byte(r, 1));
  CORE_TRY(m.controller, byte(r, 2));
  CORE_TRY(m.value, byte(r, 3));
  return Message{m};
}

json::Read<Message> raw_from(const json::RecordReader& r) {
  Message::Raw m;
  CORE_TRY(m.bytes, r.nested<std::vector<std::uint8_t>>(1, json::u8_list_from_value));
  return Message{std::move(m)};
}

json::Read<Step> step_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(step_table, value, notes);
}

// Writes an absent bank byte as null, so the member is present either way. `append_optional_byte`
// must do the same for the text form.
json::Value optional_byte_value(const std::optional<std::uint8_t>& n) { return n ? json::Value(*n) : json::Value(); }

void append_optional_byte(std::string& out, const std::optional<std::uint8_t>& n) {
  if (n) json::append_unsigned(out, *n);
  else out += "null";
}

void append_byte(std::string& out, std::uint8_t n) { json::append_unsigned(out, n); }

constexpr json::Key bank_lsb_key{"bank_lsb"}, bank_msb_key{"bank_msb"}, bytes_key{"bytes"}, channel_key{"channel"},
    controller_key{"controller"}, kind_key{"kind"}, program_key{"program"}, value_key{"value"};

// Adds the members that sort before `kind`. The caller adds `kind` and what follows it afterwards,
// which keeps the whole object in name order.
template <class Banked>
void append_bank_members(json::ObjectText& object, const Banked& m) {
  append_optional_byte(object.member(bank_lsb_key), m.bank_lsb);
  append_optional_byte(object.member(bank_msb_key), m.bank_msb);
  object.number(channel_key, m.channel);
}

}  // namespace

json::Read<Message> message_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto kind, kind_of(value, notes));
  // Pairs each kind with its shape and reader, so a member of another kind is refused: a `bank`
  // message holding `program` fails as having an unknown member.
  const struct {
    std::string_view kind;
    const json::RecordShape* shape;
    json::Read<Message> (*read)(const json::RecordReader&);
  } kinds[] = {{"program", &program_shape, program_from},
               {"bank", &bank_shape, bank_from},
               {"control", &control_shape, control_from},
               {"raw", &raw_shape, raw_from}};
  for (const auto& k : kinds) {
    if (k.kind != kind) continue;
    // Opening with the shape comes before the indexed reads, which rely on its positions. The
    // array `["control", 1, 7, 100]` gives channel 1, controller 7 and value 100; with the last
    // element missing it is refused, since this shape requires four.
    CORE_TRY(const auto r, json::RecordReader::open(value, *k.shape, notes));
    return k.read(r);
  }
  return unexpected(json::value_error(
      value, notes, "unknown variant `" + std::string(kind) + "`, expected `program`, `bank`, `control` or `raw`"));
}

json::Read<std::vector<Step>> steps_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::list_from_value<Step>(value, notes, step_from_value, "Step");
}

// Each branch adds its members in ascending name order, the order in which `append_message_text`
// writes them. A new member has to go in at its sorted place in both.
json::Value message_to_value(const Message& message) {
  json::SortedObject out;
  if (const auto* m = std::get_if<Message::Program>(&message.kind))
    return out.add("bank_lsb", optional_byte_value(m->bank_lsb))
        .add("bank_msb", optional_byte_value(m->bank_msb))
        .add("channel", m->channel)
        .add("kind", "program")
        .add("program", m->program)
        .take();
  if (const auto* m = std::get_if<Message::Bank>(&message.kind))
    return out.add("bank_lsb", optional_byte_value(m->bank_lsb))
        .add("bank_msb", optional_byte_value(m->bank_msb))
        .add("channel", m->channel)
        .add("kind", "bank")
        .take();
  if (const auto* m = std::get_if<Message::Control>(&message.kind))
    return out.add("channel", m->channel)
        .add("controller", m->controller)
        .add("kind", "control")
        .add("value", m->value)
        .take();
  // The other kinds have returned by now, so the pointer is used without a test. A new kind needs
  // its branch above this, because `get_if` gives null for it here.
  return out.add("bytes", json::u8_list_to_value(std::get_if<Message::Raw>(&message.kind)->bytes))
      .add("kind", "raw")
      .take();
}

// The canonical text of `message_to_value(message)`, written without the
// value: presets are listed by the thousand.
void append_message_text(std::string& out, const Message& message) {
  // A control message with channel 1, controller 7 and value 100 becomes
  // `{"channel":1,"controller":7,"kind":"control","value":100}`.
  json::ObjectText object(out);
  if (const auto* m = std::get_if<Message::Program>(&message.kind)) {
    append_bank_members(object, *m);
    // The kind is appended as ready JSON with its quotes, since `member` gives the output text
    // itself to write the value into.
    object.member(kind_key) += R"("program")";
    object.number(program_key, m->program);
  } else if (const auto* m = std::get_if<Message::Bank>(&message.kind)) {
    append_bank_members(object, *m);
    object.member(kind_key) += R"("bank")";
  } else if (const auto* m = std::get_if<Message::Control>(&message.kind)) {
    object.number(channel_key, m->channel);
    object.number(controller_key, m->controller);
    object.member(kind_key) += R"("control")";
    object.number(value_key, m->value);
  } else {
    // As in the value form, raw is the branch left over, and `bytes` goes before `kind` to keep
    // the name order.
    json::append_array(object.member(bytes_key), std::get_if<Message::Raw>(&message.kind)->bytes, append_byte);
    object.member(kind_key) += R"("raw")";
  }
  object.close();
}

json::Value step_to_value(const Step& step) { return json::record_to_value(step_table, step); }

// The table is passed as a template argument, so it must stay constexpr.
void append_step_text(std::string& out, const Step& step) { json::append_canonical_record_text<step_table>(out, step); }

}  // namespace core::presets
