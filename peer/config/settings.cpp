/*
 * Turns the settings record into JSON text and back through one member table, and checks the
 * values in a separate step. Reading settles only the shape and the types, so a record read from
 * stored text still needs validate_settings before its values can be relied on. That check uses
 * parse_band_key as its key test, the same function that yields the key bytes. The two readers at
 * the end add a null case to the leader stamp and ownership readers.
 */
#include "peer/config/settings.hpp"

#include <algorithm>

#include "core/json/record_table.hpp"
#include "core/records/cue_binding_check.hpp"
#include "core/text/hex.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"
#include "peer/base/messages.hpp"

namespace peer {
namespace {

namespace json = core::json;
using json::Missing;
using json::Written;

using core::fail;
using core::text::hex_digit;

// The UTF-8 test comes first, so scalars are counted only in well-formed text. The limit is in
// scalars, not bytes: 40 two-byte letters pass although they take 80 bytes.
bool valid_name(const std::string& name) {
  return core::text::utf8::is_valid(name) && core::text::utf8::count_scalars(name) <= max_name_scalars &&
         !core::text::has_control_characters(name);
}

bool valid_seeds(const std::vector<Seed>& seeds) {
  return seeds.size() <= max_seeds && std::all_of(seeds.begin(), seeds.end(), [](const Seed& s) {
           return is_private_address(s.address) && s.port >= least_seed_port;
         });
}

// Publishing excludes both ways of following, and a chosen device excludes the automatic choice;
// none of the three set is valid. Code that sets `follow` must therefore clear `auto_follow` in
// the same change, or the record no longer validates.
bool valid_follow_mode(const Config& s) {
  if (s.publish && (s.follow || s.auto_follow)) return false;
  if (s.auto_follow && s.follow) return false;
  return !s.follow || core::text::is_uuid_text(*s.follow);
}

json::Read<Seed> read_seed(const json::Value& value, const json::Annotations* notes) {
  const auto* text = value.get_ptr<const std::string*>();
  auto seed = text != nullptr ? parse_seed(*text) : std::nullopt;
  if (!seed) return core::unexpected(json::ReadError{"invalid socket address", {}});
  return *seed;
}

json::Read<std::vector<Seed>> read_seeds(const json::Value& value, const json::Annotations* notes) {
  return json::list_from_value<Seed>(value, notes, read_seed, "seeds");
}

json::Value seeds_to_value(const std::vector<Seed>& seeds) {
  json::Value out = json::Value::array();
  for (const Seed& seed : seeds) out.push_back(seed_text(seed));
  return out;
}

// A missing member reads as a default-made setting; the members after
// "follow" are left out while they hold it.
constexpr auto config_table = json::record_table<Config>(
    "Config", json::Unknown::refuse, 0, json::member("name", &Config::name, Missing::keep_default),
    json::member("key", &Config::key), json::member("enabled", &Config::enabled, Missing::keep_default),
    json::nested("seeds", &Config::seeds, read_seeds, seeds_to_value, Missing::keep_default),
    json::member("publish", &Config::publish, Missing::keep_default), json::member("follow", &Config::follow),
    json::member("auto_follow", &Config::auto_follow, Missing::keep_default, Written::unless_default),
    json::member("bootstrap_blocked", &Config::bootstrap_blocked, Missing::keep_default, Written::unless_default),
    json::nested("cue_owner", &Config::cue_owner, core::records::read_ownership, core::records::ownership_to_value,
                 Missing::keep_default, Written::unless_default)
        .text_by(core::records::append_ownership_text),
    json::member("cue_protocol", &Config::cue_protocol, Missing::keep_default, Written::unless_default),
    json::nested("leadership", &Config::leadership, core::following::leader_stamp_from_value,
                 core::following::leader_to_value, Missing::keep_default, Written::unless_default)
        .text_by(core::following::append_leader_text));

}  // namespace

core::Result<BandKey> parse_band_key(std::string_view text) {
  // The exact length keeps the index 2 * i + 1, at most 63, inside the text. Nothing but zeros
  // makes the search return npos, which refuses that key before any digit is decoded.
  if (text.size() != 64 || text.find_first_not_of('0') == std::string_view::npos)
    return fail(messages::band_key_invalid);
  BandKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    const int high = hex_digit(text[2 * i]);
    const int low = hex_digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return fail(messages::band_key_invalid);
    // Each pair of digits is one byte, high digit first: "a7" gives 10 * 16 + 7 = 167.
    key[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return key;
}

// The order of the checks decides which message a record with several faults yields: leadership,
// cue ownership, the general values, and the key last.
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
  // Without a key the record is valid only while every link activity is off; a name and seeds may
  // stay. A leader stamp or cue owner cannot get this far without a key, as both were refused
  // above.
  if (!s.key) {
    if (s.enabled || s.publish || s.auto_follow || s.follow) return fail(messages::link_first);
    return core::ok();
  }
  // Only the success counts here; the decoded bytes are dropped.
  CORE_CHECK(parse_band_key(*s.key));
  return core::ok();
}

std::string write_settings(const Config& s) {
  std::string out;
  json::append_record_text(config_table, out, s);
  return out;
}

json::Read<Config> read_settings(std::string_view text) {
  CORE_TRY(auto document, json::read_document(text, max_settings_file));
  const json::Value& value = document.value;
  // Strings, numbers, booleans and null are turned away here, so the table reader meets only the
  // object or the array form.
  if (!value.is_object() && !value.is_array())
    return core::unexpected(json::ReadError{"invalid type: expected struct Config", {}});
  return json::read_record(config_table, value, &document.notes);
}

json::Read<std::optional<Leadership>> read_leader_stamp(const json::Value& value, const json::Annotations* notes) {
  // Null is a success holding an empty optional; a malformed stamp is an error of the outer
  // result. Callers must test both levels.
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
