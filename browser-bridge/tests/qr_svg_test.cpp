/*
 * Checks the way from a link to a picture in its separate steps. encode_qr picks the symbol size,
 * pairing_picture picks the module size for it, and render_qr_svg turns a ModuleMatrix and a
 * QrPicture into SVG text. invitation_qr_svg runs from link to SVG and first applies its own link
 * rules. The renderer tests use handmade matrices, so they do not depend on the encoder.
 */
#include "browser-bridge/onboarding/qr_svg.hpp"

#include <gtest/gtest.h>

#include <string>

#include "browser-bridge/onboarding/messages.hpp"

namespace browser_bridge::onboarding {
namespace {

constexpr std::string_view head = R"(<?xml version="1.0" standalone="yes"?>)";

// The matrix is one flat vector in row order: the module at a row and column has index row * size
// + column.
ModuleMatrix light(int size) { return {size, std::vector<bool>(static_cast<std::size_t>(size * size), false)}; }

// A version-1 symbol: 12-pixel modules behind a 48-pixel quiet zone, the
// dark modules in row order and never merged, even when side by side.
TEST(QrSvg, VersionOneDocumentByteForByte) {
  // The picture is 21 * 12 + 2 * 48 = 348 pixels wide. Row 1, column 20 starts at x = 48 + 20 * 12
  // = 288 and y = 48 + 12 = 60, hence M288 60.
  ModuleMatrix modules = light(21);
  modules.dark[0] = true;             // row 0, column 0
  modules.dark[1] = true;             // row 0, column 1
  modules.dark[21 + 20] = true;       // row 1, column 20
  modules.dark[20 * 21 + 20] = true;  // the last module
  const QrPicture picture = pairing_picture(21);
  EXPECT_EQ(picture.module_width, 12);
  EXPECT_EQ(render_qr_svg(modules, picture),
            std::string(head) + R"(<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="348" height="348" )"
                                R"(viewBox="0 0 348 348" shape-rendering="crispEdges">)"
                                R"(<rect x="0" y="0" width="348" height="348" fill="#fff"/>)"
                                R"(<path fill="#000" d="M48 48h12v12H48V48M60 48h12v12H60V48M288 60h12v12H288V60)"
                                R"(M288 288h12v12H288V288"/></svg>)");
}

TEST(QrSvg, PictureSizeFollowsTheSymbol) {
  // 177 modules of 2 pixels take 354, and a quiet zone of four modules adds 8 on both sides: 370.
  const QrPicture largest = pairing_picture(177);
  EXPECT_EQ(largest.module_width, 2);
  EXPECT_EQ(largest.module_height, 2);
  EXPECT_NE(render_qr_svg(light(177), largest).find(R"(width="370" height="370" viewBox="0 0 370 370")"),
            std::string::npos);
}

TEST(QrSvg, AllLightMatrixHasAnEmptyPath) {
  EXPECT_TRUE(render_qr_svg(light(21), pairing_picture(21)).ends_with(R"(<path fill="#000" d=""/></svg>)"));
}

// Width and height, quiet zone and colours are the caller's.
TEST(QrSvg, RendersOtherSettings) {
  // Index 3 is row 1, column 1. The quiet zone is given in modules, so it is 3 pixels wide and 5
  // high here: the module starts at 3 + 3 = 6 and 5 + 5 = 10.
  ModuleMatrix modules = light(2);
  modules.dark[3] = true;
  EXPECT_EQ(render_qr_svg(modules, QrPicture{1, 3, 5, "red", "blue"}),
            std::string(head) + R"(<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="12" height="20" )"
                                R"(viewBox="0 0 12 20" shape-rendering="crispEdges">)"
                                R"(<rect x="0" y="0" width="12" height="20" fill="blue"/>)"
                                R"(<path fill="red" d="M6 10h3v5H6V10"/></svg>)");
}

// Level M: 14 bytes fit version 1, 15 need version 2; 2,331 bytes fit
// version 40 and one more does not.
TEST(QrEncode, SmallestVersionAtLevelM) {
  // A side has 17 + 4 * version modules: 21, 25 and 177 stand for versions 1, 2 and 40.
  EXPECT_EQ(encode_qr("https://div.nl")->size, 21);
  EXPECT_EQ(encode_qr("https://divi.nl")->size, 25);
  EXPECT_EQ(encode_qr(std::string(2331, 'x'))->size, 177);
  EXPECT_EQ(encode_qr(std::string(2332, 'x')).error().message, messages::qr_too_large);
}

TEST(InvitationQr, LinkRules) {
  EXPECT_TRUE(invitation_qr_svg("https://divadi.nl/"));
  // The prefix has 20 bytes, so this link has exactly 2,000, the most allowed. One more is refused
  // as a link, although a symbol could still hold it.
  const std::string longest = "https://divadi.nl/k#" + std::string(1980, 'a');
  EXPECT_TRUE(invitation_qr_svg(longest));
  for (const std::string& link : {longest + "a", std::string("HTTPS://DIVADI.NL/k"), std::string("https://divadi.nl"),
                                  std::string("https://divadi.nl.evil/"), std::string("")})
    EXPECT_EQ(invitation_qr_svg(link).error().message, messages::link_invalid) << link;
}

}  // namespace
}  // namespace browser_bridge::onboarding
