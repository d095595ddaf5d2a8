/*
 * Runs tables of JSON texts through the readers of the gateway's settings, its client
 * configuration and the band identity, and compares each outcome with an expected message,
 * validity or value. The tests work on strings in memory and share no state, so their order does
 * not matter. Text from the matching writers is used too, which ties what is written to what can
 * be read back.
 */
#include "network/gateway/files.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/crypto/sha256.hpp"

namespace network::gateway {
namespace {

// gateway.json: size limit, strict members, UUID forms, the array form.
TEST(GatewaySettings, ReaderTable) {
  const std::string id = "3f2b8c4e-1a2b-4c3d-8e9f-0a1b2c3d4e5f";
  // Puts the spaces just after the opening brace, so the text stays valid JSON of exactly the
  // given size. The bare text is 60 bytes, so 1024 takes 964 spaces; a size below 60 would wrap
  // the unsigned subtraction.
  const auto padded = [&](std::size_t size) {
    std::string text = "{\"enabled\":true,\"id\":\"" + id + "\"}";
    text.insert(1, size - text.size(), ' ');
    return text;
  };
  // Wrong structure and a wrong id have separate messages: a missing, extra, repeated or mistyped
  // member counts as damage, while a well-formed object with a bad UUID is an invalid identity.
  const struct {
    std::string text;
    const char* message;  // nullptr: read
  } cases[] = {
      {padded(1024), nullptr},
      {"{\"enabled\":false,\"id\":\"" + id + "\",\"extra\":1}", "Bruginstellingen beschadigd"},
      {"{\"enabled\":false}", "Bruginstellingen beschadigd"},
      {"{\"enabled\":1,\"id\":\"" + id + "\"}", "Bruginstellingen beschadigd"},
      {"{\"enabled\":false,\"enabled\":true,\"id\":\"" + id + "\"}", "Bruginstellingen beschadigd"},
      {"{\"enabled\":false,\"id\":\"not-a-uuid\"}", "Brugidentiteit ongeldig"},
      {"{\"enabled\":false,\"id\":\"3F2B8C4E1A2B4C3D8E9F0A1B2C3D4E5F\"}", nullptr},
      {"{\"enabled\":false,\"id\":\"{" + id + "}\"}", nullptr},
      {"{\"enabled\":false,\"id\":\"urn:uuid:" + id + "\"}", nullptr},
      {"[true,\"" + id + "\"]", nullptr},
      {"[true]", "Bruginstellingen beschadigd"},
  };
  for (const auto& c : cases) {
    const auto settings = parse_settings(c.text);
    if (c.message == nullptr) {
      EXPECT_TRUE(settings) << c.text;
    } else {
      ASSERT_FALSE(settings) << c.text;
      EXPECT_EQ(settings.error().message, c.message) << c.text;
    }
  }
  // The writer keeps the id as it was given, braces included, rather than bringing it to one UUID
  // form.
  EXPECT_EQ(settings_text(Settings{false, "{" + id + "}"}), "{\"enabled\":false,\"id\":\"{" + id + "}\"}");
}

// gateway-client.json: port range and password length; extra members pass.
TEST(GatewayClientConfig, ReaderTable) {
  const std::string password(64, 'a');
  // Ports 1024 and 65535 are both accepted and their outer neighbours refused. The password ending
  // in g has the right length, so only its non-hex character can fail it. Unlike the settings,
  // this reader refuses the array form. The last row is valid JSON with a harmless extra member,
  // so its length is what rules it out.
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {client_config_text(1024, password), true},
      {client_config_text(65535, std::string(64, 'F')), true},
      {"{\"password\":\"" + password + "\",\"port\":1023}", false},
      {"{\"password\":\"" + password + "\",\"port\":65536}", false},
      {"{\"password\":\"" + password + "\",\"port\":4000.5}", false},
      {"{\"password\":\"" + std::string(63, 'a') + "\",\"port\":4000}", false},
      {"{\"password\":\"" + std::string(63, 'a') + "g\",\"port\":4000}", false},
      {"{\"password\":\"" + password + "\",\"port\":4000,\"more\":[1]}", true},
      {"[\"" + password + "\",4000]", false},
      {"{\"password\":\"" + password + "\",\"port\":4000," + std::string(2048, ' ') + "\"x\":1}", false},
  };
  // Only the first 90 characters are shown on failure, since one row holds 2048 spaces.
  for (const auto& c : cases) EXPECT_EQ(parse_client_config(c.text).has_value(), c.valid) << c.text.substr(0, 90);
  const auto read = parse_client_config(client_config_text(40000, password));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->first, "http://127.0.0.1:40000");
  EXPECT_EQ(read->second, password);
}

// The band identity: key rules, the group digest over the key as written,
// and the device name rules.
TEST(GatewayBandIdentity, ReaderTable) {
  // Mixed case matters here: digesting a lowercased copy would give another group, although the
  // decoded bytes would be the same.
  const std::string key = "0123456789ABCDEF0123456789abcdef0123456789abcdef0123456789ABCDEF";
  for (const std::string& bad : {std::string(64, '0'), key.substr(1), key.substr(1) + "g"})
    EXPECT_FALSE(parse_band_identity("{\"key\":\"" + bad + "\"}")) << bad;
  EXPECT_FALSE(parse_band_identity("not json"));

  // The name of 50 characters is cut to 40, not refused.
  const auto identity = parse_band_identity("{\"key\":\"" + key + "\",\"name\":\"" + std::string(50, 'n') + "\"}");
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->group, core::crypto::sha256_hex("divadi gateway 1:" + key));
  // The first and last digit pairs, 01 and EF, show that 64 digits become 32 bytes in written
  // order.
  EXPECT_EQ(identity->key[0], 0x01);
  EXPECT_EQ(identity->key[31], 0xEF);
  EXPECT_EQ(identity->name, std::string(40, 'n'));

  // A missing or non-string name gets the default, but an empty string stays empty. Control
  // characters U+0007, U+007F and U+0085 are dropped, while U+00E9 stays as its two UTF-8 bytes.
  const struct {
    std::string name_member;
    std::string name;
  } names[] = {{",\"name\":7", "Bandbrug"},
               {"", "Bandbrug"},
               {",\"name\":\"\"", ""},
               {",\"name\":\"A\\u0007B\\u007fC\\u0085D\\u00e9\"", "ABCD\xC3\xA9"}};
  for (const auto& n : names) {
    const auto named = parse_band_identity("{\"key\":\"" + key + "\"" + n.name_member + "}");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name, n.name) << n.name_member;
  }
}

}  // namespace
}  // namespace network::gateway
