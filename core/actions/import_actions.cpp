#include "core/actions/import_actions.hpp"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/actions/bundle_import.hpp"
#include "core/actions/change_save.hpp"
#include "core/bandhelper/import_export.hpp"
#include "core/bandhelper/outcome_text.hpp"
#include "core/actions/title_import.hpp"
#include "core/json/written_answer.hpp"
#include "core/library/save.hpp"
#include "core/library/song_import.hpp"
#include "core/actions/state_reply.hpp"
#include "core/view/committed_records.hpp"

namespace core::actions {
namespace {

// A converter that the application handed in answers the outcome as JSON.
Result<json::Value> converted(const library::Converter& converter, const live::ActionCall& call) {
  return converter.convert(call.body, call.notes, call.path);
}

// That outcome's bundle, read as any bundle body; null, which no bundle
// reader takes, when it has none. Read in place: a copy of thousands of items
// is a good part of a preview.
const json::Value& bundle_of(const json::Value& outcome) {
  static const json::Value none;
  const json::Value* bundle = live::body_member(outcome, "bundle");
  return bundle != nullptr ? *bundle : none;
}

// Core's own conversion takes the export out of the body (nothing reads the
// body after it) and hands its bundle over as records.
Result<bandhelper::ImportOutcome> own_conversion(live::ActionCall& call) {
  return bandhelper::import_request(std::move(call.body), call.notes, live::unix_time_now(call.inputs.platform),
                                    call.inputs.beside);
}

live::ActionResult import_checked(live::ActionCall& call, CheckedBundle bundle) {
  const std::uint64_t now = call.wall_clock_ms();
  return save_change(call, ViewSide::here,
                     [&](library::Data& working) { return apply_bundle(working, std::move(bundle), now); });
}

// The songs, set lists and presets of `bundle` with the revisions that
// `checked`, its check in the texts form, committed of them: the records
// move out of the bundle, the songs' texts and the revision ids out of the
// check, which checked the kinds in this order.
view::CommittedRecords committed_records(library::Bundle& bundle, CheckedBundle& checked) {
  auto item = checked.items_in_order.begin();
  view::CommittedRecords out;
  out.songs.reserve(bundle.songs.size());
  for (records::Song& song : bundle.songs) {
    CheckedItem& committed = **item++;
    out.songs.push_back({std::move(committed.revision_id), std::move(song),
                         std::make_shared<const std::string>(std::move(committed.text))});
  }
  out.setlists.reserve(bundle.sets.size());
  for (records::Setlist& setlist : bundle.sets) out.setlists.push_back({std::move((*item++)->revision_id), std::move(setlist)});
  out.presets.reserve(bundle.presets.size());
  for (std::size_t i = 0; i < bundle.presets.size(); ++i) out.presets.push_back(std::move((*item++)->revision_id));
  return out;
}

// The import of a converted bundle in the texts form, for a caller whose
// views come from `cache`: no item's value is built, and the view that
// answers it takes the records as they were checked.
live::ActionResult import_texts(live::ActionCall& call, library::Bundle& converted, view::ViewCache& cache) {
  CORE_TRY(CheckedBundle bundle, check_bundle(converted, ItemForm::texts, call.inputs.beside));
  const std::uint64_t now = call.wall_clock_ms();
  auto answer = save_change(
      call, ViewSide::here,
      [&](library::Data& working) { return commit_bundle(working, bundle, now, call.inputs.beside); },
      [&] { view::take_committed(cache, committed_records(converted, bundle)); });
  // What the commits leave of the bundle is freed after the answer where the
  // caller takes it.
  if (live::Done* done = call.inputs.done) done->others.push_back(std::make_shared<CheckedBundle>(std::move(bundle)));
  return answer;
}

// Without a view cache to take the records, the view reads every item's
// value, which is then built from the records rather than read back from
// its text.
live::ActionResult import_converted(live::ActionCall& call, library::Bundle& converted) {
  if (view::ViewCache* cache = kept_view_cache(call.inputs)) return import_texts(call, converted, *cache);
  CORE_TRY(CheckedBundle bundle, check_bundle(converted));
  return import_checked(call, std::move(bundle));
}

// Whether `bundle` would import as it stands: told from the document where
// it can be, else by its commits into a working copy, which is then dropped
// (after the answer where the caller takes it).
Result<void> would_import(live::ActionCall& call, CheckedBundle& bundle) {
  const std::uint64_t now = call.wall_clock_ms();
  if (applies_as_new(call.document(), bundle, now)) return ok();
  library::Data working = library::clone_library_document(call.document());
  CORE_CHECK(commit_bundle(working, bundle, now));
  if (live::Done* done = call.inputs.done) {
    done->stores.push_back(std::move(working.store));
    done->stores.push_back(std::move(working.scopes.store));
  }
  return ok();
}

live::ActionResult preview_checked(live::ActionCall& call, CheckedBundle bundle) {
  CORE_CHECK(would_import(call, bundle));
  return json::Value{{"items", bundle.items.size()}, {"validated", true}};
}

// The texts of the items of `checked`, the check of `bundle`, in the order
// checked: the commits take those texts as they stand.
std::vector<std::string_view> texts_in_order(const CheckedBundle& checked) {
  std::vector<std::string_view> texts;
  texts.reserve(checked.items_in_order.size());
  for (const CheckedItem* item : checked.items_in_order) texts.push_back(item->text);
  return texts;
}

// Those texts by kind, in the order of the bundle's own lists.
bandhelper::ItemTexts texts_of(const library::Bundle& bundle, std::span<const std::string_view> in_order) {
  std::span<const std::string_view> rest = in_order;
  const auto next = [&](std::size_t count) {
    const auto taken = rest.first(count);
    rest = rest.subspan(count);
    return taken;
  };
  bandhelper::ItemTexts texts;
  texts.songs = next(bundle.songs.size());
  texts.sets = next(bundle.sets.size());
  texts.presets = next(bundle.presets.size());
  texts.devices = next(bundle.devices.size());
  texts.source_layouts = next(bundle.source_layouts.size());
  return texts;
}

// The answer written from the texts the check wrote, for a caller that
// takes written answers; the outcome and the bundle go to the caller to be
// freed after the answer where it takes them.
live::ActionResult written_preview(live::ActionCall& call, bandhelper::ImportOutcome outcome, CheckedBundle bundle) {
  // The bundle (its keys, references and the texts the answer is made of)
  // is freed with the rest.
  const auto spent = std::make_shared<CheckedBundle>(std::move(bundle));
  CORE_CHECK(would_import(call, *spent));
  const std::vector<std::string_view> texts = texts_in_order(*spent);
  std::string text = bandhelper::outcome_text(outcome, texts_of(outcome.bundle, texts));
  if (live::Done* done = call.inputs.done) {
    done->others.push_back(std::make_shared<bandhelper::ImportOutcome>(std::move(outcome)));
    done->others.push_back(spent);
  }
  return json::written_answer(std::move(text));
}

}  // namespace

live::ActionResult import_songs(live::ActionCall& call) {
  CORE_CHECK(core::library::import_songs(call.live.library, call.body, call.inputs.platform, call.notes));
  return state_view(call);
}

live::ActionResult import_titles(live::ActionCall& call) {
  CORE_TRY(const TitleList list, read_title_list(call.body));
  CORE_CHECK(library::update_library(
      call.live.library, [&](library::Data& working) { return add_title_list(working, list, call.inputs.platform); }));
  return state_view(call);
}

live::ActionResult import_bundle(live::ActionCall& call) {
  CORE_TRY(CheckedBundle bundle, check_bundle(call.body, call.notes));
  return import_checked(call, std::move(bundle));
}

live::ActionResult preview_bundle(live::ActionCall& call) {
  CORE_TRY(CheckedBundle bundle, check_bundle(call.body, call.notes));
  return preview_checked(call, std::move(bundle));
}

// The outcome's bundle is one the converter made, with no notes of a reader.
live::ActionResult import_bandhelper(live::ActionCall& call) {
  if (const library::Converter* converter = call.inputs.bandhelper_converter) {
    CORE_TRY(const json::Value outcome, converted(*converter, call));
    CORE_TRY(CheckedBundle bundle, check_bundle(bundle_of(outcome), nullptr));
    return import_checked(call, std::move(bundle));
  }
  CORE_TRY(bandhelper::ImportOutcome outcome, own_conversion(call));
  live::ActionResult answer = import_converted(call, outcome.bundle);
  // The outcome (with the request it was read from) is freed after the
  // answer where the caller takes it.
  if (live::Done* done = call.inputs.done)
    done->others.push_back(std::make_shared<bandhelper::ImportOutcome>(std::move(outcome)));
  return answer;
}

// The outcome is answered only when its bundle would import as it stands.
live::ActionResult preview_bandhelper(live::ActionCall& call) {
  if (const library::Converter* converter = call.inputs.bandhelper_converter) {
    CORE_TRY(json::Value outcome, converted(*converter, call));
    CORE_TRY(CheckedBundle bundle, check_bundle(bundle_of(outcome), nullptr));
    CORE_CHECK(preview_checked(call, std::move(bundle)));
    return outcome;
  }
  CORE_TRY(bandhelper::ImportOutcome outcome, own_conversion(call));
  // A written answer is spliced from the texts, and its working copy dropped:
  // no item needs its value.
  const bool written = call.inputs.written_answers;
  CORE_TRY(CheckedBundle bundle,
           check_bundle(outcome.bundle, written ? ItemForm::texts : ItemForm::values, call.inputs.beside));
  if (written) return written_preview(call, std::move(outcome), std::move(bundle));
  CORE_TRY(library::ItemValues values,
           committed_values(library::clone_library_document(call.document()), std::move(bundle), call.wall_clock_ms()));
  return bandhelper::outcome_to_json(std::move(outcome), std::move(values));
}

}  // namespace core::actions
