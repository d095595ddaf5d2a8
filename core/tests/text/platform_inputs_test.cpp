#include "core/text/platform_inputs.hpp"

#include <gtest/gtest.h>

namespace core {
namespace {

class FixedBytes : public text::PlatformInputs {
 public:
  explicit FixedBytes(std::uint8_t byte) { bytes_.fill(byte); }
  text::Uuid random_bytes() override { return bytes_; }
  std::uint64_t wall_clock_ms() override { return 0; }

 private:
  text::Uuid bytes_{};
};

// The version and variant bits are forced whatever the random bytes hold;
// all other bits come through, in the hyphenated lower-case form.
TEST(RandomUuidText, SetsVersionFourAndVariantOne) {
  FixedBytes zeros(0x00);
  FixedBytes ones(0xff);
  EXPECT_EQ(text::random_uuid_text(zeros), "00000000-0000-4000-8000-000000000000");
  EXPECT_EQ(text::random_uuid_text(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
}

}  // namespace
}  // namespace core
