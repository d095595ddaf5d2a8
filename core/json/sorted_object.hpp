#pragma once
// An object put together member by member, the names in ascending byte
// order, so that each goes in at the end of the map without a search. The
// brace form `{{"name", value}, ...}` first makes every member a list of two
// and then copies it over: for objects written by the thousand this is the
// cheaper way, and the value is the same.

#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/json/value.hpp"

namespace core::json {

class SortedObject {
 public:
  // `value` is anything a Value is made from; it is made in its place in the
  // map, with no Value between to move and destroy.
  template <class V>
  SortedObject& add(std::string_view name, V&& value) {
    auto& members = out_.get_ref<Object&>();
    members.emplace_hint(members.end(), std::piecewise_construct, std::forward_as_tuple(name),
                         std::forward_as_tuple(std::forward<V>(value)));
    return *this;
  }
  [[nodiscard]] Value take() { return std::move(out_); }

 private:
  Value out_ = Value::object();
};

}  // namespace core::json
