#include "core/bandhelper/tables.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <cassert>
#include <optional>
#include <type_traits>

#include "core/bandhelper/messages.hpp"
#include "core/text/derived_id.hpp"

namespace core::bandhelper {
namespace {

// Null when the value is no object of texts. The texts of a `Tree` that is
// not const are moved out of it.
template <class Tree>
std::optional<Row> read_row(Tree& value) {
  constexpr bool taken = !std::is_const_v<Tree>;
  using Object = std::conditional_t<taken, json::Object, const json::Object>;
  using Text = std::conditional_t<taken, std::string, const std::string>;
  if (!value.is_object()) return std::nullopt;
  Row row;
  for (auto& [name, field] : value.template get_ref<Object&>()) {
    Text* text = field.template get_ptr<Text*>();
    if (text == nullptr) return std::nullopt;
    if constexpr (taken) row.emplace_hint(row.end(), name, std::move(*text));
    else row.emplace_hint(row.end(), name, *text);
  }
  return row;
}

// The rows of a `Tree` that is const into a map, else into a list. The
// table's members come in byte order of their keys, and so go in.
template <class Tree, class Table = std::conditional_t<std::is_const_v<Tree>, Rows, RowList>>
Result<Table> rows_of(Tree& exported, std::string_view name) {
  using Object = std::conditional_t<std::is_const_v<Tree>, const json::Object, json::Object>;
  if (!exported.is_object()) return Table{};
  const auto table = exported.find(name);
  if (table == exported.end() || table->is_null()) return Table{};
  const auto refused = [&] {
    return fail(std::string(messages::table_invalid_prefix) + std::string(name) +
                std::string(messages::table_invalid_suffix));
  };
  if (!table->is_object()) return refused();
  Table rows;
  if constexpr (!std::is_const_v<Tree>) rows.reserve(table->size());
  for (auto& [key, value] : table->template get_ref<Object&>()) {
    auto row = read_row(value);
    if (!row) return refused();
    if constexpr (std::is_const_v<Tree>) rows.emplace_hint(rows.end(), key, std::move(*row));
    else rows.emplace_back(key, std::move(*row));
  }
  return rows;
}

// Field names are BandHelper's own and short, and they are looked up a few
// times for every row: the twin is written into `buffer`, and only a name too
// long for it goes into `spilled`.
template <std::size_t N>
std::string_view snake_case(std::string_view name, std::array<char, N>& buffer, std::string& spilled) {
  std::size_t length = 0;
  const auto put = [&](char c) {
    if (length < N) buffer[length] = c;
    else if (length == N) spilled.assign(buffer.data(), N).push_back(c);
    else spilled.push_back(c);
    ++length;
  };
  for (const char c : name) {
    if (c >= 'A' && c <= 'Z') {
      put('_');
      put(static_cast<char>(c - 'A' + 'a'));
    } else {
      put(c);
    }
  }
  return length <= N ? std::string_view(buffer.data(), length) : std::string_view(spilled);
}

// Below, at or above zero as `a` sorts before, with or after `b` in byte
// order. A row's keys mostly differ from the spellings in their first byte,
// which is compared here rather than in a call.
int byte_order(std::string_view a, std::string_view b) {
  if (!a.empty() && !b.empty() && a.front() != b.front())
    return static_cast<unsigned char>(a.front()) < static_cast<unsigned char>(b.front()) ? -1 : 1;
  return a.compare(b);
}

bool listed(std::string_view list, std::string_view wanted) {
  if (list.empty()) return true;
  for (const std::string_view piece : Pieces(list, ','))
    if (piece == wanted) return true;
  return false;
}

// The row's fields that decide whether it is taken.
RowFields marks_of(const Row& row) {
  static const FieldNames marks{};
  return RowFields(row, marks);
}

}  // namespace

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (const std::string_view piece : Pieces(text, separator)) pieces.push_back(piece);
  return pieces;
}

Pieces::Iterator& Pieces::Iterator::operator++() {
  if (!rest_) {
    done_ = true;
    return *this;
  }
  // Pieces are short: a plain loop finds the separator sooner than a call.
  const auto end = std::find(rest_->begin(), rest_->end(), separator_);
  piece_ = std::string_view(rest_->begin(), end);
  if (end == rest_->end()) rest_.reset();
  else rest_->remove_prefix(piece_.size() + 1);
  return *this;
}

Result<Rows> read_table(const json::Value& exported, std::string_view name) { return rows_of(exported, name); }

