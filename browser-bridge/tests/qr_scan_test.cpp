// The pictures read back by real tools: librsvg draws the SVG and zbar
// decodes the symbol, so the renderer's geometry and the encoder's choices
// are checked together.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "browser-bridge/onboarding/qr_svg.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"

namespace browser_bridge::onboarding {
namespace {

using testing::ScratchFolder;

std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// The decoded text of `svg`, drawn at three times its size so that the
// 2-pixel modules of the largest symbols stay sharp.
std::string scanned(const ScratchFolder& folder, const std::string& svg) {
  const std::string svg_path = folder.path("code.svg"), png_path = folder.path("code.png");
  ScratchFolder::write(svg_path, svg);
  output_of("rsvg-convert -z 3 -o '" + png_path + "' '" + svg_path + "'");
  return output_of("zbarimg -q --raw -Sbinary '" + png_path + "'");
}

TEST(QrScan, LinksReadBackUnchanged) {
  const ScratchFolder folder;
  const std::string invitation = "https://divadi.nl/k#uitnodiging=" + std::string(64, 'c');
  std::string longest = "https://divadi.nl/";
  for (int i = 0; longest.size() < 2000; ++i) longest.push_back("abcdefghijklmnopqrstuvwxyz0123456789-_~."[i % 40]);
  for (const std::string& link : {std::string("https://divadi.nl/"), invitation, longest.substr(0, 700), longest}) {
    const auto svg = invitation_qr_svg(link);
    ASSERT_TRUE(svg) << link;
    EXPECT_EQ(scanned(folder, *svg), link) << link.size() << " bytes";
  }
}

}  // namespace
}  // namespace browser_bridge::onboarding
