/*
 * Turns a sample choice into JSON text and back, and checks its values. One record table drives
 * both directions, while validate_choice holds the rules on the values that the table does not
 * enforce. load_choice_file runs the whole path: limited read, JSON parse, table, then validation,
 * stopping with a message at the first step that fails.
 */
#include "network/sample_choice/choice.hpp"

#include "core/files/read_limited.hpp"
#include "core/json/record_table.hpp"
#include "core/text/utf8.hpp"
#include "network/sample_choice/messages.hpp"

namespace network::sample_choice {
namespace {

namespace json = core::json;

// Reordering these members changes the written text and the meaning of choices given as an array
// of values.
constexpr auto choice_table = json::record_table<Choice>(
    "Choice", json::Unknown::refuse, 6, json::member("version", &Choice::version),
    json::member("scope", &Choice::scope),
    json::nested("leader", &Choice::leader, core::following::leader_stamp_from_value, core::following::leader_to_value)
        .text_by(core::following::append_leader_text),
    json::member("revision", &Choice::revision), json::member("route", &Choice::route),
    json::member("name", &Choice::name));

constexpr std::size_t max_scope_bytes = 100;
constexpr std::size_t max_name_scalars = 40;

using core::fail;

}  // namespace

core::Result<void> validate_choice(const Choice& c) {
  // The revision starts at 1, so a default-constructed Choice, with revision 0, is refused. Routes
  // are compared exactly: "USB" does not pass.
  const bool valid = c.version == 1 && core::following::valid_leader_stamp(c.leader) && c.revision >= 1 &&
                     c.revision <= core::following::max_stamp_milliseconds &&
                     core::text::is_identity_text(c.scope, 1, max_scope_bytes) &&
                     (c.route == "usb" || c.route == "device" || c.route == "midi") &&
                     core::text::valid_text(c.name, 1, max_name_scalars);
  if (!valid) return fail(messages::invalid);
  return core::ok();
}

json::Read<Choice> choice_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(choice_table, value, notes);
}

std::string choice_text(const Choice& choice) {
  std::string out;
  json::append_record_text(choice_table, out, choice);
  return out;
}

core::Result<Choice> load_choice_file(const std::string& path) {
  using Outcome = core::files::LimitedRead::Outcome;
  const auto file = core::files::read_limited(path, max_choice_file);
  // Tested first, because the next line reports every other outcome without text as unreadable.
  if (file.outcome == Outcome::too_large) return fail(messages::too_large);
  if (file.outcome != Outcome::text) return fail(messages::unreadable);
  const auto document = json::read_document(file.text, max_choice_file);
  if (!document) return fail(messages::damaged);
  auto choice = choice_from_value(document->value, &document->notes);
  if (!choice) return fail(messages::damaged);
  // A well-formed file can still hold bad values, such as an unknown route; those get the
  // validation message instead of the damaged one.
  CORE_CHECK(validate_choice(*choice));
  return std::move(choice).value();
}

}  // namespace network::sample_choice
