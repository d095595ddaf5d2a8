// The bridge's two checks that run most: the grant check at each browser
// session's start and the local session check at each local request. Each
// is printed beside its floor measured in the same run: OpenSSL's bare
// X509_verify_cert of the same chain (leaf, intermediate, root as the one
// anchor) plus one EVP_DigestVerify of a P-256 signature with the leaf's
// key. Like the checks, which keep nothing between calls, the floor decodes
// the three certificates from DER each time. `ratio` says how many times the
// floor the check takes.

#include <benchmark/benchmark.h>
#include <openssl/x509_vfy.h>

#include <cassert>

#include "bench/chain_floor.hpp"
#include "bench/save_floor.hpp"
#include "browser-bridge/local_http/sessions.hpp"
#include "browser-bridge/server/grant_checks.hpp"
#include "browser-bridge/server/grants.hpp"
#include "browser-bridge/server/pem.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "browser-bridge/tests/test_pki.hpp"
#include "core/text/base64.hpp"

namespace {

using namespace browser_bridge;
using bench::seconds_per_run;
using testing::test_now;

struct Chain {
  testing::TestBand band;
  testing::TestBridge bridge = band.issue();
  server::Identity identity{bridge.id, "setlist", bridge.key,
                            server::Bundle{"divadi-browser-tls-1", bridge.id, bridge.host, "band-namespace", "setlist",
                                           "library", bridge.certificate, band.intermediate(), band.root(),
                                           std::string(64, 'r'), (test_now + 86'400) * 1000ull, ""}};
};

Chain& chain() {
  static Chain made;
  return made;
}

void BM_VerifyGrant(benchmark::State& state) {
  const testing::TestBridge browser_key = chain().band.issue();  // any P-256 point will do
  const auto grant = *server::create_grant(chain().identity, "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d",
                                           core::text::base64_encode(browser_key.point), std::nullopt, true, test_now);
  const auto check = [&] {
    const bool fine = server::verify_grant(grant, chain().identity, test_now).ok();
    assert(fine);
    benchmark::DoNotOptimize(fine);
  };
  for (auto _ : state) check();
  const bench::ChainFloor floor(chain().band.root(), chain().band.intermediate(), chain().bridge.certificate,
                                chain().bridge.key);
  state.counters["ratio"] = seconds_per_run(check, 300) / seconds_per_run([&] { floor.run(); }, 300);
}

void BM_AuthenticateSession(benchmark::State& state) {
  server::BridgeShared bridge;
  bridge.path = bench::bench_folder("bridge") + "/browser-bridge.json";
  *bridge.state.lock() = server::Config{chain().identity};
  bridge.web_ui_present = true;
  const server::LocalClaims claims{1,
                                   "7a2d3f5b-0c4e-4d6f-9a8b-2c3d4e5f6071",
                                   "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d",
                                   "setlist",
                                   "library",
                                   false,
                                   "band-namespace",
                                   chain().bridge.id,
                                   test_now - 60,
                                   test_now + 3600};
  server::LocalAccess ticket;
  ticket.payload = server::local_claims_text(claims);
  ticket.signature = *server::sign_with_bridge_key(chain().bridge.key,
                                                   server::signed_message("divadi-local-access-1", {ticket.payload}));
  ticket.certificate = chain().bridge.certificate;
  ticket.intermediate = chain().band.intermediate();
  const auto cookie = *local_http::open_session(bridge, ticket, test_now);
  local_http::Headers headers;
  headers.insert(boost::beast::http::field::cookie, "theme=dark; " + cookie.substr(0, cookie.find(';')));
  const auto check = [&] {
    const bool fine = local_http::authenticate_session(bridge, headers, test_now).ok();
    assert(fine);
    benchmark::DoNotOptimize(fine);
  };
  for (auto _ : state) check();
  const bench::ChainFloor floor(chain().band.root(), chain().band.intermediate(), chain().bridge.certificate,
                                chain().bridge.key);
  state.counters["ratio"] = seconds_per_run(check, 300) / seconds_per_run([&] { floor.run(); }, 300);
}

BENCHMARK(BM_VerifyGrant)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_AuthenticateSession)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
