#include "peer/config/settings.hpp"

#include <algorithm>

#include "core/json/object_text.hpp"
#include "core/json/record.hpp"
#include "core/records/cue_binding_check.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"
#include "peer/base/messages.hpp"

namespace peer {
namespace {

namespace json = core::json;

using core::fail;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool valid_name(const std::string& name) {
  return core::text::utf8::is_valid(name) && core::text::utf8::count_scalars(name) <= max_name_scalars &&
         !core::text::has_control_characters(name);
}

bool valid_seeds(const std::vector<Seed>& seeds) {
  return seeds.size() <= max_seeds && std::all_of(seeds.begin(), seeds.end(), [](const Seed& s) {
           return is_private_address(s.address) && s.port >= least_seed_port;
         });
}

bool valid_follow_mode(const Config& s) {
  if (s.publish && (s.follow || s.auto_follow)) return false;
  if (s.auto_follow && s.follow) return false;
  return !s.follow || core::text::is_uuid_text(*s.follow);
}

constexpr std::string_view member_names[] = {"name",      "key",          "enabled",     "seeds",
                                             "publish",   "follow",       "auto_follow", "bootstrap_blocked",
                                             "cue_owner", "cue_protocol", "leadership"};
constexpr json::RecordShape config_shape{"Config", member_names};

json::Read<Seed> read_seed(const json::Value& value, const json::Annotations* notes) {
  const auto* text = value.get_ptr<const std::string*>();
  auto seed = text != nullptr ? parse_seed(*text) : std::nullopt;
  if (!seed) return core::unexpected(json::ReadError{"invalid socket address", {}});
  return *seed;
}

}  // namespace

core::Result<BandKey> parse_band_key(std::string_view text) {
  if (text.size() != 64 || text.find_first_not_of('0') == std::string_view::npos)
    return fail(messages::band_key_invalid);
  BandKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    const int high = hex_digit(text[2 * i]);
    const int low = hex_digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return fail(messages::band_key_invalid);
    key[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return key;
}

core::Result<void> validate_settings(const Config& s) {
  if (s.leadership) {
    const Leadership& stamp = *s.leadership;
    if (stamp.version != 1 || !core::text::is_uuid_text(stamp.leader) || !core::text::is_uuid_text(stamp.choice) ||
        stamp.milliseconds < 1 || stamp.milliseconds > core::following::max_stamp_milliseconds)
      return fail(messages::leadership_invalid);
    if (!s.key) return fail(messages::leadership_without_key);
  }
  if (s.cue_owner) {
    CORE_CHECK(core::records::validate_midi_ownership(*s.cue_owner));
    if (!s.key) return fail(messages::ownership_without_key);
  }
  if (s.cue_protocol > 1 || !valid_name(s.name) || !valid_seeds(s.seeds) || !valid_follow_mode(s))
    return fail(messages::check_name_seeds_follow);
  if (!s.key) {
    if (s.enabled || s.publish || s.auto_follow || s.follow) return fail(messages::link_first);
    return core::ok();
  }
  CORE_CHECK(parse_band_key(*s.key));
  return core::ok();
}

std::string write_settings(const Config& s) {
  std::string out;
  json::ObjectText o(out);
  o.text("name", s.name);
  o.text_or_null("key", s.key);
  o.flag("enabled", s.enabled);
  json::append_array(o.member("seeds"), s.seeds,
                     [](std::string& t, const Seed& seed) { json::append_string(t, seed_text(seed)); });
  o.flag("publish", s.publish);
  o.text_or_null("follow", s.follow);
  if (s.auto_follow) o.flag("auto_follow", true);
  if (s.bootstrap_blocked) o.flag("bootstrap_blocked", true);
  if (s.cue_owner) core::records::append_ownership_text(o.member("cue_owner"), *s.cue_owner);
  if (s.cue_protocol != 0) o.number("cue_protocol", s.cue_protocol);
  if (s.leadership) core::following::append_leader_text(o.member("leadership"), *s.leadership);
  o.close();
  return out;
}

json::Read<Config> read_settings(std::string_view text) {
  CORE_TRY(auto document, json::read_document(text, max_settings_file));
  const json::Value& value = document.value;
  if (!value.is_object() && !value.is_array())
    return core::unexpected(json::ReadError{"invalid type: expected struct Config", {}});
  CORE_TRY(const auto r, json::RecordReader::open(value, config_shape, &document.notes));
  Config s;
  CORE_TRY(s.name, r.text(0, ""));
  CORE_TRY(s.key, r.optional_text(1));
  CORE_TRY(s.enabled, r.flag(2, false));
  CORE_TRY(s.seeds, r.nested<std::vector<Seed>>(
                        3,
                        [](const json::Value& v, const json::Annotations* n) {
                          return json::list_from_value<Seed>(v, n, read_seed, "seeds");
                        },
                        std::vector<Seed>()));
  CORE_TRY(s.publish, r.flag(4, false));
  CORE_TRY(s.follow, r.optional_text(5));
  CORE_TRY(s.auto_follow, r.flag(6, false));
  CORE_TRY(s.bootstrap_blocked, r.flag(7, false));
  CORE_TRY(s.cue_owner, r.nested<std::optional<Ownership>>(8, read_cue_ownership, std::optional<Ownership>()));
  CORE_TRY(const auto protocol, r.unsigned_number(9, 255, 0));
  s.cue_protocol = static_cast<std::uint8_t>(protocol);
  CORE_TRY(s.leadership, r.nested<std::optional<Leadership>>(10, read_leader_stamp, std::optional<Leadership>()));
  return s;
}

json::Read<std::optional<Leadership>> read_leader_stamp(const json::Value& value, const json::Annotations* notes) {
  if (value.is_null()) return std::optional<Leadership>();
  CORE_TRY(auto stamp, core::following::leader_stamp_from_value(value, notes));
  return std::optional<Leadership>(std::move(stamp));
}

json::Read<std::optional<Ownership>> read_cue_ownership(const json::Value& value, const json::Annotations* notes) {
  if (value.is_null()) return std::optional<Ownership>();
  CORE_TRY(auto ownership, core::records::read_ownership(value, notes));
  return std::optional<Ownership>(std::move(ownership));
}

}  // namespace peer
