#include "core/scopes/local.hpp"

#include <array>

#include "core/json/object_text.hpp"
#include "core/sync/store_reader.hpp"

namespace core::scopes {
namespace {

constexpr std::array<std::string_view, 2> context_names{"user", "project"};
constexpr json::RecordShape context_shape{"Context", context_names};
constexpr std::array<std::string_view, 2> local_names{"context", "store"};
constexpr json::RecordShape local_shape{"Local", local_names};

}  // namespace

Local default_scopes() {
  return Local{Context{}, sync::Store(std::string(sync::store_format), std::string(scope_store_library))};
}

json::Read<Context> context_from_json(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, context_shape, notes));
  Context context;
  CORE_TRY(context.user, r.optional_text(0));
  CORE_TRY(context.project, r.optional_text(1));
  return context;
}

json::Read<Local> local_from_json(json::Value value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, local_shape, notes));
  CORE_TRY(const json::Value* context_value, r.required(0));
  CORE_TRY(auto context, context_from_json(*context_value, notes));
  if (!r.has(1)) return unexpected(r.missing_error(1));
  CORE_TRY(auto store, sync::store_from_value(std::move(*json::member_of(value, local_shape, 1)), notes));
  return Local{std::move(context), std::move(store)};
}

json::Value context_to_value(const Context& context) {
  return json::Value{{"user", json::text_or_null(context.user)}, {"project", json::text_or_null(context.project)}};
}

void append_local_text(json::PieceText& text, const Local& local, std::vector<sync::ChunkText>* kept) {
  json::ObjectText o(text.written());
  {
    json::ObjectText c(o.member("context"));
    c.text_or_null("user", local.context.user);
    c.text_or_null("project", local.context.project);
    c.close();
  }
  o.member("store");
  if (kept != nullptr) {
    sync::append_store_text(text, local.store, *kept);
  } else {
    sync::append_store_text(text, local.store);
  }
  o.close();
}

}  // namespace core::scopes
