#pragma once
// The stamped sample-source choice: over which route the band's samples
// play, made by the leading device under the leadership stamp it knew, and
// kept in `peer-sample-source.json`.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/following/leader_stamp.hpp"
#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/result.hpp"

namespace network::sample_choice {

inline constexpr std::size_t max_choice_file = 8'192;
inline constexpr std::string_view choice_file_name = "peer-sample-source.json";
inline constexpr std::string_view previous_file_name = "peer-sample-source.previous";

struct Choice {
  std::uint8_t version = 1;
  std::string scope;  // the band's discovery group, or "local:" and the device id
  core::following::Leader leader;
  std::uint64_t revision = 0;
  std::string route;  // "usb", "device" or "midi"
  std::string name;   // of the device that made the choice
  friend bool operator==(const Choice&, const Choice&) = default;
};

// The choice as the band state keeps it, with the file it is saved to.
struct SampleChoiceStore {
  std::string path;  // peer-sample-source.json, never the previous copy
  std::optional<Choice> choice;
};

// Versions 1, a valid stamp, a revision of 1 to 2^53 - 1, a scope of 1 to
// 100 identity characters, a known route and a name of 1 to 40 characters
// without control characters; else "Ongeldige samplekeuze van de leider".
[[nodiscard]] core::Result<void> validate_choice(const Choice& choice);

// All six members (and the stamp's five), each once, none unknown; or the
// array of the values in member order. Numbers must fit their member.
[[nodiscard]] core::json::Read<Choice> choice_from_value(const core::json::Value& value,
                                                         const core::json::Annotations* notes);

// The compact file text, members in declared order.
[[nodiscard]] std::string choice_text(const Choice& choice);

// Reads one stored choice: "Samplekeuze niet leesbaar" when the file cannot
// be opened or read (also when it is missing), "Samplekeuze te groot" above
// 8,192 bytes, "Samplekeuze beschadigd" when it is no choice, else the
// check's message. Never changes the file.
[[nodiscard]] core::Result<Choice> load_choice_file(const std::string& path);

}  // namespace network::sample_choice
