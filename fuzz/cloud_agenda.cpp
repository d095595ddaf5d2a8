// The web service's agenda feed as a linked device fetches it on demand,
// once or twice: the input's first byte makes a reply (as
// fuzz::service_reply reads it) whose body runs to the first NUL byte; a
// second reply follows the NUL byte in the same way.
//
// Each fetch asks for the agenda once. One that stores answers true after a
// 2xx reply of the agenda's protocol, with the reply's fetch time or the
// later one stored before; over no agenda it stores the appointments that
// core's calendar import reads from the reply's text. Listeners are told
// exactly when the stored appointments changed. A fetch that answers false
// had a 404; one that is refused leaves the library as it was and tells no
// one.

#include "cloud/agenda.hpp"
#include "cloud/constants.hpp"
#include "core/agenda/ics/import_ics.hpp"
#include "core/json/reader.hpp"
#include "core/library/document.hpp"
#include "fuzz/cloud_link.hpp"

namespace {

using core::agenda::Cache;

const std::optional<Cache>& stored(const fuzz::CloudLink& link) {
  return link.library->band.live.document().online_agenda;
}

// The agenda document's text member `name`; the body reads as one.
std::string text_in(std::string_view body, const char* name) {
  const auto document = core::json::read_document(body, body.size());
  const std::string* text = document ? core::json::text_member(document->value, name) : nullptr;
  fuzz::require(text != nullptr, "an agenda stored was an agenda document");
  return *text;
}

void fetch(fuzz::CloudLink& link, const std::optional<cloud::Reply>& reply, int& told) {
  const auto before = stored(link);
  const std::string document_before = core::library::library_document_to_text(link.library->band.live.document());
  const int told_before = told;
  const std::size_t asked = link.service->requests.size();
  const auto fetched = cloud::fetch_agenda(link.shared, fuzz::CloudLink::settings(), 0, true);
  fuzz::require(link.service->requests.size() == asked + 1, "a fetch asks once");
  const auto& request = link.service->requests.back();
  fuzz::require(request.method == "GET" && request.url == fuzz::CloudLink::url_of("agenda"), "for the agenda");
  if (!fetched || !*fetched) {
    fuzz::require(fetched || !fetched.error().message.empty(), "a refusal says why");
    fuzz::require(!fetched || (reply && reply->status == 404), "nothing is fetched only after a 404");
    fuzz::require(core::library::library_document_to_text(link.library->band.live.document()) == document_before &&
                      told == told_before,
                  "a fetch that stores nothing changes nothing and tells no one");
    return;
  }
  fuzz::require(reply && reply->status >= 200 && reply->status <= 299, "an agenda is stored from a 2xx reply");
  const auto& after = stored(link);
  fuzz::require(after.has_value(), "the agenda is stored");
  fuzz::require(text_in(reply->body, "protocol") == cloud::agenda_protocol, "only the agenda's protocol is stored");
  const std::string fetched_at = text_in(reply->body, "fetched_at");
  fuzz::require(after->fetched_at == fetched_at || (before && after->fetched_at == before->fetched_at),
                "the reply's fetch time or the later one before it");
  if (!before) {
    const auto events = core::agenda::import_ics(text_in(reply->body, "ics"));
    fuzz::require(events && *after == Cache{*events, fetched_at}, "the appointments of the reply's calendar");
  }
  const auto events_before = before ? before->events : std::vector<core::agenda::Event>();
  fuzz::require((told == told_before + 1) == (after->events != events_before),
                "listeners are told when the appointments changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::BandLibrary band;
  std::string_view input = fuzz::text_of(data, size);
  std::vector<std::optional<cloud::Reply>> replies;
  for (int i = 0; i < 2 && !input.empty(); ++i) {
    const auto end = std::min(input.find('\0', 1), input.size());
    replies.push_back(fuzz::service_reply(static_cast<std::uint8_t>(input[0]), std::string(input.substr(1, end - 1))));
    input.remove_prefix(std::min(end + 1, input.size()));
  }
  if (replies.empty()) return 0;
  fuzz::CloudLink link(band, replies);
  int told = 0;
  fuzz::require(cloud::set_library_notifier(link.shared, [&told] { ++told; }).ok(), "a listener is set");
  for (const auto& reply : replies) fetch(link, reply, told);
  return 0;
}
