#pragma once
// An answer that its action wrote as canonical text itself, carried where
// answers go as a value of its own shape: a preview of thousands of items
// splices the texts its commits wrote instead of building a value of the
// whole only to write it out and free it. Made only for a caller that asked
// for it (`ActionInputs::written_answers`), whose writer takes the text as
// it stands.

#include <string>

#include "core/json/value.hpp"

namespace core::json {

// The answer whose canonical text is `text`.
[[nodiscard]] Value written_answer(std::string text);

// The text of an answer made by `written_answer`; nullptr for any other
// value. Valid while `answer` is.
[[nodiscard]] const std::string* written_text(const Value& answer);
[[nodiscard]] std::string* written_text(Value& answer);

}  // namespace core::json
