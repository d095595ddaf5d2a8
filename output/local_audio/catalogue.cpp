#include "output/local_audio/catalogue.hpp"

#include <cstdlib>

#include "core/json/reader.hpp"
#include "core/json/value.hpp"
#include "output/routes/messages.hpp"

namespace output::local_audio {
namespace {

constexpr std::size_t max_catalog_bytes = 65'536;

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

core::Result<Clip> clip_from_value(const core::json::Value& entry) {
  const auto* file = core::json::text_member(entry, "file");
  const auto* label = core::json::text_member(entry, "label");
  const auto* sha = core::json::text_member(entry, "sha256");
  const auto bytes = entry.is_object() ? entry.find("bytes") : entry.end();
  if (file == nullptr || label == nullptr || sha == nullptr || bytes == entry.end() ||
      core::json::number_kind(*bytes) != core::json::NumberKind::unsigned_integer || !is_sample_file_name(*file))
    return core::fail(std::string(messages::catalog_invalid));
  return Clip{*file, *label, bytes->get<std::uint64_t>(), *sha};
}

}  // namespace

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

// PLACEHOLDER: the form of the real catalogue (ten files, 44,395,908 bytes
// in all, the file names of the recorder app's sample list in
// core/following/builtin_samples.cpp) with stand-in labels, sizes and
// digests, until the band's recordings are supplied. No file matches these
// digests, so every download of them ends in the digest check.
std::string_view bundled_catalog_text() {
  return R"json([
    {"file":"ZVS_PH0001.wav","label":"Plaatshouder-sample 1","bytes":4439590,"sha256":"0e1e3c8b2881081eda4f816c47a247fc98b58fbda827c84e00e8af2d0cd83750"},
    {"file":"ZVS_PH0002.wav","label":"Plaatshouder-sample 2","bytes":4439590,"sha256":"58418e7e99a81a3158afa7d566c6fad7fd3a0a3e83c4fc06f0e0c9e1b5af5ff6"},
    {"file":"ZVS_PH0003.wav","label":"Plaatshouder-sample 3","bytes":4439590,"sha256":"efe7f2daf2374f6e8832056d0733551d65a16b4aec84c5b7a2ef065b6b6e0645"},
    {"file":"ZVS_PH0004.wav","label":"Plaatshouder-sample 4","bytes":4439590,"sha256":"2f71e656c81057c2f3460f592f15622d3552b9282e47461ce4c1d2454da8c7c6"},
    {"file":"ZVS_PH0005.wav","label":"Plaatshouder-sample 5","bytes":4439590,"sha256":"b9413f7abcbbd4768cb850d8a1a228cd69bbef2a26c3be73c11cb67c7dc7561f"},
    {"file":"ZVS_PH0006.wav","label":"Plaatshouder-sample 6","bytes":4439590,"sha256":"6543512971cb033463df52b548b2634fbd7f57aeceeafd6866412c48a7415b9d"},
    {"file":"ZVS_PH0007.wav","label":"Plaatshouder-sample 7","bytes":4439590,"sha256":"fb1bbdae5c306d90ec17a5f67a725d6539a5f23a196c889a3ceab7c97e427fdf"},
    {"file":"ZVS_PH0008.wav","label":"Plaatshouder-sample 8","bytes":4439590,"sha256":"33dfcb2412a6b9bec238c4b1e1871f5095128df5504922218d26bdd645db666f"},
    {"file":"ZVS_PH0009.wav","label":"Plaatshouder-sample 9","bytes":4439590,"sha256":"020b26e172cb46027503ddd618f5f506623a8f9af7522f843e144f52d26f696e"},
    {"file":"ZVS_PH0010.wav","label":"Plaatshouder-sample 10","bytes":4439598,"sha256":"ffa6f90b6bf3f7d5572e3a33ebce85445841f87cd8126ef184ea543a7d7e8e07"}
  ])json";
}

}  // namespace output::local_audio
