#pragma once
// The sample files that device audio can play: the catalogue the program
// carries, with the exact size and SHA-256 of every file, so that a stored
// or downloaded file is trusted only when it is exactly that file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace output::local_audio {

struct Clip {
  std::string file;   // a plain name inside the sample folder: "ZVS_", six letters or digits, ".wav"
  std::string label;  // shown to the user and handed to the player
  std::uint64_t bytes = 0;
  std::string sha256;  // 64 lower-case hexadecimal digits

  friend bool operator==(const Clip&, const Clip&) = default;
};

// True for "ZVS_" followed by six ASCII letters or digits and ".wav": a name
// that can never leave the sample folder.
[[nodiscard]] bool is_sample_file_name(std::string_view name);

// A JSON array of objects with "file", "label", "bytes" and "sha256", all
// required (other members ignored). "Samplecatalogus ongeldig" for any
// other text, and for an entry whose file name is not a sample file name.
[[nodiscard]] core::Result<std::vector<Clip>> parse_catalog(std::string_view text);

// The catalogue built into the program, parsed anew at each call. It always
// parses; a failure is a broken build and ends the program.
[[nodiscard]] std::vector<Clip> bundled_catalog();

// The built-in text itself, generated from data/sample_catalogue.json.
// PLACEHOLDER: the form of the real catalogue (ten files, 44,395,908 bytes in
// all, the file names of the recorder app's sample list) with stand-in
// labels, sizes and digests, until the band's recordings are supplied. No
// file matches these digests, so every download of them ends in the digest
// check.
[[nodiscard]] std::string_view bundled_catalog_text();

}  // namespace output::local_audio
