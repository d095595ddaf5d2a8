#pragma once
// The agenda the band sees: the library's own appointments (which carry the
// set list links) merged with the cached online agenda.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/agenda/event.hpp"
#include "core/library/document.hpp"
#include "core/sync/revision.hpp"

namespace core::library {

// The library's appointments in item-key order, each replaced in place by
// its online version (keeping the library's `set_id`) when the online agenda
// holds it, then the online appointments without a library item in the
// online agenda's order. While an online agenda is stored, library
// appointments it lacks show `source_present` false. An appointment whose
// library item is in conflict is left out, online version included.
[[nodiscard]] std::vector<agenda::Event> collect_events(const Data& document);

// collect_events' list as an import that brings the appointments `ids`
// needs it, without reading their library items: `links` the `set_id` of
// each of them that the list holds with one, `rest` the list without them.
// Every agenda value of a library passed the item check, so it reads as an
// event and stands under its own id. `heads` gives, by place in `ids`, the
// one head of each one's library item (a deleted item's too), none where
// there is no item or it is in conflict: what the import writes over.
struct GatheredAgenda {
  std::map<std::string, std::string, std::less<>> links;
  std::vector<agenda::Event> rest;
  std::vector<std::optional<sync::Revision>> heads;
};
// `ids` are in ascending order, each once.
[[nodiscard]] GatheredAgenda gather_agenda(const Data& document, std::span<const std::string_view> ids);

}  // namespace core::library
