#include "network/sample_choice/choice.hpp"

#include <array>

#include "core/files/read_limited.hpp"
#include "core/text/utf8.hpp"
#include "network/sample_choice/messages.hpp"

namespace network::sample_choice {
namespace {

namespace json = core::json;

constexpr std::array<std::string_view, 6> choice_names{"version", "scope", "leader", "revision", "route", "name"};
constexpr json::RecordShape choice_shape{"Choice", choice_names, json::Unknown::refuse, 6};

constexpr std::size_t max_scope_bytes = 100;
constexpr std::size_t max_name_scalars = 40;

using core::fail;

}  // namespace

core::Result<void> validate_choice(const Choice& c) {
  const bool valid = c.version == 1 && core::following::valid_leader_stamp(c.leader) && c.revision >= 1 &&
                     c.revision <= core::following::max_stamp_milliseconds &&
                     core::text::is_identity_text(c.scope, 1, max_scope_bytes) &&
                     (c.route == "usb" || c.route == "device" || c.route == "midi") &&
                     core::text::valid_text(c.name, 1, max_name_scalars);
  if (!valid) return fail(messages::invalid);
  return core::ok();
}

json::Read<Choice> choice_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, choice_shape, notes));
  Choice choice;
  CORE_TRY(const auto version, r.unsigned_number(0, UINT8_MAX));
  choice.version = static_cast<std::uint8_t>(version);
  CORE_TRY(choice.scope, r.text(1));
  CORE_TRY(choice.leader, r.nested<core::following::Leader>(2, [](const json::Value& v, const json::Annotations* n) {
    return core::following::leader_stamp_from_value(v, n);
  }));
  CORE_TRY(choice.revision, r.unsigned_number(3));
  CORE_TRY(choice.route, r.text(4));
  CORE_TRY(choice.name, r.text(5));
  return choice;
}

core::Result<Choice> load_choice_file(const std::string& path) {
  using Outcome = core::files::LimitedRead::Outcome;
  const auto file = core::files::read_limited(path, max_choice_file);
  if (file.outcome == Outcome::too_large) return fail(messages::too_large);
  if (file.outcome != Outcome::text) return fail(messages::unreadable);
  const auto document = json::read_document(file.text, max_choice_file);
  if (!document) return fail(messages::damaged);
  auto choice = choice_from_value(document->value, &document->notes);
  if (!choice) return fail(messages::damaged);
  CORE_CHECK(validate_choice(*choice));
  return std::move(choice).value();
}

}  // namespace network::sample_choice
