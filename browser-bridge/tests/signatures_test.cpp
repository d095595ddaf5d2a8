#include "browser-bridge/server/signatures.hpp"

#include <gtest/gtest.h>
#include <openssl/pem.h>

#include <cstdlib>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/pem.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"
#include "core/text/base64.hpp"

namespace browser_bridge::server {
namespace {

using core::text::base64_decode;
using core::text::base64_encode;

std::string error_of(const core::Result<void>& r) { return r ? "" : r.error().message; }

struct Pair {
  std::string pem = new_bridge_key_pem();
  std::vector<std::uint8_t> point = public_point(load_bridge_key(pem)->get());
};

// The stored key form: PKCS#8 under "PRIVATE KEY", 64-character CRLF lines.
TEST(BridgeKey, StoredForm) {
  const Pair key;
  ASSERT_TRUE(key.pem.starts_with("-----BEGIN PRIVATE KEY-----\r\n")) << key.pem;
  ASSERT_TRUE(key.pem.ends_with("-----END PRIVATE KEY-----\r\n"));
  std::size_t at = key.pem.find("\r\n") + 2;
  const auto last = key.pem.rfind("-----END");
  while (at < last) {
    const auto end = key.pem.find("\r\n", at);
    EXPECT_LE(end - at, 64u);
    EXPECT_EQ(key.pem.find('\n', at), end + 1);
    at = end + 2;
  }
  ASSERT_EQ(key.point.size(), 65u);
  EXPECT_EQ(key.point[0], 4);
}

// Any label loads; a mismatched END label, a SEC1 key or another curve does not.
TEST(BridgeKey, Loading) {
  const Pair key;
  auto relabelled = key.pem;
  relabelled.replace(relabelled.find("PRIVATE KEY"), 11, "BRIDGE KEY!");
  relabelled.replace(relabelled.rfind("PRIVATE KEY"), 11, "BRIDGE KEY!");
  EXPECT_TRUE(load_bridge_key(relabelled).ok());
  auto mismatched = key.pem;
  mismatched.replace(mismatched.rfind("PRIVATE KEY"), 11, "PUBLIC KEYS");
  EXPECT_EQ(load_bridge_key(mismatched).error().message, messages::bridge_key_damaged);

  KeyHandle p384(EVP_EC_gen("secp384r1"));
  BIO* bio = BIO_new(BIO_s_mem());
  ASSERT_EQ(PEM_write_bio_PKCS8PrivateKey(bio, p384.get(), nullptr, nullptr, 0, nullptr, nullptr), 1);
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  const std::string other_curve(data, static_cast<std::size_t>(length));
  BIO_free(bio);
  EXPECT_EQ(load_bridge_key(other_curve).error().message, messages::bridge_key_damaged);
  const auto block = first_pem_block(key.pem);
  const unsigned char* at = block->der.data();
  KeyHandle same(d2i_AutoPrivateKey(nullptr, &at, static_cast<long>(block->der.size())));
  unsigned char* sec1 = nullptr;
  const int sec1_length = i2d_PrivateKey(same.get(), &sec1);
  const auto sec1_pem = pem_text("PRIVATE KEY", {sec1, static_cast<std::size_t>(sec1_length)});
  OPENSSL_free(sec1);
  EXPECT_EQ(load_bridge_key(sec1_pem).error().message, messages::bridge_key_damaged);
  EXPECT_EQ(sign_with_bridge_key("no key", "m").error().message, messages::bridge_key_damaged);
}

// A signature is 88 characters ending "==", fresh each time, and verifies.
TEST(Signature, SignAndVerify) {
  const Pair key;
  const auto one = *sign_with_bridge_key(key.pem, "message");
  const auto two = *sign_with_bridge_key(key.pem, "message");
  EXPECT_EQ(one.size(), 88u);
  EXPECT_TRUE(one.ends_with("=="));
  EXPECT_NE(one, two);
  EXPECT_EQ(error_of(verify_signature(key.point, "message", one)), "");
  EXPECT_EQ(error_of(verify_signature(key.point, "messagf", one)), messages::signature_wrong);
}

// Texts and keys that are no signature or no key here.
TEST(Signature, RefusalTable) {
  const Pair key;
  const auto good = *sign_with_bridge_key(key.pem, "m");
  auto bytes = *base64_decode(good);
  auto compressed = std::vector<std::uint8_t>(key.point.begin(), key.point.begin() + 33);
  compressed[0] = static_cast<std::uint8_t>(2 + (key.point[64] & 1));
  auto hybrid = key.point;
  hybrid[0] = static_cast<std::uint8_t>(6 + (key.point[64] & 1));
  auto off_curve = key.point;
  off_curve[64] ^= 1;
  auto longer = bytes;
  longer.resize(72);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> key;
    std::string signature;
    std::string_view expected;
  };
  const Case cases[] = {
      {"no padding", key.point, good.substr(0, 86), messages::signature_unreadable},
      {"not base64", key.point, "!!!!", messages::signature_unreadable},
      {"72 bytes", key.point, base64_encode(longer), messages::signature_wrong},
      {"64-byte key", {key.point.begin() + 1, key.point.end()}, good, messages::signature_wrong},
      {"compressed key", compressed, good, messages::signature_wrong},
      {"hybrid key", hybrid, good, messages::signature_wrong},
      {"point off the curve", off_curve, good, messages::signature_wrong},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(verify_signature(c.key, "m", c.signature)), c.expected) << c.name;
}

int run(const std::string& command) { return std::system(command.c_str()); }

// A few hundred of our signatures pass `openssl dgst -verify` once made DER,
// and OpenSSL's own DER signatures pass ours once made fixed-form; an ASN.1
// DER signature itself is refused.
TEST(Signature, AgreesWithTheOpensslTool) {
  const testing::ScratchFolder folder;
  const Pair key;
  testing::ScratchFolder::write(folder.path("key.pem"), key.pem);
  ASSERT_EQ(run("openssl pkey -in " + folder.path("key.pem") + " -pubout -out " + folder.path("pub.pem")), 0);
  constexpr int count = 200;
  constexpr int theirs = 25;
  std::string script = "set -e\n";
  for (int i = 0; i < count; ++i) {
    const std::string message = "message " + std::to_string(i) + std::string(static_cast<std::size_t>(i), 'x');
    const auto fixed = *base64_decode(*sign_with_bridge_key(key.pem, message));
    SignatureHandle signature(ECDSA_SIG_new());
    ECDSA_SIG_set0(signature.get(), BN_bin2bn(fixed.data(), 32, nullptr), BN_bin2bn(fixed.data() + 32, 32, nullptr));
    unsigned char* der = nullptr;
    const int length = i2d_ECDSA_SIG(signature.get(), &der);
    const auto n = std::to_string(i);
    testing::ScratchFolder::write(folder.path("m" + n), message);
    testing::ScratchFolder::write(folder.path("s" + n),
                                  {reinterpret_cast<char*>(der), static_cast<std::size_t>(length)});
    OPENSSL_free(der);
    script += "openssl dgst -sha256 -verify " + folder.path("pub.pem") + " -signature " + folder.path("s" + n) + " " +
              folder.path("m" + n) + " >/dev/null\n";
    if (i < theirs)
      script += "openssl dgst -sha256 -sign " + folder.path("key.pem") + " -out " + folder.path("t" + n) + " " +
                folder.path("m" + n) + "\n";
  }
  testing::ScratchFolder::write(folder.path("run.sh"), script);
  ASSERT_EQ(run("sh " + folder.path("run.sh")), 0);
  for (int i = 0; i < theirs; ++i) {
    const auto n = std::to_string(i);
    const auto der = testing::ScratchFolder::read(folder.path("t" + n));
    const unsigned char* at = reinterpret_cast<const unsigned char*>(der.data());
    SignatureHandle signature(d2i_ECDSA_SIG(nullptr, &at, static_cast<long>(der.size())));
    std::vector<std::uint8_t> fixed(64);
    BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), fixed.data(), 32);
    BN_bn2binpad(ECDSA_SIG_get0_s(signature.get()), fixed.data() + 32, 32);
    const auto message = testing::ScratchFolder::read(folder.path("m" + n));
    ASSERT_EQ(error_of(verify_signature(key.point, message, base64_encode(fixed))), "") << i;
    if (i == 0) {
      EXPECT_EQ(error_of(verify_signature(key.point, message, base64_encode(der))), messages::signature_wrong);
    }
  }
}

}  // namespace
}  // namespace browser_bridge::server
