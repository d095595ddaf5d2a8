#pragma once
// The tables of a BandHelper export: rows of text fields by row key, field
// lookup by BandHelper's names (one field, or all a conversion reads from a
// row in one walk), the project, user and active tests that decide which
// rows an import takes, the ids that stand for row keys with their index,
// and the layout table as source layouts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/bandhelper/context.hpp"
#include "core/json/value.hpp"
#include "core/records/source_fields.hpp"
#include "core/records/source_layout.hpp"
#include "core/result.hpp"

namespace core::bandhelper {

using Row = records::SourceFields;                     // field name → text
using Rows = std::map<std::string, Row, std::less<>>;  // row key → row, in byte order of keys
// The same in a list, for a table that is walked in order and never searched.
using RowList = std::vector<std::pair<std::string, Row>>;
// Keys, each with the id that stands for it, built in one pass.
template <class Text>
using BasicIdTable = std::vector<std::pair<Text, Text>>;
using IdTable = BasicIdTable<std::string>;
using RowIds = IdTable;  // row key → derived id, in byte order of keys
// Keys and ids that point into records, which must outlive the table.
using IdViews = BasicIdTable<std::string_view>;

// The rows of table `name` of `exported`. No table, a null one or an export
// that is no object give no rows; a table that is no object, a row that is no
// object or a field that is no text give "Ongeldige exporttabel <name>:
// stringvelden verwacht".
[[nodiscard]] Result<Rows> read_table(const json::Value& exported, std::string_view name);

// The same rows in a list, with the texts of the table moved out of
// `exported` instead of copied: for a table that nothing reads again, whose
// rows become records. Refused, the table is left part-way emptied.
[[nodiscard]] Result<RowList> take_table(json::Value& exported, std::string_view name);

// The field `name` (written as BandHelper does, lower camel case) under its
// snake_case twin when the row has that, else under `name`, else empty.
[[nodiscard]] std::string_view row_field(const Row& row, std::string_view name);

// The fields a conversion reads from each row of a table, by BandHelper's
// names, after the three that decide whether a row is taken (slots 0 to 2 of
// every list). With each name goes its snake_case twin, and all spellings are
// kept in byte order: the fields of a row are found in one walk beside its
// own, as rows are read by the thousand and a search of the row per name is
// most of what reading one costs.
class FieldNames {
 public:
  static constexpr std::size_t max_names = 16;
  // At most max_names - 3 names, no two with the same spelling or twin.
  explicit FieldNames(std::initializer_list<std::string_view> names);
  // The names of `leading`, then `names`, in that order of slots: for a
  // caller that reads another's fields of a row and its own in one walk.
  FieldNames(std::span<const std::string_view> leading, std::initializer_list<std::string_view> names);

 private:
  friend class RowFields;
  struct Spelling {
    std::string text;
    std::size_t slot;
  };
  std::vector<Spelling> spellings_;
};

enum MarkField : std::size_t { projects_field, users_field, active_field, own_fields };

// The fields of `names` of one row, each as row_field gives it, by slot. The
// views point into the row, which must outlive them.
class RowFields {
 public:
  RowFields(const Row& row, const FieldNames& names);
  [[nodiscard]] std::string_view operator[](std::size_t slot) const { return values_[slot]; }

 private:
  std::array<std::string_view, FieldNames::max_names> values_{};
};

// True when the row's `projects` is empty or one of its comma pieces is the
// context's project, and the same holds for `users` and the user. Pieces are
// compared byte for byte, untrimmed.
[[nodiscard]] bool row_belongs(const Row& row, const Context& context);
[[nodiscard]] bool row_belongs(const RowFields& row, const Context& context);

// False when `active` is exactly "0", else row_belongs.
[[nodiscard]] bool row_is_active(const Row& row, const Context& context);
[[nodiscard]] bool row_is_active(const RowFields& row, const Context& context);

// The row belongs and, unless inactive rows are included, is active.
[[nodiscard]] bool row_taken(const Row& row, const Context& context);
[[nodiscard]] bool row_taken(const RowFields& row, const Context& context);

// The keys of the taken rows, each with its derived id of kind `kind`: the
// id is made once, however often other rows and songs name the key.
[[nodiscard]] RowIds taken_row_ids(const RowList& rows, const Context& context, std::string_view kind);

// The entries of a table by the hash of their keys: thousands of rows and
// songs name each other, each search one hash and mostly one comparison.
template <class Text>
class BasicIdIndex {
 public:
  // `ids` must outlive the index, unchanged.
  explicit BasicIdIndex(const BasicIdTable<Text>& ids);
  // The id of the first entry with `key`, or null.
  [[nodiscard]] const Text* find(std::string_view key) const;
  // The place of the first entry whose key an earlier entry has; the
  // table's size when the keys are all different.
  [[nodiscard]] std::size_t first_repeat() const { return first_repeat_; }

 private:
  const BasicIdTable<Text>& ids_;
  std::vector<std::uint32_t> slots_;  // entry + 1 or 0 for none; a power of two, over twice the entries
  std::size_t first_repeat_;
};
using IdIndex = BasicIdIndex<std::string>;
using ViewIndex = BasicIdIndex<std::string_view>;

// Every row, whatever its project, user or mark, as a source layout with the
// derived id of kind "layout", in row key order.
[[nodiscard]] std::vector<records::SourceLayout> source_layouts(const Rows& rows);

// The text cut at every `separator`, empty pieces kept; the pieces point into `text`.
[[nodiscard]] std::vector<std::string_view> split(std::string_view text, char separator);

// The pieces of split(text, separator) one at a time, for the walks over a
// field that need no list of them: rows are read by the thousand.
class Pieces {
 public:
  class Iterator {
   public:
    Iterator(std::string_view text, char separator) : rest_(text), separator_(separator) { ++*this; }
    [[nodiscard]] std::string_view operator*() const { return piece_; }
    Iterator& operator++();
    [[nodiscard]] bool operator==(std::default_sentinel_t) const { return done_; }

   private:
    std::optional<std::string_view> rest_;  // none once the last piece is cut
    std::string_view piece_;
    char separator_;
    bool done_ = false;
  };

  Pieces(std::string_view text, char separator) : text_(text), separator_(separator) {}
  [[nodiscard]] Iterator begin() const { return {text_, separator_}; }
  [[nodiscard]] std::default_sentinel_t end() const { return {}; }

 private:
  std::string_view text_;
  char separator_;
};

// The pieces of split(text, separator) when there are exactly N of them.
template <std::size_t N>
[[nodiscard]] std::optional<std::array<std::string_view, N>> split_exactly(std::string_view text, char separator) {
  std::array<std::string_view, N> pieces;
  std::size_t count = 0;
  for (const std::string_view piece : Pieces(text, separator)) {
    if (count == N) return std::nullopt;
    pieces[count++] = piece;
  }
  if (count != N) return std::nullopt;
  return pieces;
}

}  // namespace core::bandhelper
