#include "peer/agenda/agenda_frames.hpp"

#include <algorithm>

#include "core/agenda/event_json.hpp"
#include "core/crypto/sha256.hpp"
#include "core/json/object_text.hpp"
#include "core/json/record.hpp"
#include "core/text/utf8.hpp"
#include "network/wire/typed.hpp"
#include "peer/agenda/messages.hpp"

namespace peer::agenda {
namespace {

using core::json::Annotations;
using core::json::Read;
using core::json::RecordReader;
using core::json::RecordShape;
using core::json::Value;

constexpr std::string_view version_names[] = {"agenda", "digest"};
constexpr RecordShape version_shape{"Version", version_names, core::json::Unknown::refuse, std::size(version_names)};
constexpr std::size_t digest_length = 64;

Read<Version> read_version_record(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto r, RecordReader::open(value, version_shape, notes));
  Version v;
  CORE_TRY(const auto protocol, r.unsigned_number(0, 255));
  v.agenda = static_cast<std::uint8_t>(protocol);
  CORE_TRY(v.digest, r.text(1));
  return v;
}

}  // namespace

core::Result<std::string> agenda_events_to_json(const std::optional<core::agenda::Cache>& cache) {
  if (!cache) return std::string("null");
  std::string text;
  core::agenda::cache_to_text(*cache, text);
  if (!core::text::utf8::is_valid(text)) return core::fail(std::string(messages::agenda_invalid));
  return text;
}

std::string agenda_digest(std::string_view cache_text) { return core::crypto::sha256_hex(cache_text); }

std::string version_text(const Version& version) {
  std::string out;
  core::json::ObjectText o(out);
  o.number("agenda", version.agenda);
  o.text("digest", version.digest);
  o.close();
  return out;
}

core::Result<Version> read_version(std::string_view text) {
  return network::wire::parse_record(text, read_version_record);
}

core::Result<void> check_version(const Version& version) {
  if (version.agenda != 1 || version.digest.size() != digest_length ||
      !std::all_of(version.digest.begin(), version.digest.end(), core::text::is_hex_digit))
    return core::fail(std::string(messages::version_invalid));
  return core::ok();
}

core::Result<std::optional<core::agenda::Cache>> read_cache_frame(std::string_view text) {
  return network::wire::parse_record(text, core::agenda::read_cache);
}

}  // namespace peer::agenda
