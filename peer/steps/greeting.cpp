/*
 * Converts the greeting records to and from JSON, fills this device's own `Hello` and judges a
 * received one. Each record has one table that both its reader and its writer use, so a change to
 * a table changes both directions together. Reading does not apply the field checks: a caller must
 * still pass the `Hello` it read to `check_hello_fields`.
 */
#include "peer/steps/greeting.hpp"

#include <algorithm>

#include "core/following/show_position.hpp"
#include "core/json/record_table.hpp"
#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"
#include "peer/steps/messages.hpp"

namespace peer {
namespace {

using core::json::Annotations;
using core::json::Value;
namespace json = core::json;

// The order here is the wire order. In the array form `version` is element 0 and `port` element 3,
// so moving a line changes what peers read.
constexpr auto hello_table = json::record_table<Hello>(
    "Hello", json::Unknown::refuse, 6, json::member("version", &Hello::version), json::member("id", &Hello::id),
    json::member("name", &Hello::name), json::member("port", &Hello::port), json::member("digest", &Hello::digest),
    json::nested("position", &Hello::position, core::show::stamped_position_from_value,
                 core::show::stamped_position_to_value)
        .text_by(core::show::append_stamped_position_text));

Value hello_to_value(const Hello& hello) { return json::record_to_value(hello_table, hello); }

// The nested `Hello` goes through `read_hello` and `write_hello`, so it follows the same rules
// inside a reply as on its own.
constexpr auto reply_table =
    json::record_table<Reply>("Reply", json::Unknown::refuse, 2,
                              json::nested("hello", &Reply::hello, read_hello, hello_to_value).text_by(write_hello),
                              json::member("equal", &Reply::equal));

// The length test also turns away an empty digest, which `all_of` alone would accept.
bool valid_digest(std::string_view digest) {
  return digest.size() == 64 &&
         std::all_of(digest.begin(), digest.end(), [](char c) { return core::text::is_hex_digit(c); });
}

}  // namespace

// Encoding is checked first, so the later tests only see valid UTF-8. The limit counts scalars,
// not bytes: 40 times "é" is 80 bytes and still fits.
bool valid_name(std::string_view name) {
  return core::text::utf8::is_valid(name) && !core::text::unicode::is_blank(name) &&
         core::text::utf8::count_scalars(name) <= max_name_scalars && !core::text::has_control_characters(name);
}

void write_hello(std::string& out, const Hello& hello) { json::append_record_text(hello_table, out, hello); }

void write_reply(std::string& out, const Reply& reply) { json::append_record_text(reply_table, out, reply); }

core::json::Read<Hello> read_hello(const Value& value, const Annotations* notes) {
  return json::read_record(hello_table, value, notes);
}

core::json::Read<Reply> read_reply(const Value& value, const Annotations* notes) {
  return json::read_record(reply_table, value, notes);
}

// Blankness only decides which name is used; the chosen name is returned untrimmed.
std::string greeting_name(std::string_view identity_name, std::string_view settings_name) {
  if (!core::text::unicode::is_blank(identity_name)) return std::string(identity_name);
  if (!core::text::unicode::is_blank(settings_name)) return std::string(settings_name);
  return std::string(fallback_device_name);
}

Hello make_hello(core::view::LibraryAccess& access, const Config& settings, std::uint16_t own_port,
                 std::uint64_t now) {
  core::live::LiveLibrary& live = access.live();
  Hello hello;
  // The actor identifies the device, so two devices running on copies of one library greet with
  // the same id, which `check_hello_fields` refuses.
  hello.id = live.document().actor;
  hello.name = greeting_name(live.document().identity.name, settings.name);
  hello.port = own_port;
  hello.digest = access.library_digest();
  // Without `publish` the position stays none and nothing is stamped.
  if (settings.publish) hello.position = core::following::stamped_show_position(live, access.show_position(now));
  return hello;
}

core::Result<void> check_hello_fields(const Hello& hello, std::string_view own_actor) {
  // Port 1023 is refused and 1024 accepted. The position is not judged here.
  const bool accepted = hello.version == 1 && core::text::is_uuid_text(hello.id) && hello.id != own_actor &&
                        valid_name(hello.name) && hello.port >= least_greeting_port && valid_digest(hello.digest);
  if (!accepted) return core::fail(std::string(messages::identity_refused));
  return core::ok();
}

}  // namespace peer
