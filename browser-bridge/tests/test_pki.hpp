#pragma once
// A band's certificate authority for tests, made with OpenSSL's C API: a root,
// one intermediate under it and bridge leaves under that, each with the knobs
// the checks look at (validity, path length, critical scope, extended key
// usage, subject alternative name, the scope's JSON text).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <openssl/evp.h>

namespace browser_bridge::testing {

// The moment the tests check at, in Unix seconds.
inline constexpr std::int64_t test_now = 1'800'000'000;

struct Validity {
  std::int64_t not_before = test_now - 86'400;
  std::int64_t not_after = test_now + 30 * 86'400;
};

enum class KeyUsage { none, server, client };

struct LeafKnobs {
  std::string id = "0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13";
  std::string service = "setlist";
  std::string namespace_ = "band-namespace";
  std::string role = "library";
  // Replaces the scope made of the fields above; an empty text leaves the
  // extension out.
  std::optional<std::string> scope_json;
  bool scope_critical = false;
  KeyUsage extended_usage = KeyUsage::server;
  // Replaces the DNS name made of id and service.
  std::optional<std::string> san;
  Validity validity;
};

struct BandKnobs {
  Validity root_validity;
  Validity intermediate_validity;
  int path_length = 0;
};

struct TestBridge {
  std::string id;
  std::string host;
  std::string certificate;  // PEM
  std::string key;          // PKCS#8 PEM of the leaf's key
  std::vector<std::uint8_t> point;
};

class TestBand {
 public:
  explicit TestBand(const BandKnobs& knobs = {});
  ~TestBand();
  TestBand(const TestBand&) = delete;
  TestBand& operator=(const TestBand&) = delete;

  [[nodiscard]] const std::string& root() const { return root_pem_; }
  [[nodiscard]] const std::string& intermediate() const { return intermediate_pem_; }
  [[nodiscard]] TestBridge issue(const LeafKnobs& knobs = {}) const;

 private:
  EVP_PKEY* root_key_ = nullptr;
  EVP_PKEY* intermediate_key_ = nullptr;
  void* intermediate_ = nullptr;  // X509*
  std::string root_pem_;
  std::string intermediate_pem_;
};

// The scope JSON the knobs make.
[[nodiscard]] std::string scope_json_of(const LeafKnobs& knobs);

}  // namespace browser_bridge::testing
