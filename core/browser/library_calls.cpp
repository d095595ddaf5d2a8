#include "core/browser/library_calls.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/actions/messages.hpp"
#include "core/actions/run_action.hpp"
#include "core/actions/state_reply.hpp"
#include "core/browser/messages.hpp"
#include "core/browser/view_texts.hpp"
#include "core/following/follow_leader.hpp"
#include "core/following/leader_stamp.hpp"
#include "core/following/library_digest.hpp"
#include "core/following/messages.hpp"
#include "core/following/show_position.hpp"
#include "core/json/canonical.hpp"
#include "core/json/piece_text.hpp"
#include "core/json/reader.hpp"
#include "core/library/document.hpp"
#include "core/library/package_actions.hpp"
#include "core/library/save.hpp"
#include "core/sync/package.hpp"
#include "core/sync/store_check.hpp"
#include "core/view/view_cache.hpp"

namespace core::browser {
namespace {

// A snapshot: the show-time line, a line break, then the library document's
// text. Both are compact JSON, which holds no raw line break.
constexpr char line_break = '\n';
constexpr char part_break = '\0';

// The largest show-time line: four ids and two numbers need far less.
constexpr std::size_t max_show_line_bytes = 4096;

template <std::size_t N>
Result<std::array<std::string_view, N>> split_parts(std::string_view input) {
  std::array<std::string_view, N> parts;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    const auto at = input.find(part_break);
    if (at == std::string_view::npos) return fail(messages::call_invalid);
    parts[i] = input.substr(0, at);
    input.remove_prefix(at + 1);
  }
  if (input.find(part_break) != std::string_view::npos) return fail(messages::call_invalid);
  parts[N - 1] = input;
  return parts;
}

std::string show_line(const live::LiveLibrary& live) {
  json::Value show{{"follow_id", live.follow_id},
                   {"selections", live.selection_counter},
                   {"sequence", live.position_sequence},
                   {"session", live.session},
                   {"stamped", live.last_stamped_position ? show::show_position_to_value(*live.last_stamped_position)
                                                          : json::Value(nullptr)}};
  return json::canonical_text(show);
}

// A snapshot's text in pieces: the show-time line and the line break
// written, the document's text referring to the revision texts its stores
// keep (valid while the library lives). A call that changed nothing is told
// from it without writing a megabyte to compare.
class SnapshotText {
 public:
  explicit SnapshotText(const live::LiveLibrary& live)
      : head_(show_line(live) + line_break), document_(library::library_document_pieces(live.document())) {}

  [[nodiscard]] std::size_t size() const { return head_.size() + document_.size(); }

  [[nodiscard]] bool same_as(std::string_view text) const {
    if (text.size() != size() || !text.starts_with(head_)) return false;
    text.remove_prefix(head_.size());
    for (const std::string_view piece : document_.views()) {
      if (!text.starts_with(piece)) return false;
      text.remove_prefix(piece.size());
    }
    return true;
  }

  void append_to(std::string& out) const {
    out += head_;
    for (const std::string_view piece : document_.views()) out += piece;
  }

