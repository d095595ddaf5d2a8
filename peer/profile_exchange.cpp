/*
 * Answers a local app's request for one profile entry, after storing a new version when the
 * request carries one. The identity texts are checked before the band lock is taken. The store and
 * the answer then run under that one lock, so the answer shows the journal as the store left it.
 */
#include "peer/profile_exchange.hpp"

#include "core/json/reader.hpp"
#include "peer/member_profiles/content_rules.hpp"
#include "peer/member_profiles/local_store.hpp"
#include "peer/member_profiles/reader.hpp"
#include "peer/base/messages.hpp"

namespace peer {
namespace {

namespace mp = member_profiles;

using core::fail;

core::Result<void> store_body(PeerShared& shared, mp::ProfileJournal& journal, std::string_view namespace_name,
                              std::string_view member, const core::json::Value& body) {
  auto entry = mp::read_entry(body, nullptr);
  if (!entry) return fail(messages::profile_input_invalid);
  // The body names its own identity, so it must match the one asked for; otherwise a request for
  // one member would write another's entry.
  if (entry->namespace_name != namespace_name || entry->member != member)
    return fail(messages::profile_identity_mismatch);
  CORE_CHECK(mp::store_local_entry(journal, std::move(entry).value()));
  (void)shared.changed.exchange(true);
  return core::ok();
}

core::Result<core::json::Value> answer_for(const mp::Entries& entries, std::string_view namespace_name,
                                           std::string_view member) {
  const auto found = entries.find({std::string(namespace_name), std::string(member)});
  // A pair that is not found gets an empty entry made only for the answer; `entries` is const
  // here, so asking adds nothing to the journal.
  const mp::Entry entry =
      found != entries.end()
          ? found->second
          : mp::Entry{
                std::string(mp::entry_protocol), std::string(namespace_name), std::string(member), std::nullopt, {}};
  // The answer is read back from the entry's own text form, so it has exactly the members
  // entry_json writes.
  const auto text = mp::entry_json(entry);
  auto document = core::json::read_document(text, text.size());
  if (!document) return fail(messages::journal_invalid);
  return std::move(document->value);
}

}  // namespace

core::Result<core::json::Value> profile_exchange(PeerShared& shared, std::string_view namespace_name,
                                                 std::string_view member,
                                                 const std::optional<core::json::Value>& body) {
  if (!mp::is_short_text(namespace_name) || !mp::is_short_text(member)) return fail(messages::profile_identity_invalid);
  CORE_TRY(auto band, lock_state(shared.band));
  if (body) CORE_CHECK(store_body(shared, band->profile_journal, namespace_name, member, *body));
  return answer_for(band->profile_journal.entries, namespace_name, member);
}

}  // namespace peer
