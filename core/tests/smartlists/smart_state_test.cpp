#include "core/smartlists/smart_state.hpp"

#include <gtest/gtest.h>

namespace core::smartlists {
namespace {

std::string spec_key() { return std::string(spec_field); }
std::string error_key() { return std::string(import_error_field); }

// Either key makes a smart list; other fields do not.
TEST(SmartList, EitherKeyMarksIt) {
  EXPECT_FALSE(is_smart_list({}));
  EXPECT_FALSE(is_smart_list({{"divadi.smartlist.v2", "{}"}, {"color", "red"}}));
  EXPECT_TRUE(is_smart_list({{spec_key(), "{}"}}));
  EXPECT_TRUE(is_smart_list({{error_key(), "Niet omgezet"}}));
}

// The state, in its order: a kept import error, no definition, an unreadable
// one, an invalid one, a valid one.
TEST(SmartState, Cases) {
  using Kind = SmartState::Kind;
  const struct {
    records::SourceFields fields;
    SmartState state;
  } cases[] = {
      {{{error_key(), "Filter niet omgezet"}, {spec_key(), "{}"}}, {Kind::broken, {}, "Filter niet omgezet"}},
      {{{"color", "red"}}, {}},
      {{{spec_key(), R"({"sortField":1})"}}, {Kind::broken, {}, "Slimme-lijstfilters zijn beschadigd"}},
      {{{spec_key(), "{"}}, {Kind::broken, {}, "Slimme-lijstfilters zijn beschadigd"}},
      {{{spec_key(), R"({"version":2})"}}, {Kind::broken, {}, "Ongeldige slimme-lijstinstellingen"}},
      {{{spec_key(), R"({"logic":2})"}}, {Kind::smart, Spec{1, 2, {}, 1, false, ""}, ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(smart_state_of_setlist(c.fields), c.state) << c.fields.begin()->second;
}

}  // namespace
}  // namespace core::smartlists