 private:
  std::string head_;
  json::PieceText document_;
};

std::string snapshot_of(const live::LiveLibrary& live) {
  const SnapshotText snapshot(live);
  std::string text;
  text.reserve(snapshot.size());
  snapshot.append_to(text);
  return text;
}

Result<void> restore_show_line(live::LiveLibrary& live, std::string_view line) {
  const auto value = json::read(line, max_show_line_bytes);
  if (!value || !value->is_object()) return fail(messages::snapshot_invalid);
  const auto* session = json::text_member(*value, "session");
  const auto* follow_id = json::text_member(*value, "follow_id");
  const auto selections = value->find("selections");
  const auto sequence = value->find("sequence");
  const auto stamped = value->find("stamped");
  if (session == nullptr || follow_id == nullptr || selections == value->end() || !selections->is_number_unsigned() ||
      sequence == value->end() || !sequence->is_number_unsigned() || stamped == value->end())
    return fail(messages::snapshot_invalid);
  live.session = *session;
  live.follow_id = *follow_id;
  live.selection_counter = selections->get<std::uint64_t>();
  live.position_sequence = sequence->get<std::uint64_t>();
  if (!stamped->is_null()) {
    auto position = show::show_position_from_value(*stamped);
    if (!position) return fail(messages::snapshot_invalid);
    live.last_stamped_position = std::move(*position);
  }
  return {};
}

// A snapshot is only ever what this module answered and the page stored,
// so its revisions are taken as written: checking each against its own text
// and hash took a sixth of a page's first call at 2,000 songs.
Result<live::LiveLibrary> read_snapshot(std::string_view snapshot) {
  const auto at = snapshot.find(line_break);
  if (at == std::string_view::npos) return fail(messages::snapshot_invalid);
  auto document = library::read_library_document(snapshot.substr(at + 1), sync::Written::trust);
  if (!document) return fail(messages::snapshot_invalid);
  live::LiveLibrary live{.library = library::LibraryState(std::move(*document), {}, true)};
  CORE_CHECK(restore_show_line(live, snapshot.substr(0, at)));
  return live;
}

// `live` as reading its snapshot gives it: the document and the show-time
// line, without what a call keeps beside them (events, preset navigation).
live::LiveLibrary as_read(const live::LiveLibrary& live) {
  live::LiveLibrary read{.library = library::LibraryState(live.document(), {}, true)};
  read.session = live.session;
  read.follow_id = live.follow_id;
  read.selection_counter = live.selection_counter;
  read.position_sequence = live.position_sequence;
  read.last_stamped_position = live.last_stamped_position;
  return read;
}

// The library of the snapshot read or answered last, as reading that
// snapshot gives it, its digest once asked for, and the view texts made of
// it and its changes. The page calls with the snapshot it stored, mostly the
// one the call before read or answered, and reading a snapshot costs tens
// of milliseconds at 2,000 songs where a copy of the library, which shares
// the stores' revisions, costs next to nothing. Never destroyed, and built
// on first use: the module has no constructors or destructors to run.
struct KeptLibrary {
  std::string snapshot;
  live::LiveLibrary live;
  std::optional<std::string> digest;
  view::ViewCache views;
};
KeptLibrary* kept = nullptr;

view::ViewCache& kept_views() {
  if (kept == nullptr) kept = new KeptLibrary();
  return kept->views;
}

// The page sends an empty snapshot part for the snapshot this module keeps
// (it knows which one that is): a library of megabytes is then neither
// copied in nor compared. With none kept, it stays empty and is refused.
std::string_view held(std::string_view snapshot) {
  return snapshot.empty() && kept != nullptr ? std::string_view(kept->snapshot) : snapshot;
}

Result<live::LiveLibrary> restore(std::string_view sent) {
  const std::string_view snapshot = held(sent);
  if (kept != nullptr && !snapshot.empty() && (snapshot.data() == kept->snapshot.data() || kept->snapshot == snapshot))
    return live::LiveLibrary(kept->live);
  CORE_TRY(auto live, read_snapshot(snapshot));
  kept_views();
  kept->snapshot.assign(snapshot);
  kept->live = live;
  kept->digest.reset();
  return live;
}

// An answer's part of a call's output: a NUL, then the answer. Answers are
// written after the NUL from the start, so that the state view (a megabyte
// and a half at 2,000 songs, touched fresh in a new module) is not copied
// again when no snapshot goes before it.
std::string tail_of(std::string_view answer) {
  std::string tail(1, part_break);
  tail += answer;
  return tail;
}

// The snapshot's text (none: an empty part) before the answer's tail.
std::string joined(const SnapshotText* snapshot, std::string tail) {
  if (snapshot == nullptr) return tail;
  std::string text;
  text.reserve(snapshot->size() + tail.size());
  snapshot->append_to(text);
  text += tail;
  return text;
}

std::string joined(const live::LiveLibrary& live, std::string_view answer) {
  const SnapshotText snapshot(live);
  return joined(&snapshot, tail_of(answer));
}

// Whether `live`'s snapshot differs from `before`; when it does, the library
// after the change is kept with its digest: the page stores that snapshot,
// calls with it next and asks for its digest right after the change.
bool note_change(const live::LiveLibrary& live, const SnapshotText& snapshot, std::string_view before) {
  if (snapshot.same_as(before)) return false;
  kept_views();
  kept->snapshot.clear();
  kept->snapshot.reserve(snapshot.size());
  snapshot.append_to(kept->snapshot);
  kept->live = as_read(live);
  kept->digest = following::library_digest(live.document());
  return true;
}

// How a request's answer joins the library after it, given the snapshot before.
using Join = std::string (*)(std::string_view before, const live::LiveLibrary& after, std::string tail);

std::string whole(std::string_view before, const live::LiveLibrary& after, std::string tail) {
  const SnapshotText snapshot(after);
  (void)note_change(after, snapshot, before);
  return joined(&snapshot, std::move(tail));
}

// Most calls at a page's start change nothing (the state view, an identity
// already filled in): their snapshot part stays empty, so that the page
// neither copies nor compares a megabyte it already holds.
std::string lean(std::string_view before, const live::LiveLibrary& after, std::string tail) {
  const SnapshotText snapshot(after);
  return joined(note_change(after, snapshot, before) ? &snapshot : nullptr, std::move(tail));
}

// A change whose answer nobody reads (the page stores its snapshot): the
// snapshot's digest stands in its place, both parts empty when the snapshot
// stayed as it was.
std::string digested(std::string_view before, const live::LiveLibrary& after, std::string) {
  const SnapshotText snapshot(after);
  if (!note_change(after, snapshot, before)) return tail_of("");
  return joined(&snapshot, tail_of(*kept->digest));
}

// How a call answers: its join, and whether the answer is read, else no
// view is made for it.
struct Answering {
  Join join;
  bool read;
};
constexpr Answering answer_whole{whole, true};
constexpr Answering answer_lean{lean, true};
constexpr Answering answer_digest{digested, false};

// The views of an answer nobody reads: none is made, at 2,000 songs the
// largest part of a change.
class UnreadViews final : public live::StateViews {
 public:
  explicit UnreadViews(view::ViewCache& cache) : cache_(cache) {}

