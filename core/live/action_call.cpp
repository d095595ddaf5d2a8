/*
 * Looks up members of an action's body, testing for an object first because `get_ref` throws on
 * another type, and reads the clock in seconds.
 */
#include "core/live/action_call.hpp"

namespace core::live {

const json::Value* body_member(const json::Value& body, std::string_view key) {
  if (!body.is_object()) return nullptr;
  const auto& members = body.get_ref<const json::Value::object_t&>();
  const auto it = members.find(key);
  return it == members.end() ? nullptr : &it->second;
}

const json::Value* optional_member(const json::Value& body, std::string_view key) {
  const json::Value* member = body_member(body, key);
  return member != nullptr && !member->is_null() ? member : nullptr;
}

// Integer division drops the part of a second: 1999 ms gives 1.
std::uint64_t unix_time_now(text::PlatformInputs& platform) { return platform.wall_clock_ms() / 1000; }

}  // namespace core::live
