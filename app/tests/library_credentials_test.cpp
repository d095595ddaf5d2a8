#include "app/webui/library_credentials.hpp"

#include <gtest/gtest.h>

#include "app/tests/fakes.hpp"

namespace {

using app::testing::Events;
using app::testing::FakeCloud;

// A linked device hands its token out with the scope "library", except in
// the headless test mode; an unlinked device or a stopped worker gives none.
TEST(LibraryCredentials, OnlyALinkedDeviceOutsideTestModeGivesItsToken) {
  auto cloud = std::make_shared<FakeCloud>(std::make_shared<Events>());
  const std::weak_ptr<app::CloudWorker> weak = cloud;
  EXPECT_FALSE(app::webui::library_credentials(weak, false));

  cloud->token = "t0k3n";
  const auto given = app::webui::library_credentials(weak, false);
  ASSERT_TRUE(given);
  EXPECT_EQ(given->token, "t0k3n");
  EXPECT_EQ(given->scope, "library");
  EXPECT_FALSE(app::webui::library_credentials(weak, true));

  cloud.reset();
  EXPECT_FALSE(app::webui::library_credentials(weak, false));
}

}  // namespace