  json::Value state_view(const live::LiveLibrary&, std::uint64_t) override { return nullptr; }
  std::vector<std::string> song_position(const live::LiveLibrary& live, std::uint64_t now) override {
    return view::cached_song_position(live.document(), now, cache_);
  }
  view::ViewCache* view_cache() override { return &cache_; }

 private:
  view::ViewCache& cache_;
};

// `act(live, inputs)` on the library of `snapshot`, answering a value;
// answers the library after it, joined with the value's text.
template <class Act>
Result<std::string> answered(std::string_view snapshot, text::PlatformInputs& platform, const Answering& answering,
                             Act&& act) {
  CORE_TRY(auto live, restore(snapshot));
  // Compared before the change replaces what the module keeps.
  const std::string_view before = held(snapshot);
  std::string tail = tail_of("");
  {
    // The answer's value is freed before the snapshot's text is made, which
    // then reuses it: the page's module is new at every load, and every
    // megabyte it touches for the first time adds to the call.
    ViewTexts views(kept_views());
    UnreadViews unread(kept_views());
    live::ActionInputs inputs{platform};
    inputs.state_views = answering.read ? static_cast<live::StateViews*>(&views) : &unread;
    inputs.written_answers = true;
    CORE_TRY(const auto value, act(live, inputs));
    if (answering.read) views.append_text_of(tail, value);
  }
  return answering.join(before, live, std::move(tail));
}

Result<std::string> run(std::string_view snapshot, std::string_view path, json::Value body,
                        text::PlatformInputs& platform, const Answering& answering = answer_whole) {
  return answered(snapshot, platform, answering, [&](live::LiveLibrary& live, live::ActionInputs& inputs) {
    return actions::run_action(live, path, std::move(body), inputs);
  });
}

Result<std::string> request(std::string_view input, text::PlatformInputs& platform, const Answering& answering) {
  CORE_TRY(const auto parts, split_parts<3>(input));
  const auto body = json::read(parts[2], library::max_library_bytes);
  if (!body) return fail(body.error().over_limit ? messages::json_too_large : messages::json_invalid);
  return run(parts[0], parts[1], *body, platform, answering);
}

Result<std::string> import_checked(std::string_view input, text::PlatformInputs& platform, const Answering& answering) {
  CORE_TRY(const auto parts, split_parts<2>(input));
  return answered(
      parts[0], platform, answering, [&](live::LiveLibrary& live, live::ActionInputs& inputs) -> live::ActionResult {
        // Read against the library's own store, as the import reads it: what
        // both hold is shared, which leaves the store that the check sees the same.
        CORE_TRY(const auto incoming, library::read_package_text(parts[1], &live.document().store));
        CORE_CHECK(sync::validate_store(incoming));
        CORE_TRY(const auto counts, library::import_store(live.library, incoming));
        return library::import_reply(counts, actions::state_view(live, inputs, live::unix_time_now(inputs.platform)));
      });
}

}  // namespace

