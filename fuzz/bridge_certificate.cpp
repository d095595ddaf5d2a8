// The PEM texts a LAN auth message carries and the bridge certificate check
// over them: the input's parts, split at NUL bytes, are the root, the
// intermediate, the leaf and the host (the test band's bridge when none).
// A PEM block that reads is written again and reads back alike; a chain
// that passes names the host through its scope, carries a 65-byte point
// and lasts at least until now; a scope that reads reads alike from its
// value's canonical text.

#include <vector>

#include "browser-bridge/server/certificates.hpp"
#include "browser-bridge/server/pem.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

using namespace browser_bridge::server;

constexpr std::uint64_t now = 1'800'000'000;
constexpr std::size_t part_limit = 8192;  // what callers let through
constexpr std::string_view bridge_host = "0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13.setlist.divadi.local";

std::vector<std::string_view> parts_of(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto end = text.find('\0');
    parts.push_back(text.substr(0, std::min(end, part_limit)));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

void check_pem(std::string_view text) {
  for (const bool matching_end : {false, true}) {
    const auto block = first_pem_block(text, matching_end);
    if (!block) continue;
    const auto again = first_pem_block(pem_text(block->label, block->der), true);
    fuzz::require(again && again->label == block->label && again->der == block->der,
                  "a PEM block is written again as itself");
  }
}

void check_chain(const std::vector<std::string_view>& parts) {
  const std::string_view host = parts.size() > 3 ? parts[3] : bridge_host;
  const auto verified = verify_bridge_certificate(parts[0], parts[1], parts[2], host, now);
  if (!verified) return;
  fuzz::require(bridge_host_name(verified->scope.id, verified->scope.service) == host, "the scope names the host");
  fuzz::require(verified->public_key.size() == 65, "the leaf's point");
  fuzz::require(verified->not_after >= now, "the leaf lasts until now");
  const auto expiry = certificate_expiry(parts[2]);
  fuzz::require(expiry && *expiry == verified->not_after, "the leaf's end as its own reader gives it");
}

void check_scope(std::string_view text) {
  const auto scope = parse_certificate_scope(text);
  if (!scope) return;
  const auto value = core::json::read(text, text.size());
  fuzz::require(static_cast<bool>(value), "a scope that reads is JSON");
  const auto again = parse_certificate_scope(core::json::canonical_text(*value));
  fuzz::require(again && *again == *scope, "a scope reads alike from its canonical text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = parts_of(fuzz::text_of(data, size));
  for (const auto part : parts) check_pem(part);
  if (parts.size() >= 3) check_chain(parts);
  check_scope(parts.back());
  return 0;
}
