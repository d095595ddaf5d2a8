// The web service's snapshot replies as a sync round reads them: the first
// byte makes the reply (as fuzz::service_reply reads it) to every request,
// the rest of the input is its body; the byte's bit 0x40 picks the road and
// 0x80 a reference that misses the body by one byte.
//
// Download (0x40 clear): the body as the snapshot of another device that the
// manifest lists at the body's own size and SHA-256. Read alone and read
// beside the library's store it has the same outcome: a store whose package
// text reads back alike, an unusable snapshot (always, for a reference that
// misses), or the same refusal, which only a reply that is missing, not 2xx
// or broken off gives. Merged by the round, a store is recorded as imported
// and an unusable one as unusable with the round's warning; a refusal
// records neither and leaves the library as it was.
//
// Upload (0x40 set): the body, where "$HASH" stands for the SHA-256 of this
// device's export, as the service's answer to the upload that the round
// makes over no snapshot online. An upload taken as confirmed is recorded,
// and its answer named the upload's hash.

#include <variant>

#include "cloud/messages.hpp"
#include "cloud/snapshots.hpp"
#include "core/crypto/sha256.hpp"
#include "core/json/reader.hpp"
#include "core/library/document.hpp"
#include "core/sync/package.hpp"
#include "fuzz/cloud_link.hpp"

namespace {

constexpr std::uint8_t upload_road = 0x40;
constexpr std::uint8_t missing_reference = 0x80;

using Outcome = cloud::Download;

const core::sync::Store& store_of(const fuzz::CloudLink& link) { return link.library->band.live.document().store; }

std::string document_text(const fuzz::CloudLink& link) {
  return core::library::library_document_to_text(link.library->band.live.document());
}

void check_same(const Outcome& alone, const Outcome& beside) {
  fuzz::require(alone.index() == beside.index(), "read beside the library's store, the outcome is the same");
  if (const auto* store = std::get_if<core::sync::Store>(&alone)) {
    fuzz::require(core::sync::export_text(*store) == core::sync::export_text(std::get<core::sync::Store>(beside)),
                  "the same store beside the library's");
    const auto again = core::sync::package_from_text(core::sync::export_value_text(*store));
    fuzz::require(again && core::sync::export_text(*again) == core::sync::export_text(*store),
                  "a store's package text reads back alike");
  }
  if (const auto* failure = std::get_if<core::Failure>(&alone))
    fuzz::require(!failure->message.empty() && failure->message == std::get<core::Failure>(beside).message,
                  "the same refusal beside the library's store");
}

void download(fuzz::CloudLink& link, const std::optional<cloud::Reply>& reply, bool missing) {
  const std::string body = reply ? reply->body : "";
  const cloud::Snapshot reference{core::crypto::sha256_hex(body), body.size() + (missing ? 1 : 0)};
  const auto settings = fuzz::CloudLink::settings();
  const auto alone = cloud::download_snapshot(link.shared, settings, "other", reference);
  const auto beside = cloud::download_snapshot(link.shared, settings, "other", reference, &store_of(link));
  check_same(alone, beside);
  const auto& request = link.service->requests.back();
  fuzz::require(request.method == "GET" && request.url == fuzz::CloudLink::url_of("snapshots/other/" + reference.hash),
                "the snapshot named by its reference");
  if (missing) fuzz::require(!std::holds_alternative<core::sync::Store>(alone), "a reference that misses is unusable");
  if (std::holds_alternative<core::Failure>(alone))
    fuzz::require(!reply || reply->status < 200 || reply->status > 299 || reply->broken,
                  "a refusal comes from the reply's status or its breaking off");

  const cloud::Manifest manifest{"divadi-cloud-1", "own", {{"other", "Bas", reference, std::nullopt}}, 6'291'456};
  cloud::RoundValues round{manifest, "", fuzz::CloudLink::now, false};
  const std::string before = document_text(link);
  const auto merged = cloud::merge_snapshots(link.shared, settings, 0, round);
  auto record = link.shared.state.lock();
  const bool imported = record->imported.contains("other");
  const bool unusable = record->unusable.contains("other");
  if (!merged) {
    fuzz::require(!imported && !unusable && document_text(link) == before,
                  "a refused merge records nothing and changes nothing");
    return;
  }
  if (std::holds_alternative<core::sync::Store>(alone)) {
    fuzz::require(imported && record->imported.at("other") == reference.hash && !unusable,
                  "a store merged is recorded as imported");
  } else {
    fuzz::require(unusable && !imported && round.warning == cloud::messages::unusable_snapshot,
                  "an unusable snapshot is recorded with the round's warning");
    fuzz::require(document_text(link) == before, "an unusable snapshot changes nothing");
  }
}

void upload(fuzz::CloudLink& link, const std::optional<cloud::Reply>& reply, const std::string& hash) {
  const cloud::Manifest manifest{"divadi-cloud-1", "own", {{"own", "Anna", std::nullopt, std::nullopt}}, 6'291'456};
  const cloud::RoundValues round{manifest, "", fuzz::CloudLink::now, false};
  const auto uploaded = cloud::upload_own_snapshot(link.shared, fuzz::CloudLink::settings(), 0, round);
  fuzz::require(link.service->requests.size() == 1, "one upload");
  const auto& request = link.service->requests.back();
  fuzz::require(request.method == "PUT" && request.url == fuzz::CloudLink::url_of("snapshot") &&
                    core::crypto::sha256_hex(request.body) == hash,
                "the device's export goes up");
  auto record = link.shared.state.lock();
  if (!uploaded) {
    fuzz::require(!uploaded.error().message.empty() && !record->imported.contains("own"),
                  "an upload not confirmed is not recorded");
    return;
  }
  fuzz::require(record->imported.contains("own") && record->imported.at("own") == hash,
                "a confirmed upload is recorded");
  const auto answer = core::json::read_document(reply->body, reply->body.size());
  const std::string* named = answer ? core::json::text_member(answer->value, "hash") : nullptr;
  fuzz::require(named != nullptr && *named == hash, "the confirmation names the upload's hash");
}

// The SHA-256 of the band library's export, as the upload sends it.
std::string export_hash(const fuzz::BandLibrary& band) {
  return core::crypto::sha256_hex(core::sync::export_value_text(band.live.document().store));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const fuzz::BandLibrary band;
  static const std::string hash = export_hash(band);
  std::string body(fuzz::text_of(data + 1, size - 1));
  const bool uploading = (data[0] & upload_road) != 0;
  if (uploading) body = fuzz::replaced(std::move(body), "$HASH", hash);
  const auto reply = fuzz::service_reply(data[0], std::move(body));
  fuzz::CloudLink link(band, {reply});
  if (uploading) {
    upload(link, reply, hash);
  } else {
    download(link, reply, (data[0] & missing_reference) != 0);
  }
  return 0;
}
