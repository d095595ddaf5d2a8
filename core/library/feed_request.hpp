#pragma once
// What a refresh of the band's agenda feed takes from the library before it
// fetches, without the library's lock: the linked address and the heads of
// every agenda item, so that the import after the fetch refuses when the
// feed was relinked or an appointment changed meanwhile.

#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/library/document.hpp"
#include "core/result.hpp"

namespace core::agenda {

struct FeedRequest {
  std::string url;  // a copy of agenda_feed_url
  // Each "agenda:" item's current heads, already in the form the import
  // body carries: an object of arrays of revision ids, in key order.
  json::Value heads = json::Value::object();
};

// The linked address, or "Koppel eerst de DIVADI-agendafeed" when no feed is
// linked. The view lasts as long as the document's address is unchanged.
[[nodiscard]] Result<std::string_view> linked_feed_url(const library::Data& document);

// The request, or linked_feed_url's message. Changes nothing.
[[nodiscard]] Result<FeedRequest> feed_request(const library::Data& document);

// The body of "agenda/import_ics" for the fetched text: `ics`, `fetched_at`
// and the request's `heads`, which move into it.
[[nodiscard]] json::Value feed_import_body(FeedRequest request, std::string ics, std::string fetched_at);

}  // namespace core::agenda
