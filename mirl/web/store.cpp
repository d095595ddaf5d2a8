/*
 * Reads and writes the web store as one JSON file. Loading goes from a size-limited read through
 * parse_store, which checks the members, to within_rules, which checks counts and id shapes; a
 * parsed store is handed out only when both accept it. Saving goes the other way: store_to_text
 * builds the text, a temporary file takes it, and that file is then moved over the real one. No
 * state is kept between calls.
 */
#include "mirl/web/store.hpp"

#include <array>

#include "core/files/atomic_write.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/canonical.hpp"
#include "core/json/record.hpp"
#include "mirl/web/shapes.hpp"
#include "mirl/web/messages.hpp"

namespace mirl::web {
namespace {

using core::json::Annotations;
using core::json::Read;
using core::json::RecordReader;
using core::json::RecordShape;
using core::json::Unknown;
using core::json::Value;

// The order matters: record_from_value reads the members by their index in this list, so a
// reordered list would fill the wrong fields.
constexpr std::array<std::string_view, 5> record_names = {"conversation", "created_at", "last_used", "issuer_hash",
                                                          "grant_expires"};
// Both members are texts, so swapping them here would still parse; the mistake would first show in
// within_rules, where a UUID fails as a key.
constexpr std::array<std::string_view, 2> deleted_names = {"key", "conversation"};
constexpr std::array<std::string_view, 2> store_names = {"records", "deleted"};
constexpr RecordShape record_shape{"Record", record_names, Unknown::skip};
constexpr RecordShape deleted_shape{"Deleted", deleted_names, Unknown::skip};
constexpr RecordShape store_shape{"Store", store_names, Unknown::skip};

Read<Record> record_from_value(const Value& value, const Annotations* notes) {
  CORE_TRY(auto reader, RecordReader::open(value, record_shape, notes));
  Record record;
  CORE_TRY(record.conversation, reader.text(0));
  CORE_TRY(record.created_at, reader.unsigned_number(1));
  CORE_TRY(record.last_used, reader.unsigned_number(2));
  // A record may have no issuer hash; store_to_text writes null for it.
  CORE_TRY(record.issuer_hash, reader.optional_text(3));
  CORE_TRY(record.grant_expires, reader.unsigned_number(4, UINT64_MAX, 0));
  return record;
}

Read<Deleted> deleted_from_value(const Value& value, const Annotations* notes) {
  CORE_TRY(auto reader, RecordReader::open(value, deleted_shape, notes));
  Deleted deleted;
  CORE_TRY(deleted.key, reader.text(0));
  CORE_TRY(deleted.conversation, reader.text(1));
  return deleted;
}

Read<Store> parse_store(std::string_view text) {
  CORE_TRY(auto document, core::json::read_document(text, store_file_limit));
  CORE_TRY(auto reader, RecordReader::open(document.value, store_shape, &document.notes));
  const auto read_records = [](const Value& v, const Annotations* n) {
    return core::json::map_from_value<Record>(v, n, record_from_value, "Record");
  };
  const auto read_deleted = [](const Value& v, const Annotations* n) {
    return core::json::list_from_value<Deleted>(v, n, deleted_from_value, "Deleted");
  };
  Store store;
  using Records = std::map<std::string, Record>;
  CORE_TRY(store.records, reader.nested<Records>(0, read_records));
  CORE_TRY(store.deleted, reader.nested<std::vector<Deleted>>(1, read_deleted));
  return store;
}

// One bad entry refuses the whole store instead of being dropped. Counts equal to the maximum
// still pass. An issuer hash must have the same 64-digit shape as a record key, but may be absent.
bool within_rules(const Store& store) {
  if (store.records.size() > max_records || store.deleted.size() > max_tombstones) return false;
  for (const auto& [key, record] : store.records)
    if (!is_requester_key(key) || !is_uuid_text(record.conversation) ||
        (record.issuer_hash && !is_requester_key(*record.issuer_hash)))
      return false;
  for (const auto& deleted : store.deleted)
    if (!is_requester_key(deleted.key) || !is_uuid_text(deleted.conversation)) return false;
  return true;
}

// The replacement's steps, noting whether the temporary file could be made
// at all: that failure has a message of its own.
class NotingSteps final : public core::files::FileSteps {
 public:
  // Runs the normal creation and notes its result; a negative descriptor means that no file could
  // be opened.
  int create(const char* path) const override {
    const int fd = FileSteps::create(path);
    create_failed = fd < 0;
    return fd;
  }
  // Mutable because `create` is const; save_web_store reads it after the write has failed to
  // choose between two messages.
  mutable bool create_failed = false;
};

std::string temporary_of(const std::string& path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // A dot counts only inside the file name and not as its first character: "/a/web.json" gives
  // "/a/web.new", while "/a.b/web" and "/a/.web" just get ".new" added. The result stays in the
  // directory of the target.
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (has_extension ? path.substr(0, dot) : path) + ".new";
}

}  // namespace

// Members are written in a fixed order and records in the map's key order, so equal stores give
// equal text. The names written here must match the name lists above, or a saved file could not be
// read back.
std::string store_to_text(const Store& store) {
  using core::json::append_string;
  using core::json::append_unsigned;
  std::string out = "{\"records\":{";
  for (const auto& [key, record] : store.records) {
    // The last character tells whether this is the first record: it is "{" right after the opening
    // and "}" after an earlier record.
    if (out.back() != '{') out += ',';
    append_string(out, key);
    out += ":{\"conversation\":";
    append_string(out, record.conversation);
    out += ",\"created_at\":";
    append_unsigned(out, record.created_at);
    out += ",\"last_used\":";
    append_unsigned(out, record.last_used);
    out += ",\"issuer_hash\":";
    if (record.issuer_hash) append_string(out, *record.issuer_hash);
    else out += "null";
    out += ",\"grant_expires\":";
    append_unsigned(out, record.grant_expires);
    out += '}';
  }
  out += "},\"deleted\":[";
  for (const auto& deleted : store.deleted) {
    // The same test as for the records, with "[" as the sign that no entry has been written yet.
    if (out.back() != '[') out += ',';
    out += "{\"key\":";
    append_string(out, deleted.key);
    out += ",\"conversation\":";
    append_string(out, deleted.conversation);
    out += '}';
  }
  return out + "]}";
}

core::Result<Store> store_from_text(std::string_view text) {
  // The parser's own error is dropped: the user gets one message for text that cannot be read as a
  // store and another for a store that breaks the rules.
  auto store = parse_store(text);
  if (!store) return core::fail(messages::store_damaged);
  if (!within_rules(*store)) return core::fail(messages::store_invalid);
  return std::move(*store);
}

core::Result<Store> load_web_store(const std::string& path) {
  auto read = core::files::read_limited(path, store_file_limit);
  switch (read.outcome) {
    // A file that does not exist yet is no error and gives an empty store. The other outcomes are
    // reported, so that a store which cannot be read is not mistaken for an empty one.
    case core::files::LimitedRead::Outcome::absent: return Store{};
    case core::files::LimitedRead::Outcome::too_large: return core::fail(messages::store_too_large);
    case core::files::LimitedRead::Outcome::unreadable: return core::fail(messages::store_unreadable);
    case core::files::LimitedRead::Outcome::text: break;
  }
  return store_from_text(read.text);
}

core::Result<void> save_web_store(const std::string& path, const Store& store) {
  const auto text = store_to_text(store);
  const auto temporary = temporary_of(path);
  const NotingSteps steps;
  // The old file stays in place until the temporary one is written; a failure here returns before
  // the move, leaving the last saved store as it was.
  if (!core::files::write_temporary(temporary, text, steps))
    return core::fail(steps.create_failed ? messages::store_unavailable : messages::store_not_saved);
  if (!core::files::move_into_place(temporary, path, steps)) return core::fail(messages::store_not_saved);
  return core::ok();
}

}  // namespace mirl::web