Result<RowList> take_table(json::Value& exported, std::string_view name) { return rows_of(exported, name); }

std::string_view row_field(const Row& row, std::string_view name) {
  std::array<char, 48> buffer;
  std::string spilled;
  const std::string_view twin = snake_case(name, buffer, spilled);
  if (const auto it = row.find(twin); it != row.end()) return it->second;
  if (twin != name)
    if (const auto it = row.find(name); it != row.end()) return it->second;
  return {};
}

FieldNames::FieldNames(std::initializer_list<std::string_view> names) : FieldNames({}, names) {}

FieldNames::FieldNames(std::span<const std::string_view> leading, std::initializer_list<std::string_view> names) {
  assert(leading.size() + names.size() + own_fields <= max_names);
  std::size_t slot = 0;
  const auto add = [&](std::string_view name) {
    std::array<char, 48> buffer;
    std::string spilled;
    const std::string_view twin = snake_case(name, buffer, spilled);
    spellings_.push_back({std::string(twin), slot});
    if (twin != name) spellings_.push_back({std::string(name), slot});
    ++slot;
  };
  for (const std::string_view mark : {"projects", "users", "active"}) add(mark);
  for (const std::string_view name : leading) add(name);
  for (const std::string_view name : names) add(name);
  std::sort(spellings_.begin(), spellings_.end(),
            [](const Spelling& a, const Spelling& b) { return a.text < b.text; });
}

// Both the row and the spellings are in byte order, so each is walked once.
// A name as written sorts before its twin (a capital before '_'), so the
// twin, where the row has it, is found last and wins.
RowFields::RowFields(const Row& row, const FieldNames& names) {
  auto spelling = names.spellings_.begin();
  const auto end = names.spellings_.end();
  for (const auto& [key, value] : row) {
    int order = 0;
    while (spelling != end && (order = byte_order(spelling->text, key)) < 0) ++spelling;
    if (spelling == end) break;
    if (order > 0) continue;
    values_[spelling->slot] = value;
    ++spelling;
  }
}

bool row_belongs(const RowFields& row, const Context& context) {
  return listed(row[projects_field], context.project) && listed(row[users_field], context.user);
}

bool row_is_active(const RowFields& row, const Context& context) {
  return row[active_field] != "0" && row_belongs(row, context);
}

bool row_taken(const RowFields& row, const Context& context) {
  return context.include_inactive ? row_belongs(row, context) : row_is_active(row, context);
}

bool row_belongs(const Row& row, const Context& context) { return row_belongs(marks_of(row), context); }

bool row_is_active(const Row& row, const Context& context) { return row_is_active(marks_of(row), context); }

bool row_taken(const Row& row, const Context& context) { return row_taken(marks_of(row), context); }

RowIds taken_row_ids(const RowList& rows, const Context& context, std::string_view kind) {
  RowIds ids;
  ids.reserve(rows.size());
  for (const auto& [key, row] : rows)
    if (row_taken(row, context)) ids.emplace_back(key, text::derived_id(kind, key));
  return ids;
}

template <class Text>
BasicIdIndex<Text>::BasicIdIndex(const BasicIdTable<Text>& ids)
    : ids_(ids), slots_(std::bit_ceil(2 * ids.size() + 1), 0), first_repeat_(ids.size()) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t entry = 0; entry < ids.size(); ++entry) {
    const std::string_view key = ids[entry].first;
    std::size_t slot = std::hash<std::string_view>{}(key) & mask;
    while (slots_[slot] != 0 && ids[slots_[slot] - 1].first != key) slot = (slot + 1) & mask;
    if (slots_[slot] == 0) slots_[slot] = static_cast<std::uint32_t>(entry + 1);
    else first_repeat_ = std::min(first_repeat_, entry);
  }
}

template <class Text>
const Text* BasicIdIndex<Text>::find(std::string_view key) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = std::hash<std::string_view>{}(key) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const auto& [held, id] = ids_[slots_[slot] - 1];
    if (held == key) return &id;
  }
  return nullptr;
}

template class BasicIdIndex<std::string>;
template class BasicIdIndex<std::string_view>;

std::vector<records::SourceLayout> source_layouts(const Rows& rows) {
  std::vector<records::SourceLayout> layouts;
  layouts.reserve(rows.size());
  for (const auto& [key, row] : rows) layouts.push_back({text::derived_id("layout", key), key, row});
  return layouts;
}

}  // namespace core::bandhelper
