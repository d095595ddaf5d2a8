#pragma once
// QR pictures as one-line SVG documents: the invitation links that a joining
// device scans and the bridge's pairing code share one renderer and one set
// of picture settings (level M, smallest version, a 4-module quiet zone,
// black on white, never smaller than 320 × 320 pixels). Pure; any thread.

#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace browser_bridge::onboarding {

// A square symbol: `dark[row * size + column]` for `size` × `size` modules.
struct ModuleMatrix {
  int size = 0;
  std::vector<bool> dark;
};

struct QrPicture {
  int quiet_zone = 4;  // modules on every side
  int module_width = 1;
  int module_height = 1;
  std::string_view dark_colour = "#000";
  std::string_view light_colour = "#fff";
};

// The SVG document of `modules`: a light background the size of the symbol
// with its quiet zone, and one dark path holding a sub-path per dark module,
// row by row, unmerged.
[[nodiscard]] std::string render_qr_svg(const ModuleMatrix& modules, const QrPicture& picture);

// The smallest symbol at level M that holds `text`'s bytes (the encoder
// picks the segment modes and the mask, and never raises the level); "QR te
// groot" when no version holds it.
[[nodiscard]] core::Result<ModuleMatrix> encode_qr(std::string_view text);

// The picture settings of every pairing QR code for a symbol of `size`
// modules: module size ceiling(320 / (size + 8)).
[[nodiscard]] QrPicture pairing_picture(int size);

// `link` as a pairing QR picture. The link must start, byte for byte, with
// the maker's origin and "/" and be at most 2,000 bytes ("Ongeldig
// DIVADI-koppeladres"); it is not parsed. "QR te groot" as `encode_qr`.
[[nodiscard]] core::Result<std::string> invitation_qr_svg(std::string_view link);

}  // namespace browser_bridge::onboarding
