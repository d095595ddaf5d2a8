// The update manifest as the check reads it from the maker's site, for a
// platform chosen by the first byte. An available release names a managed
// download address, a size within the limit and a SHA-256 text.

#include "fuzz/fuzz_support.hpp"
#include "network/updates/manifest.hpp"
#include "network/updates/release_rules.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr std::string_view platforms[] = {"linux", "windows", "mac", "android"};
  const auto manifest = core::json::read(fuzz::text_of(data + 1, size - 1), size);
  if (!manifest.ok()) return 0;
  const auto state = network::updates::evaluate_manifest(*manifest, "zezododa", platforms[data[0] % 4], "0.9.56");
  if (!state.ok() || !state->is_object() || !state->contains("release")) return 0;
  const auto& release = state->at("release");
  if (!release.is_object()) return 0;
  const auto* url = core::json::text_member(release, "url");
  const auto* sha256 = core::json::text_member(release, "sha256");
  fuzz::require(url != nullptr && network::updates::is_managed_download_url(*url), "the release's address is managed");
  fuzz::require(sha256 != nullptr && network::updates::is_sha256_text(*sha256), "the release names a SHA-256");
  fuzz::require(release.contains("size") && network::updates::valid_size(release.at("size")).has_value(),
                "the release's size is within the limit");
  return 0;
}
