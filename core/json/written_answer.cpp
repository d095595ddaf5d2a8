#include "core/json/written_answer.hpp"

#include <string_view>
#include <utility>

namespace core::json {
namespace {

// No answer has a member of this name: its NUL byte is in no name an action
// writes.
constexpr std::string_view written_key{"\0written_answer", 15};

}  // namespace

Value written_answer(std::string text) {
  Value answer = Value::object();
  answer.get_ref<Object&>().emplace(std::string(written_key), Value(std::move(text)));
  return answer;
}

const std::string* written_text(const Value& answer) {
  if (!answer.is_object() || answer.size() != 1) return nullptr;
  const auto& object = answer.get_ref<const Object&>();
  const auto member = object.begin();
  if (member->first != written_key || !member->second.is_string()) return nullptr;
  return &member->second.get_ref<const std::string&>();
}

std::string* written_text(Value& answer) { return const_cast<std::string*>(written_text(std::as_const(answer))); }

}  // namespace core::json
