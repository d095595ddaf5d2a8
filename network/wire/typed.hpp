#pragma once
// Typed send and receive: the same as `send_value` and `receive_value` for a
// record type with a JSON form. The record's writer appends its compact JSON
// text in declared member order; its reader is a record reader over the
// annotated document, so that a member given twice is refused.
//
//   send_record(session, hello, append_hello);        // void(std::string&, const Hello&)
//   auto hello = receive_record(session, read_hello);  // Read<Hello>(const Value&, const Annotations*)

#include <string>
#include <type_traits>
#include <utility>

#include "core/json/record.hpp"
#include "network/wire/message_text.hpp"
#include "network/wire/session.hpp"

namespace network::wire {

template <class Record, class Write>
[[nodiscard]] core::Result<void> send_record(WireSession& session, const Record& record, Write&& write) {
  std::string text;
  write(text, record);
  return send_text(session, text);
}

template <class ReadRecord>
[[nodiscard]] auto receive_record(WireSession& session, ReadRecord&& read)
    -> core::Result<typename std::invoke_result_t<ReadRecord, const core::json::Value&,
                                                  const core::json::Annotations*>::value_type> {
  CORE_TRY(std::string text, receive_text(session));
  return read_record(text, std::forward<ReadRecord>(read));
}

}  // namespace network::wire
