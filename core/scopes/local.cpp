/*
 * Reads and writes the local scope state, a context and a store held together in one record.
 * Reading takes the context first and then moves the store's part out of the same value. Writing
 * appends both to one text, with the store's part left to a function from the caller.
 */
#include "core/scopes/local.hpp"

#include <array>

#include "core/json/object_text.hpp"
#include "core/json/record_table.hpp"
#include "core/sync/store_reader.hpp"

namespace core::scopes {
namespace {

constexpr auto context_table =
    json::record_table<Context>("Context", json::Unknown::refuse, 0, json::member("user", &Context::user),
                                json::member("project", &Context::project));
// Indexes 0 and 1 in local_from_json count along this list, so its order and those numbers must
// change together.
constexpr std::array<std::string_view, 2> local_names{"context", "store"};
constexpr json::RecordShape local_shape{"Local", local_names};

}  // namespace

Local default_scopes() {
  return Local{Context{}, sync::Store(std::string(sync::store_format), std::string(scope_store_library))};
}

json::Read<Context> context_from_json(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(context_table, value, notes);
}

json::Read<Local> local_from_json(json::Value value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, local_shape, notes));
  CORE_TRY(const json::Value* context_value, r.required(0));
  CORE_TRY(auto context, context_from_json(*context_value, notes));
  // Presence is settled before the pointer from member_of is dereferenced below.
  if (!r.has(1)) return unexpected(r.missing_error(1));
  // `r` was opened on `value`, so this move comes after the last read through it.
  CORE_TRY(auto store, sync::store_from_value(std::move(*json::member_of(value, local_shape, 1)), notes));
  return Local{std::move(context), std::move(store)};
}

json::Value context_to_value(const Context& context) { return json::record_to_value(context_table, context); }

void append_local_text(json::PieceText& text, const Local& local, const AppendStore& store) {
  json::ObjectText o(text.written());
  json::append_record_text(context_table, o.member("context"), local.context);
  // `store` continues the same text, so the member name must be out before it runs and the object
  // closed after it.
  o.member("store");
  store(text, local.store);
  o.close();
}

}  // namespace core::scopes
