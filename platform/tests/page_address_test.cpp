#include "platform/window/page_address.hpp"

#include <gtest/gtest.h>

namespace platform::window {
namespace {

// Only the page origin followed by a path counts as the app's own address.
TEST(PageAddress, AcceptsOnlyTheAppOrigin) {
  for (const char* own : {"divadi://localhost/", "divadi://localhost/index.html", "divadi://localhost/a/b?c#d"})
    EXPECT_TRUE(is_page_address(own)) << own;
  for (const char* other : {"divadi://localhost", "divadi://localhost.example/", "divadi://localhost:8080/",
                            "divadi://localhost@example.com/", "DIVADI://localhost/", "https://localhost/",
                            "about:blank", "file:///etc/passwd", ""})
    EXPECT_FALSE(is_page_address(other)) << other;
}

}  // namespace
}  // namespace platform::window
