#include "browser-bridge/server/certificate_request.hpp"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/pem.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"

namespace browser_bridge::server {
namespace {

const Identity identity{"0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13", "setlist", new_bridge_key_pem(), std::nullopt};
const std::string host = "0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13.setlist.divadi.local";

std::string run(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  std::string out;
  char buffer[1024];
  while (const auto n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  out += "exit " + std::to_string(::pclose(pipe));
  return out;
}

std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// OpenSSL's own tool reads the request, checks its signature, and finds one
// non-critical DNS name and nothing else requested.
TEST(CertificateRequest, ReadByTheOpensslTool) {
  const auto pem = create_certificate_request(identity);
  ASSERT_TRUE(pem) << pem.error().message;
  EXPECT_TRUE(pem->starts_with("-----BEGIN CERTIFICATE REQUEST-----\r\n"));
  const testing::ScratchFolder folder;
  testing::ScratchFolder::write(folder.path("request.pem"), *pem);
  const auto out = run("openssl req -verify -text -noout -in " + folder.path("request.pem"));
  EXPECT_NE(out.find("verify OK"), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with("exit 0")) << out;
  EXPECT_NE(out.find("Subject: CN = divadi-browser-bridges"), std::string::npos) << out;
  EXPECT_NE(out.find("ecdsa-with-SHA256"), std::string::npos) << out;
  EXPECT_EQ(occurrences(out, "DNS:"), 1u) << out;
  EXPECT_NE(out.find("DNS:" + host + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("X509v3 Subject Alternative Name: \n"), std::string::npos) << out;
  EXPECT_EQ(occurrences(out, "X509v3 "), 1u) << out;
  EXPECT_EQ(out.find("IP Address"), std::string::npos) << out;
}

// The request carries the identity's own public point, and two requests
// share their signed part byte for byte.
TEST(CertificateRequest, KeyAndSignedPart) {
  const auto point = public_point(load_bridge_key(identity.key)->get());
  const auto tbs = [&] {
    const auto der = first_pem_block(*create_certificate_request(identity))->der;
    const unsigned char* at = der.data();
    X509_REQ* request = d2i_X509_REQ(nullptr, &at, static_cast<long>(der.size()));
    EXPECT_EQ(public_point(X509_REQ_get0_pubkey(request)), point);
    unsigned char* info = nullptr;
    const int length = i2d_re_X509_REQ_tbs(request, &info);
    std::string out(reinterpret_cast<char*>(info), static_cast<std::size_t>(length));
    OPENSSL_free(info);
    X509_REQ_free(request);
    return out;
  };
  EXPECT_EQ(tbs(), tbs());
}

// A key text that is no PKCS#8 key, or a host name that is not ASCII.
TEST(CertificateRequest, Refusals) {
  auto broken = identity;
  broken.key = "-----BEGIN PRIVATE KEY-----\nnot base64\n-----END PRIVATE KEY-----\n";
  EXPECT_EQ(create_certificate_request(broken).error().message, messages::own_key_damaged);
  broken.key = "-----BEGIN PRIVATE KEY-----\nTWFu\n-----END PRIVATE KEY-----\n";
  EXPECT_EQ(create_certificate_request(broken).error().message, messages::own_key_damaged);
  auto named = identity;
  named.service = "s\xc3\xa9tlist";
  EXPECT_EQ(create_certificate_request(named).error().message, messages::bridge_name_invalid);
}

}  // namespace
}  // namespace browser_bridge::server
