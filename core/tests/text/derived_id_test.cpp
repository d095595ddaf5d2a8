#include "core/text/derived_id.hpp"

#include <gtest/gtest.h>

#include "core/constants.hpp"

namespace core {
namespace {

// Ids match values computed apart from this code (Python's hashlib over
// "divadi:bandhelper:" + kind + ":" + source, version and variant bits set).
TEST(DerivedId, GoldenValues) {
  const struct {
    std::string_view kind, source, id;
  } cases[] = {
      {agenda_kind, "20240501T200000Z-gig@example.org", "21057deb-0596-5ed2-9f50-1ffbd627fc96"},
      {agenda_kind, "", "9616ba39-45c5-58c5-9793-d1072ace223f"},
      {agenda_kind, "caf\xc3\xa9", "9190ee73-793d-5a60-ac4a-b8d0d7f5f5c9"},
      {"device", "dev-1", "4e349185-ebb8-57ea-aacc-6fdc9a249406"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::derived_id(c.kind, c.source), c.id) << c.kind << ' ' << c.source;
}

}  // namespace
}  // namespace core
