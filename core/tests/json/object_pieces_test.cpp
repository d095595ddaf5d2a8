#include "core/json/object_pieces.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace core::json {
namespace {

SharedText shared(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

std::string joined(const std::vector<SharedText>& pieces) {
  std::string out;
  for (const SharedText& piece : pieces) out += *piece;
  return out;
}

// Texts, parts (short ones copied, long ones shared) and an inner object
// give one canonical text, whole or in pieces, within the size it reports.
TEST(ObjectPieces, TextsPartsAndObjects) {
  const std::string long_song = "{\"title\":\"" + std::string(5000, 'a') + "\"}";
  ObjectPieces inner;
  inner.set("b", Value(2));
  inner.set_parts("a",
                  std::make_shared<const std::vector<SharedText>>(std::vector{shared("["), shared("1"), shared("]")}));
  ObjectPieces object;
  object.set_text("z", std::string("true"));
  object.set_object("m", std::move(inner));
  object.set_parts("songs", std::make_shared<const std::vector<SharedText>>(
                                std::vector{shared("["), shared(long_song), shared(","), shared("{}"), shared("]")}));
  const std::string expected = "{\"m\":{\"a\":[1],\"b\":2},\"songs\":[" + long_song + ",{}],\"z\":true}";
  EXPECT_EQ(object.text(), expected);
  EXPECT_GE(object.text_size(), expected.size());
  const auto pieces = object.pieces();
  EXPECT_EQ(joined(pieces), expected);
  EXPECT_EQ(pieces.size(), 3u);  // before the long part, the part itself, after it
}

// Picking keeps the named members it has, texts and objects alike, in the
// canonical order, and passes over names it does not have.
TEST(ObjectPieces, PickedMembers) {
  ObjectPieces inner;
  inner.set("b", Value(2));
  ObjectPieces object;
  object.set("z", Value(true));
  object.set("a", Value("x"));
  object.set_object("m", std::move(inner));
  const std::array<std::string_view, 3> names = {"z", "missing", "m"};
  EXPECT_EQ(object.picked(names).text(), "{\"m\":{\"b\":2},\"z\":true}");
  EXPECT_EQ(object.picked({}).text(), "{}");
}

}  // namespace
}  // namespace core::json
