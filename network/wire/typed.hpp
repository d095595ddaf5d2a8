#pragma once
// Typed send and receive: the same as `send_value` and `receive_value` for a
// record type with a JSON form. The record's writer appends its compact JSON
// text in declared member order; its reader is a record reader over the
// annotated document, so that a member given twice is refused.
//
//   send_record(session, hello, append_hello);        // void(std::string&, const Hello&)
//   auto hello = receive_record(session, read_hello);  // Read<Hello>(const Value&, const Annotations*)

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "network/wire/messages.hpp"
#include "network/wire/limits.hpp"
#include "network/wire/session.hpp"

namespace network::wire {

template <class Record, class Write>
[[nodiscard]] core::Result<void> send_record(WireSession& session, const Record& record, Write&& write) {
  std::string text;
  write(text, record);
  return send_text(session, text);
}

template <class ReadRecord>
using RecordOf =
    typename std::invoke_result_t<ReadRecord, const core::json::Value&, const core::json::Annotations*>::value_type;

// The collected text of one message read as the record: "Netwerkgegevens
// niet herkend" when it is not one.
template <class ReadRecord>
[[nodiscard]] auto parse_record(std::string_view text, ReadRecord&& read) -> core::Result<RecordOf<ReadRecord>> {
  auto document = core::json::read_document(text, max_message);
  if (!document) return core::fail(std::string(messages::data_unrecognised));
  auto record = read(document->value, &document->notes);
  if (!record) return core::fail(std::string(messages::data_unrecognised));
  return std::move(record).value();
}

template <class ReadRecord>
[[nodiscard]] auto receive_record(WireSession& session, ReadRecord&& read) -> core::Result<RecordOf<ReadRecord>> {
  CORE_TRY(const ReceivedText text, receive_text(session));
  return parse_record(text, std::forward<ReadRecord>(read));
}

}  // namespace network::wire
