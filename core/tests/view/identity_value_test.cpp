#include "core/view/identity_value.hpp"

#include <gtest/gtest.h>

namespace core {
namespace {

// The device id is the document's actor; the rest is the stored identity.
TEST(DeviceIdentityValue, ActorAndIdentity) {
  library::Data document = library::first_start_document("5f0c3a6e-2b1d-4c8e-9a7f-6e5d4c3b2a19");
  document.identity = {"Podium", "windows", ""};
  EXPECT_EQ(
      view::device_identity_value(document),
      (json::Value{
          {"id", "5f0c3a6e-2b1d-4c8e-9a7f-6e5d4c3b2a19"}, {"model", ""}, {"name", "Podium"}, {"platform", "windows"}}));
}

}  // namespace
}  // namespace core
