#include "core/records/identity_check.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/tests/helpers.hpp"

namespace core::records {
namespace {

using core::testing::repeat;

// Characters, not bytes, count against each field's limit, and no field may
// hold a control character; empty fields pass.
TEST(ValidateIdentity, Limits) {
  const struct {
    Identity identity;
    bool ok;
  } cases[] = {
      {{"", "", ""}, true},
      {{repeat("a", 40), repeat("p", 20), repeat("m", 100)}, true},
      {{repeat("\xC3\xA9", 40), repeat("\xC3\xA9", 20), repeat("\xE2\x82\xAC", 100)}, true},
      {{repeat("a", 41), "", ""}, false},
      {{"", repeat("p", 21), ""}, false},
      {{"", "", repeat("m", 101)}, false},
      {{"Keys\tlinks", "", ""}, false},
      {{"Keys", "linux\x7F", ""}, false},
      {{"Keys", "", "model \xC2\x85"}, false},
      {{"Keys", "", "model \xC2\xA0"}, true},
  };
  for (const auto& c : cases) {
    const auto result = validate_identity(c.identity);
    EXPECT_EQ(result.ok(), c.ok) << c.identity.name << "|" << c.identity.platform << "|" << c.identity.model;
    if (!result.ok()) {
      EXPECT_EQ(result.error().message,
                "Gebruik een apparaatnaam van maximaal 40 tekens, zonder speciale besturingstekens.");
    }
  }
}

// The platform this build reports fits the platform field.
TEST(ValidateIdentity, ThisPlatformFits) {
  EXPECT_TRUE(validate_identity({"Keys", std::string(this_platform), ""}).ok());
  EXPECT_FALSE(this_platform.empty());
}

}  // namespace
}  // namespace core::records
