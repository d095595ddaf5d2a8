/*
 * Turns JSON text into a Value by running nlohmann's SAX parser over an iterator that reports its
 * progress, with a builder that places the events in the tree. Both public readers go through
 * parse, which checks length, byte-order mark and NUL bytes first; they differ in whether notes
 * are taken. Iterator and builder share one pointer into the text, from which the builder works
 * out offsets for notes and its own errors. Notes are keyed by container address, and
 * finish_reading must sort the starts before position_of searches them.
 */
#include "core/json/reader.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "core/json/float_text.hpp"

namespace core::json {

std::string ReadError::describe() const {
  if (at.line == 0) return what;
  return what + " at line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
}

Position position_at(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const auto before = text.substr(0, offset);
  const auto line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
  const auto last_break = before.rfind('\n');
  const auto column = last_break == std::string_view::npos ? offset + 1 : offset - last_break;
  return {line, column};
}

const Annotations::Duplicate* Annotations::duplicate_in(const Value& object) const {
  const auto* storage = object.get_ptr<const Object*>();
  if (storage == nullptr) return nullptr;
  const auto it = duplicates_.find(storage);
  // An entry is created by pushing a note into it, so its list has a front.
  return it == duplicates_.end() ? nullptr : &it->second.front();
}

const Annotations::Duplicate* Annotations::duplicate_in(const Value& object,
                                                        std::span<const std::string_view> names) const {
  const auto it = duplicates_.find(object.get_ptr<const Object*>());
  if (it == duplicates_.end()) return nullptr;
  for (const auto& d : it->second)
    if (std::find(names.begin(), names.end(), d.key) != names.end()) return &d;
  return nullptr;
}

Position Annotations::position_of(const Value& container) const {
  const void* storage = container.is_object() ? static_cast<const void*>(container.get_ptr<const Object*>())
                                              : static_cast<const void*>(container.get_ptr<const Array*>());
  // std::less gives unrelated pointers a total order, which < does not promise; it must match the
  // order used in finish_reading.
  const auto it = std::lower_bound(starts_.begin(), starts_.end(), storage,
                                   [](const auto& start, const void* s) { return std::less<>()(start.first, s); });
  return it == starts_.end() || it->first != storage ? Position{} : position_at(it->second);
}

void Annotations::finish_reading() {
  // Every container of the text is alive until the notes go (the replaced
  // ones are kept), so no two share a storage.
  std::sort(starts_.begin(), starts_.end(),
            [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
}

namespace {

// An input iterator over the text that publishes how far the lexer has read,
// so that the builder can say where a container began.
class TrackingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackingIterator(const char* at, const char** published) : at_(at), published_(published) {}
  reference operator*() const { return *at_; }
  // Publishes the address one past the byte just consumed, which is why the builder subtracts 1 to
  // reach that byte.
  TrackingIterator& operator++() {
    *published_ = ++at_;
    return *this;
  }
  TrackingIterator operator++(int) {
    auto before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const TrackingIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  const char** published_;
};

// Builds the value from the parser's events, one container level at a time;
// nothing here recurses, so depth costs no stack.
class Builder {
 public:
  Builder(std::string_view text, const char** read_to, Annotations* notes)
      : text_(text), read_to_(read_to), notes_(notes) {}

  bool null() { return put(Value(nullptr)); }
  bool boolean(bool b) { return put(Value(b)); }
  bool number_integer(Value::number_integer_t i) {
    // The lexer reports -0 as a signed integer; here it becomes unsigned 0, so non-negative
    // integers are of one kind.
    if (i >= 0) return put(Value(static_cast<Value::number_unsigned_t>(i)));
    return put(Value(i));
  }
  bool number_unsigned(Value::number_unsigned_t u) { return put(Value(u)); }
  bool number_float(Value::number_float_t parsed, const std::string& token) {
    return put(Value(locale_free_double(parsed, token)));
  }
  bool string(std::string& s) { return put(Value(std::move(s))); }
  bool binary(Value::binary_t&) { return false; }  // not produced by JSON text

  bool start_object(std::size_t) { return open(Value::value_t::object); }
  bool start_array(std::size_t) { return open(Value::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& k) {
    auto& members = *stack_.back()->get_ptr<Object*>();
    auto [it, inserted] = members.try_emplace(std::move(k));
    if (!inserted) {
      if (notes_ != nullptr) {
        // The key's closing quote was the last byte read, so {"a":1,"a":2} notes offset 9. The old
        // value is then moved aside before it is overwritten, which keeps its containers'
        // addresses from being used again.
        notes_->note_duplicate(&members, {it->first, offset() - 1});
        notes_->keep_discarded(std::move(it->second));
      }
      it->second = Value();
    }
    member_ = &it->second;
    return true;
  }

  bool parse_error(std::size_t read, const std::string&, const nlohmann::detail::exception& ex) {
    // `read` counts bytes from 1, so the failing byte is at read - 1: for [1,] it is 4, which
    // gives column 4.
    error_ = ReadError{ex.what(), position_at(text_, read == 0 ? 0 : read - 1)};
    return false;
  }

  [[nodiscard]] Value take_value() { return std::move(root_); }
  [[nodiscard]] ReadError take_error() {
    if (error_) return std::move(*error_);
    return {"malformed JSON", position_at(text_, offset())};
  }

 private:
  std::size_t offset() const { return static_cast<std::size_t>(*read_to_ - text_.data()); }

  // Numbers with a fraction or exponent (or too large for an integer), read
  // again by our own reader: without the C locale's say in the decimal
  // point, and alike in the browser core.
  static double locale_free_double(double parsed, std::string token) {
    // The token may carry the locale's decimal point, so whatever is no digit, sign or exponent
    // letter becomes a point: 1,5 is read as 1.5.
    for (char& c : token)
      if (!(c >= '0' && c <= '9') && c != 'e' && c != 'E' && c != '+' && c != '-') c = '.';
    return read_float(token).value_or(parsed);
  }

  // Puts a value where the next one belongs and returns its address there. The pointers in stack_
  // survive array growth because a container gets no new element while one inside it is open.
  Value* slot(Value v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Value& parent = *stack_.back();
    if (parent.is_array()) {
      auto& items = *parent.get_ptr<Array*>();
      items.push_back(std::move(v));
      return &items.back();
    }
    *member_ = std::move(v);
    return member_;
  }

  bool put(Value v) {
    slot(std::move(v));
    return true;
  }

  bool open(Value::value_t type) {
    // Checked before the new level is pushed: 127 open containers pass, and the 128th bracket is
    // refused at its own offset.
    if (stack_.size() >= max_depth) {
      error_ = ReadError{"nested deeper than 127 levels", position_at(text_, offset() - 1)};
      return false;
    }
    Value* v = slot(Value(type));
    if (notes_ != nullptr) {
      // The address noted is that of the container's storage, not of the Value, since Values move
      // when an array grows or the result is handed over.
      const void* storage = type == Value::value_t::object ? static_cast<const void*>(v->get_ptr<Object*>())
                                                           : static_cast<const void*>(v->get_ptr<Array*>());
      notes_->note_start(storage, offset() - 1);
    }
    stack_.push_back(v);
    return true;
  }

  bool close() {
    // member_ may still point into the closed object; the parent's next key sets it again before
    // slot uses it.
    stack_.pop_back();
    return true;
  }

  std::string_view text_;
  const char** read_to_;
  Annotations* notes_;
  Value root_;
  std::vector<Value*> stack_;
  Value* member_ = nullptr;
  std::optional<ReadError> error_;
};

Expected<Value, ReadError> parse(std::string_view text, std::size_t max_bytes, Annotations* notes) {
  if (text.size() > max_bytes)
    return unexpected(ReadError{
        "JSON text of " + std::to_string(text.size()) + " bytes, more than the limit of " + std::to_string(max_bytes),
        {},
        true});
  // nlohmann's lexer would skip the mark, so it has to be refused here.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return unexpected(ReadError{"byte-order mark before JSON text", {1, 1}});
  // nlohmann's lexer takes a NUL byte for the end of the input, which would
  // accept whatever follows it; no JSON text holds a raw NUL.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos)
    return unexpected(ReadError{"NUL byte in JSON text", position_at(text, nul)});
  const char* read_to = text.data();
  Builder builder(text, &read_to, notes);
  const TrackingIterator first(text.data(), &read_to);
  const TrackingIterator last(text.data() + text.size(), &read_to);
  // `true` refuses anything but white space after the value, and `false` refuses comments.
  if (!Value::sax_parse(first, last, &builder, nlohmann::detail::input_format_t::json, true, false))
    return unexpected(builder.take_error());
  if (notes != nullptr) notes->finish_reading();
  return builder.take_value();
}

}  // namespace

Expected<Value, ReadError> read(std::string_view text, std::size_t max_bytes) {
  return parse(text, max_bytes, nullptr);
}

Expected<Document, ReadError> read_document(std::string_view text, std::size_t max_bytes) {
  Document doc{Value(), Annotations(text)};
  auto value = parse(text, max_bytes, &doc.notes);
  if (!value) return unexpected(value.take_error());
  // The move hands over the container storage itself, so the addresses in doc.notes still match.
  doc.value = std::move(value).value();
  return doc;
}

}  // namespace core::json
