#include "peer/steps/greeting.hpp"

#include <algorithm>
#include <array>

#include "core/following/library_digest.hpp"
#include "core/following/show_position.hpp"
#include "core/json/object_text.hpp"
#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"
#include "peer/steps/messages.hpp"

namespace peer {
namespace {

using core::json::Annotations;
using core::json::RecordReader;
using core::json::RecordShape;
using core::json::Value;

enum HelloMember : std::size_t { h_version, h_id, h_name, h_port, h_digest, h_position };
constexpr std::array<std::string_view, 6> hello_names{"version", "id", "name", "port", "digest", "position"};
constexpr RecordShape hello_shape{"Hello", hello_names, core::json::Unknown::refuse, hello_names.size()};

enum StampedMember : std::size_t { s_session, s_sequence, s_position };
constexpr std::array<std::string_view, 3> stamped_names{"session", "sequence", "position"};
constexpr RecordShape stamped_shape{"StampedPosition", stamped_names, core::json::Unknown::refuse,
                                    stamped_names.size()};

enum ReplyMember : std::size_t { r_hello, r_equal };
constexpr std::array<std::string_view, 2> reply_names{"hello", "equal"};
constexpr RecordShape reply_shape{"Reply", reply_names, core::json::Unknown::refuse, reply_names.size()};

bool valid_digest(std::string_view digest) {
  return digest.size() == 64 &&
         std::all_of(digest.begin(), digest.end(), [](char c) { return core::text::is_hex_digit(c); });
}

}  // namespace

bool valid_name(std::string_view name) {
  return core::text::utf8::is_valid(name) && !core::text::unicode::is_blank(name) &&
         core::text::utf8::count_scalars(name) <= max_name_scalars && !core::text::has_control_characters(name);
}

void write_hello(std::string& out, const Hello& hello) {
  core::json::ObjectText o(out);
  o.number("version", hello.version);
  o.text("id", hello.id);
  o.text("name", hello.name);
  o.number("port", hello.port);
  o.text("digest", hello.digest);
  if (hello.position) core::show::append_stamped_position_text(o.member("position"), *hello.position);
  else o.member("position") += "null";
  o.close();
}

void write_reply(std::string& out, const Reply& reply) {
  core::json::ObjectText o(out);
  write_hello(o.member("hello"), reply.hello);
  o.flag("equal", reply.equal);
  o.close();
}

core::json::Read<core::show::StampedPosition> read_stamped_position(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto r, RecordReader::open(value, stamped_shape, notes));
  core::show::StampedPosition stamped;
  CORE_TRY(stamped.session, r.text(s_session));
  CORE_TRY(stamped.sequence, r.unsigned_number(s_sequence));
  CORE_TRY(stamped.position, r.nested<core::show::ShowPosition>(s_position, [](const Value& v, const Annotations* n) {
    return core::show::show_position_from_value(v, n);
  }));
  return stamped;
}

core::json::Read<Hello> read_hello(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto r, RecordReader::open(value, hello_shape, notes));
  Hello hello;
  CORE_TRY(const auto version, r.unsigned_number(h_version, UINT8_MAX));
  hello.version = static_cast<std::uint8_t>(version);
  CORE_TRY(hello.id, r.text(h_id));
  CORE_TRY(hello.name, r.text(h_name));
  CORE_TRY(const auto port, r.unsigned_number(h_port, UINT16_MAX));
  hello.port = static_cast<std::uint16_t>(port);
  CORE_TRY(hello.digest, r.text(h_digest));
  CORE_TRY(hello.position, r.optional_nested<core::show::StampedPosition>(h_position, read_stamped_position));
  return hello;
}

core::json::Read<Reply> read_reply(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto r, RecordReader::open(value, reply_shape, notes));
  Reply reply;
  CORE_TRY(reply.hello, r.nested<Hello>(r_hello, read_hello));
  CORE_TRY(reply.equal, r.flag(r_equal));
  return reply;
}

std::string greeting_name(std::string_view identity_name, std::string_view settings_name) {
  if (!core::text::unicode::is_blank(identity_name)) return std::string(identity_name);
  if (!core::text::unicode::is_blank(settings_name)) return std::string(settings_name);
  return std::string(fallback_device_name);
}

Hello make_hello(core::live::LiveLibrary& live, const Config& settings, std::uint16_t own_port, std::uint64_t now) {
  Hello hello;
  hello.id = live.document().actor;
  hello.name = greeting_name(live.document().identity.name, settings.name);
  hello.port = own_port;
  hello.digest = core::following::library_digest(live.document());
  if (settings.publish) hello.position = core::following::stamped_show_position(live, now);
  return hello;
}

core::Result<void> check_hello_fields(const Hello& hello, std::string_view own_actor) {
  const bool accepted = hello.version == 1 && core::text::is_uuid_text(hello.id) && hello.id != own_actor &&
                        valid_name(hello.name) && hello.port >= least_greeting_port && valid_digest(hello.digest);
  if (!accepted) return core::fail(std::string(messages::identity_refused));
  return core::ok();
}

}  // namespace peer
