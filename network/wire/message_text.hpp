#pragma once
// A received message text as a JSON value or a typed record: the step after
// the pieces are joined, without I/O, so that it is tested and fuzzed apart
// from a session.

#include <string_view>
#include <type_traits>
#include <utility>

#include "core/json/reader.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "network/wire/limits.hpp"
#include "network/wire/messages.hpp"

namespace network::wire {

// One JSON value within the message limit; "Netwerkgegevens niet herkend"
// otherwise.
[[nodiscard]] core::Result<core::json::Value> read_value(std::string_view text);

// The record that `read` finds in the annotated document, so that a member
// given twice is refused; "Netwerkgegevens niet herkend" for a text that is
// no such record.
template <class ReadRecord>
[[nodiscard]] auto read_record(std::string_view text, ReadRecord&& read)
    -> core::Result<typename std::invoke_result_t<ReadRecord, const core::json::Value&,
                                                  const core::json::Annotations*>::value_type> {
  auto document = core::json::read_document(text, max_message);
  if (!document) return core::fail(messages::data_unrecognised);
  auto record = read(document->value, &document->notes);
  if (!record) return core::fail(messages::data_unrecognised);
  return std::move(record).value();
}

}  // namespace network::wire
