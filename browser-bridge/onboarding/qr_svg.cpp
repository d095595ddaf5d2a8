/*
 * Turns a pairing link into an SVG picture in three steps: the link is checked, encoded as a
 * matrix of dark and light modules, and drawn with a module size chosen from the size of that
 * matrix. The steps share no state and pass their results by value. The matrix is stored row by
 * row, and encoder and renderer must agree on that order.
 */
#include "browser-bridge/onboarding/qr_svg.hpp"

#include <qrcodegen.hpp>

#include "browser-bridge/onboarding/messages.hpp"
#include "core/maker_origin.hpp"

namespace browser_bridge::onboarding {
namespace {

using core::fail;

constexpr std::size_t max_link_bytes = 2000;
constexpr int smallest_picture = 320;

// Draws one closed rectangle: right and down by relative steps, then back by absolute ones. A 10
// by 10 module at 40,40 gives M40 40h10v10H40V40.
void append_module(std::string& d, int x, int y, const QrPicture& picture) {
  const std::string xs = std::to_string(x);
  const std::string ys = std::to_string(y);
  d += 'M' + xs + ' ' + ys + 'h' + std::to_string(picture.module_width) + 'v' + std::to_string(picture.module_height) +
       'H' + xs + 'V' + ys;
}

}  // namespace

// The colours go into the attributes as they stand, so they must be text that needs no XML
// escaping.
std::string render_qr_svg(const ModuleMatrix& modules, const QrPicture& picture) {
  const int side = modules.size + 2 * picture.quiet_zone;
  const std::string width = std::to_string(side * picture.module_width);
  const std::string height = std::to_string(side * picture.module_height);
  std::string svg =
      R"(<?xml version="1.0" standalone="yes"?><svg xmlns="http://www.w3.org/2000/svg" version="1.1" width=")" + width +
      R"(" height=")" + height + R"(" viewBox="0 0 )" + width + ' ' + height +
      R"(" shape-rendering="crispEdges"><rect x="0" y="0" width=")" + width + R"(" height=")" + height + R"(" fill=")" +
      std::string(picture.light_colour) + R"("/><path fill=")" + std::string(picture.dark_colour) + R"(" d=")";
  for (int row = 0; row < modules.size; ++row)
    for (int column = 0; column < modules.size; ++column)
      if (modules.dark[static_cast<std::size_t>(row * modules.size + column)])
        append_module(svg, (column + picture.quiet_zone) * picture.module_width,
                      (row + picture.quiet_zone) * picture.module_height, picture);
  svg += R"("/></svg>)";
  return svg;
}

core::Result<ModuleMatrix> encode_qr(std::string_view text) {
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  try {
    const auto segments = qrcodegen::QrSegment::makeSegments(std::string(text).c_str());
    // makeSegments stops at a NUL byte; such a text goes out as bytes.
    const auto chosen = text.find('\0') == std::string_view::npos
                            ? segments
                            : std::vector<qrcodegen::QrSegment>{qrcodegen::QrSegment::makeBytes(bytes)};
    // The -1 lets the encoder choose the mask; false stops it from raising the error correction
    // level when there is room to spare.
    const auto symbol =
        qrcodegen::QrCode::encodeSegments(chosen, qrcodegen::QrCode::Ecc::MEDIUM, qrcodegen::QrCode::MIN_VERSION,
                                          qrcodegen::QrCode::MAX_VERSION, -1, false);
    ModuleMatrix matrix{symbol.getSize(), {}};
    matrix.dark.reserve(static_cast<std::size_t>(matrix.size * matrix.size));
    // getModule takes x before y, hence column first; swapped arguments would mirror the symbol
    // along its diagonal.
    for (int row = 0; row < matrix.size; ++row)
      for (int column = 0; column < matrix.size; ++column) matrix.dark.push_back(symbol.getModule(column, row));
    return matrix;
  } catch (const qrcodegen::data_too_long&) {
    return fail(messages::qr_too_large);
  }
}

QrPicture pairing_picture(int size) {
  const int side = size + 8;
  // Rounds up in integers. The 8 is the quiet zone of 4 on both sides: 25 modules make 33, (320 +
  // 32) / 33 gives 10, and the picture is 330 pixels wide.
  const int module = std::max(1, (smallest_picture + side - 1) / side);
  return QrPicture{4, module, module, "#000", "#fff"};
}

core::Result<std::string> invitation_qr_svg(std::string_view link) {
  const std::string prefix = std::string(core::maker_origin) + '/';
  // The slash in the prefix keeps out a longer host name that merely begins with the origin's
  // text.
  if (link.size() > max_link_bytes || !link.starts_with(prefix)) return fail(messages::link_invalid);
  CORE_TRY(const ModuleMatrix matrix, encode_qr(link));
  return render_qr_svg(matrix, pairing_picture(matrix.size));
}

}  // namespace browser_bridge::onboarding