Result<std::string> new_snapshot(text::PlatformInputs& platform) {
  live::LiveLibrary live{
      .library = library::LibraryState(library::first_start_document(text::random_uuid_text(platform)), {}, true)};
  following::start_show_time(live, platform);
  return snapshot_of(live);
}

Result<std::string> library_request(std::string_view input, text::PlatformInputs& platform) {
  return request(input, platform, answer_whole);
}

Result<std::string> library_request_lean(std::string_view input, text::PlatformInputs& platform) {
  return request(input, platform, answer_lean);
}

Result<std::string> library_request_digest(std::string_view input, text::PlatformInputs& platform) {
  return request(input, platform, answer_digest);
}

Result<std::string> library_digest_of(std::string_view snapshot) {
  CORE_TRY(const auto live, restore(snapshot));
  if (!kept->digest) kept->digest = following::library_digest(live.document());
  return *kept->digest;
}

Result<std::string> library_follow(std::string_view input, text::PlatformInputs& platform) {
  CORE_TRY(const auto parts, split_parts<2>(input));
  const auto value = json::read_document(parts[1], max_show_line_bytes);
  if (!value) return fail(actions::messages::song_position_invalid);
  auto position = show::show_position_from_value(value->value, &value->notes);
  if (!position) return fail(actions::messages::song_position_invalid);
  CORE_TRY(auto live, restore(parts[0]));
  CORE_TRY(const bool changed, following::follow_leader(live, *position, false, platform));
  return joined(live, changed ? "true" : "false");
}

Result<std::string> library_raw_store(std::string_view snapshot) {
  CORE_TRY(const auto live, restore(snapshot));
  return sync::export_text(live.document().store);
}

Result<std::string> library_import_store(std::string_view input, text::PlatformInputs& platform) {
  CORE_TRY(const auto parts, split_parts<2>(input));
  return run(parts[0], "sync/import_text", json::Value{{"text", std::string(parts[1])}}, platform);
}

Result<std::string> library_import_checked(std::string_view input, text::PlatformInputs& platform) {
  return import_checked(input, platform, answer_whole);
}

Result<std::string> library_import_checked_digest(std::string_view input, text::PlatformInputs& platform) {
  return import_checked(input, platform, answer_digest);
}

Result<std::string> check_leadership(std::string_view claim) {
  const auto value = json::read_document(claim, max_show_line_bytes);
  if (!value) return fail(following::messages::leader_choice_invalid);
  const auto stamp = following::leader_stamp_from_value(value->value, &value->notes);
  if (!stamp || !following::valid_leader_stamp(*stamp)) return fail(following::messages::leader_choice_invalid);
  return json::canonical_text(following::leader_to_value(*stamp));
}

Result<std::string> check_store(std::string_view package) {
  CORE_TRY(const auto store, library::read_package_text(package));
  CORE_CHECK(sync::validate_store(store));
  return sync::export_text(store);
}

}  // namespace core::browser
