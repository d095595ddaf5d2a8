// A list of revocations as another bridge of the band answers it, taken in
// by this bridge of the test band. "$SIGNED" in the input stands for a
// withdrawal that a bridge of the band signed, so that lists can mix good
// entries with bad ones.
//
// A list that reads is written again and reads back alike. A list is taken
// whole or not at all: a refused merge leaves the configuration as it was;
// a taken one holds every entry of the list that is recent enough.

#include "browser-bridge/server/revocation_merge.hpp"
#include "browser-bridge/tests/bridge_fixture.hpp"
#include "browser-bridge/tests/fake_hooks.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

using namespace browser_bridge;
using server::Revocation;

struct Band {
  testing::TestBand band;
  testing::TestBridge self = band.issue();
  testing::TestBridge other = band.issue({.id = "5c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f"});
  testing::ScratchFolder folder;
  std::string signed_entry = [this] {
    Revocation entry{"6f1c2e4a-9b3d-4c5e-8f7a-1b2c3d4e5f60", other.id, testing::test_now - 60, "", other.certificate,
                     band.intermediate()};
    entry.signature = *server::sign_with_bridge_key(other.key, server::revocation_message(entry));
    return core::json::canonical_text(server::revocations_to_json({entry})[0]);
  }();
};

Band& test_band() {
  static Band band;
  return band;
}

std::string with_signed_entry(std::string text) {
  constexpr std::string_view mark = "$SIGNED";
  const auto& entry = test_band().signed_entry;
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + entry.size()))
    text.replace(at, mark.size(), entry);
  return text;
}

void check_merge(const std::vector<Revocation>& list) {
  auto& band = test_band();
  server::BridgeShared shared;
  shared.path = band.folder.path("browser-bridge.json");
  *shared.state.lock() = server::Config{testing::identity_of(band.band, band.self)};
  shared.clock = [] { return std::uint64_t(testing::test_now); };
  shared.hooks = std::make_shared<testing::FakeHooks>();
  const auto before = *shared.state.lock();
  if (!server::merge_revocations(shared, list)) {
    fuzz::require(*shared.state.lock() == before, "a refused list changes nothing");
    return;
  }
  const auto after = *shared.state.lock();
  for (const auto& entry : list) {
    if (testing::test_now > entry.at && testing::test_now - entry.at > server::revocation_kept) continue;
    const bool held = std::any_of(after.revoked.begin(), after.revoked.end(), [&](const Revocation& r) {
      return r.id == entry.id && r.issuer == entry.issuer;
    });
    fuzz::require(held, "a taken list holds its recent entries");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = with_signed_entry(std::string(fuzz::text_of(data, size)));
  const auto document = core::json::read_document(text, text.size());
  if (!document || !document->value.is_object() || !document->value.contains("revoked")) return 0;
  const auto list = server::read_revocations(document->value.at("revoked"), &document->notes);
  if (!list) return 0;
  const auto again = server::read_revocations(server::revocations_to_json(*list));
  fuzz::require(again && *again == *list, "the list written again reads back alike");
  check_merge(*list);
  return 0;
}
