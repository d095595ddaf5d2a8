/*
 * Compares two songs key by key, going on to the next key only after a tie.
 */
#include "core/smartlists/song_order.hpp"

namespace core::smartlists {
namespace {

std::strong_ordering by_bytes(std::string_view a, std::string_view b) { return a.compare(b) <=> 0; }

std::strong_ordering by_value(const SortKey& a, const SortKey& b) {
  // A number beside a text is compared by the texts of both. std::strong_order gives even
  // floating-point values a total order, which sorting relies on.
  if (a.value->kind == FieldValue::Kind::number && b.value->kind == FieldValue::Kind::number)
    return std::strong_order(a.value->number, b.value->number);
  return by_bytes(a.value->text, b.value->text);
}

}  // namespace

std::strong_ordering compare_songs(const SortKey& a, const SortKey& b, bool descending) {
  const bool a_missing = a.value->kind == FieldValue::Kind::missing;
  const bool b_missing = b.value->kind == FieldValue::Kind::missing;
  // Decided before `descending` is looked at, so reversing cannot bring missing values to the
  // front.
  if (a_missing != b_missing) return a_missing ? std::strong_ordering::greater : std::strong_ordering::less;
  if (!a_missing) {
    const auto order = by_value(a, b);
    // `0 <=> order` swaps less and greater.
    if (order != 0) return descending ? 0 <=> order : order;
  }
  if (const auto order = by_bytes(a.title, b.title); order != 0) return order;
  return by_bytes(a.id, b.id);
}

}  // namespace core::smartlists
