#pragma once
// The strict JSON text reader.
//
// Exactly one value with only space, tab, line feed and carriage return
// around it; at most 127 levels of arrays and objects; a leading byte-order
// mark is refused; numbers are read into the three kinds independently of the
// process locale. In the value, a later member with the same key replaces the
// earlier one; `read_document` also notes which objects had a member twice,
// so that record readers can refuse them.
//
// The reader's errors carry a position for the caller's logs; they are never
// shown to the user, who gets the caller's own Dutch message.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace core::json {

inline constexpr std::size_t max_depth = 127;

struct Position {
  std::size_t line = 0;    // 1-based; 0 when unknown
  std::size_t column = 0;  // 1-based, in bytes
};

struct ReadError {
  std::string what;
  Position at;
  // The text was longer than the caller's limit and was not parsed; callers
  // with a message of their own for an oversized text tell it apart here.
  bool over_limit = false;

  // "what at line L, column C", or just what when the position is unknown.
  [[nodiscard]] std::string describe() const;
};

// The line and column of a byte offset in a text.
[[nodiscard]] Position position_at(std::string_view text, std::size_t offset);

// What the text said beyond the value: where each container began and which
// objects had a member given twice. Keyed by the container's own storage,
// which stays put while the Value that holds it is moved. The values that a
// later member replaced are kept here, so that no container of the read value
// can take over the storage, and with it the notes, of a discarded one.
// Positions are worked out from the read text, which must outlive the
// annotations' use.
class Annotations {
 public:
  struct Duplicate {
    std::string key;
    std::size_t offset = 0;  // bytes into the text
  };

  explicit Annotations(std::string_view text = {}) : text_(text) {}

  // The first member given twice in `object`, or nullptr.
  [[nodiscard]] const Duplicate* duplicate_in(const Value& object) const;
  // The first member among `names` given twice in `object`, or nullptr.
  [[nodiscard]] const Duplicate* duplicate_in(const Value& object, std::span<const std::string_view> names) const;
  // Where `container` (an object or array of the read value) began; line 0
  // when it is not part of the read value.
  [[nodiscard]] Position position_of(const Value& container) const;
  [[nodiscard]] Position position_at(std::size_t offset) const { return json::position_at(text_, offset); }

  void note_start(const void* storage, std::size_t offset) { starts_.emplace_back(storage, offset); }
  void note_duplicate(const void* storage, Duplicate d) { duplicates_[storage].push_back(std::move(d)); }
  void keep_discarded(Value replaced) { discarded_.push_back(std::move(replaced)); }
  // Called once the whole text is read, before any `position_of`.
  void finish_reading();

 private:
  std::string_view text_;
  // Sorted by storage once read; a vector, because a document has many
  // containers and only an error asks where one began.
  std::vector<std::pair<const void*, std::size_t>> starts_;
  std::unordered_map<const void*, std::vector<Duplicate>> duplicates_;  // in text order
  std::vector<Value> discarded_;
};

struct Document {
  Value value;
  Annotations notes;
};

// Reads one JSON value; a later member with the same key replaces the earlier.
// A text of more than `max_bytes` bytes is refused before any parsing.
[[nodiscard]] Expected<Value, ReadError> read(std::string_view text, std::size_t max_bytes);

// Reads one JSON value and keeps the annotations that record readers need;
// `text` must outlive the document's annotations. A text of more than
// `max_bytes` bytes is refused before any parsing.
[[nodiscard]] Expected<Document, ReadError> read_document(std::string_view text, std::size_t max_bytes);

}  // namespace core::json
