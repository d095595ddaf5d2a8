/*
 * Compares two JSON values by recursing through arrays and objects, and sends numbers to a
 * comparison of their own that goes by number kind before value.
 */
#include "core/json/equal.hpp"

#include <cstdint>

namespace core::json {
namespace {

bool same_number(const Value& a, const Value& b) {
  const auto kind = number_kind(a);
  // With the kinds equal, each get_ref below reads the type that is really held.
  if (kind != number_kind(b)) return false;
  if (kind == NumberKind::floating) return a.get_ref<const double&>() == b.get_ref<const double&>();
  if (kind == NumberKind::negative_integer) return a.get_ref<const std::int64_t&>() == b.get_ref<const std::int64_t&>();
  // Both non-negative, each held as either integer type.
  const auto as_unsigned = [](const Value& v) {
    return v.is_number_unsigned() ? v.get_ref<const std::uint64_t&>()
                                  : static_cast<std::uint64_t>(v.get_ref<const std::int64_t&>());
  };
  return as_unsigned(a) == as_unsigned(b);
}

}  // namespace

bool same_value(const Value& a, const Value& b) {
  // Numbers go before the type check: 7 held signed and 7 held unsigned differ in type() but are
  // the same number.
  if (a.is_number() || b.is_number()) return same_number(a, b);
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::value_t::array: {
      const auto& x = a.get_ref<const Array&>();
      const auto& y = b.get_ref<const Array&>();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!same_value(x[i], y[i])) return false;
      return true;
    }
    case Value::value_t::object: {
      const auto& x = a.get_ref<const Object&>();
      const auto& y = b.get_ref<const Object&>();
      if (x.size() != y.size()) return false;
      // Members are paired by position, which relies on both objects iterating in the same key
      // order; the equal sizes keep `j` from passing its end.
      for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
        if (i->first != j->first || !same_value(i->second, j->second)) return false;
      return true;
    }
    default: return a == b;
  }
}

}  // namespace core::json
