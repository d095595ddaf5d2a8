/*
 * Reads the sample catalogue from JSON into clips and decides which file names may appear in it.
 * One bad entry refuses the whole list, so callers never get part of a catalogue.
 */
#include "output/local_audio/catalogue.hpp"

#include <cstdlib>

#include "core/json/reader.hpp"
#include "core/json/value.hpp"
#include "output/routes/messages.hpp"

namespace output::local_audio {
namespace {

constexpr std::size_t max_catalog_bytes = 65'536;

// Compares ranges directly, so the answer does not depend on the locale as std::isalnum does.
bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

core::Result<Clip> clip_from_value(const core::json::Value& entry) {
  const auto* file = core::json::text_member(entry, "file");
  const auto* label = core::json::text_member(entry, "label");
  const auto* sha = core::json::text_member(entry, "sha256");
  const auto bytes = entry.is_object() ? entry.find("bytes") : entry.end();
  // The tests run from left to right: `bytes` is dereferenced only once it is known to be present.
  // The unsigned kind rules out negative and fractional sizes before the value is taken as 64
  // bits.
  if (file == nullptr || label == nullptr || sha == nullptr || bytes == entry.end() ||
      core::json::number_kind(*bytes) != core::json::NumberKind::unsigned_integer || !is_sample_file_name(*file))
    return core::fail(std::string(messages::catalog_invalid));
  return Clip{*file, *label, bytes->get<std::uint64_t>(), *sha};
}

}  // namespace

// The length is 4 + 6 + 4 = 14, as in "ZVS_a1B2c3.wav". With the size tested first, substr always
// has its six characters, and none of them can be a slash or a dot.
bool is_sample_file_name(std::string_view name) {
  if (name.size() != 14 || !name.starts_with("ZVS_") || !name.ends_with(".wav")) return false;
  for (char c : name.substr(4, 6))
    if (!is_ascii_alnum(c)) return false;
  return true;
}

core::Result<std::vector<Clip>> parse_catalog(std::string_view text) {
  auto value = core::json::read(text, max_catalog_bytes);
  if (!value || !value->is_array()) return core::fail(std::string(messages::catalog_invalid));
  std::vector<Clip> clips;
  // An empty array is accepted and gives an empty list.
  for (const auto& entry : *value) {
    CORE_TRY(auto clip, clip_from_value(entry));
    clips.push_back(std::move(clip));
  }
  return clips;
}

std::vector<Clip> bundled_catalog() {
  auto clips = parse_catalog(bundled_catalog_text());
  if (!clips) std::abort();
  return std::move(clips).value();
}

}  // namespace output::local_audio
