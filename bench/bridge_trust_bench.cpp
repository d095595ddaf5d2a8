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

std::vector<std::uint8_t> der_of(const std::string& pem) { return server::first_pem_block(pem)->der; }

X509* parsed(const std::vector<std::uint8_t>& der) {
  const unsigned char* at = der.data();
  return d2i_X509(nullptr, &at, static_cast<long>(der.size()));
}

// The floor: the chain check and one signature check, nothing else.
class Floor {
 public:
  Floor()
      : root_(der_of(chain().band.root())),
        middle_(der_of(chain().band.intermediate())),
        leaf_(der_of(chain().bridge.certificate)) {
    const std::string message = "divadi-grant-1";
    const auto fixed = *core::text::base64_decode(*server::sign_with_bridge_key(chain().bridge.key, message));
    ECDSA_SIG* signature = ECDSA_SIG_new();
    ECDSA_SIG_set0(signature, BN_bin2bn(fixed.data(), 32, nullptr), BN_bin2bn(fixed.data() + 32, 32, nullptr));
    unsigned char* der = nullptr;
    const int length = i2d_ECDSA_SIG(signature, &der);
    der_.assign(der, der + length);
    OPENSSL_free(der);
    ECDSA_SIG_free(signature);
    message_ = message;
  }
  void run() const {
    X509* root = parsed(root_);
    X509* middle = parsed(middle_);
    X509* leaf = parsed(leaf_);
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, root);
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    sk_X509_push(untrusted, middle);
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    X509_STORE_CTX_init(context, store, leaf, untrusted);
    X509_VERIFY_PARAM_set_flags(X509_STORE_CTX_get0_param(context),
                                X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_NO_CHECK_TIME);
    bool fine = X509_verify_cert(context) == 1;
    X509_STORE_CTX_free(context);
    sk_X509_free(untrusted);
    X509_STORE_free(store);
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    EVP_DigestVerifyInit(digest, nullptr, EVP_sha256(), nullptr, X509_get0_pubkey(leaf));
    fine = fine && EVP_DigestVerify(digest, der_.data(), der_.size(),
                                    reinterpret_cast<const unsigned char*>(message_.data()), message_.size()) == 1;
    EVP_MD_CTX_free(digest);
    X509_free(leaf);
    X509_free(middle);
    X509_free(root);
    assert(fine);
    benchmark::DoNotOptimize(fine);
  }

 private:
  std::vector<std::uint8_t> root_;
  std::vector<std::uint8_t> middle_;
  std::vector<std::uint8_t> leaf_;
  std::vector<unsigned char> der_;
  std::string message_;
};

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
  const Floor floor;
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
  const Floor floor;
  state.counters["ratio"] = seconds_per_run(check, 300) / seconds_per_run([&] { floor.run(); }, 300);
}

BENCHMARK(BM_VerifyGrant)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_AuthenticateSession)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
