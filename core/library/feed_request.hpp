#pragma once
// What a refresh of the band's agenda feed takes from the library before it
// fetches, without the library's lock: the linked address and the heads of
// every agenda item, so that the import after the fetch refuses when the
// feed was relinked or an appointment changed meanwhile.

#include <map>
#include <string>

#include "core/json/value.hpp"
#include "core/library/document.hpp"
#include "core/result.hpp"
#include "core/sync/revision.hpp"

namespace core::agenda {

struct FeedRequest {
  std::string url;                                              // a copy of agenda_feed_url
  std::map<std::string, sync::RevisionIds, std::less<>> heads;  // each "agenda:" item's current heads
};

// The request, or "Koppel eerst de DIVADI-agendafeed" when no feed is
// linked. Changes nothing.
[[nodiscard]] Result<FeedRequest> feed_request(const library::Data& document);

// The body of "agenda/import_ics" for the fetched text: `ics`, `fetched_at`
// and the request's `heads` as an object of arrays of revision ids.
[[nodiscard]] json::Value feed_import_body(const FeedRequest& request, std::string ics, std::string fetched_at);

}  // namespace core::agenda
