// A device's join as the onboarding service answers it: the reply to the
// join request, then the reply to a poll with, once approved, its delivery.
// The first byte sets up the device (a member file, a suite profile, an
// approval already applied, a library changed since the request); the
// start reply runs to the first NUL byte, the poll reply follows it.
//
// A refused reply leaves every file of the data folder as it was; the
// request kept is the reply, without what it says of the join's progress,
// with the device's own two members, and reads back alike; a carried-out approval leaves the member file, the pending
// record and the suite profile of the delivered member, which the member
// file's reader gives back, and a later poll answers without the service.

#include <filesystem>
#include <map>

#include "app/onboarding/adoption.hpp"
#include "app/onboarding/cloud_fingerprint.hpp"
#include "app/onboarding/join_poll.hpp"
#include "app/onboarding/join_request.hpp"
#include "app/onboarding/member_file.hpp"
#include "app/tests/fakes.hpp"
#include "browser-bridge/onboarding/messages.hpp"
#include "browser-bridge/onboarding/pending_file.hpp"
#include "browser-bridge/onboarding/service_client.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"
#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"
#include "fuzz/fuzz_support.hpp"
#include "network/suite/store.hpp"
#include "peer/base/messages.hpp"

namespace {

using core::json::Value;
using namespace app::onboarding;
using browser_bridge::testing::ScratchFolder;

constexpr const char* installation = "11111111-2222-4333-8444-555555555555";
constexpr const char* profile_device = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";

enum Setup : std::uint8_t {
  member_file = 1,     // an unapplied member file ...
  member_joris = 2,    // ... of Joris instead of Anna
  suite_profile = 4,   // a suite profile of Anna
  applied_before = 8,  // a poll that stopped after carrying out an approval of Joris
  library_changed = 16,
};

const std::string& folder() {
  static const ScratchFolder made;
  static const std::string path = made.path("data");
  return path;
}

using Files = std::map<std::string, std::string>;

Files files() {
  Files out;
  for (const auto& entry : std::filesystem::directory_iterator(folder()))
    out[entry.path().filename().string()] = ScratchFolder::read(entry.path().string());
  return out;
}

// The service as the device's client hands its replies on: a body that is
// not JSON is refused, "complete" is taken.
struct Service {
  std::string_view start_reply;
  std::string_view poll_reply;
  int polls = 0;

  core::Result<Value> answer(std::string_view action) {
    if (action == "complete") return Value::object();
    if (action == "poll") ++polls;
    const auto text = action == "poll" ? poll_reply : start_reply;
    auto value = core::json::read(text, browser_bridge::onboarding::max_reply_body_bytes);
    if (!value) return core::fail(browser_bridge::onboarding::messages::service_unavailable);
    return std::move(value).value();
  }
};

struct Device {
  explicit Device(std::string_view start_reply, std::string_view poll_reply) : service{start_reply, poll_reply} {
    static_cast<app::testing::FakeLibrary&>(**library->lock()).id = installation;
    peer->action_failure = peer::messages::make_code_first;  // no band code yet: any band may be joined
  }

  OnboardingServices services() {
    OnboardingServices out{folder(), library, cloud, peer, {nullptr, "Webbrug start niet"}, nullptr};
    out.online.run_action = [this](const std::string&, std::string_view action, const Value&) {
      return service.answer(action);
    };
    out.online.prepare_action = [](const std::string&, std::string_view, const Value&) -> core::Result<Value> {
      return Value{{"public_key", "sleutel"}};
    };
    out.online.leader_library = [](const Value&) -> core::Result<core::sync::Store> {
      return core::sync::Store(std::string(core::sync::store_format), "band");
    };
    return out;
  }

  Service service;
  std::shared_ptr<app::testing::Events> events = std::make_shared<app::testing::Events>();
  std::shared_ptr<app::LibraryState> library =
      std::make_shared<app::LibraryState>(std::make_unique<app::testing::FakeLibrary>(events));
  std::shared_ptr<app::testing::FakeCloud> cloud = std::make_shared<app::testing::FakeCloud>(events);
  std::shared_ptr<app::testing::FakePeer> peer = std::make_shared<app::testing::FakePeer>(events);
};

void set_up(std::uint8_t setup) {
  std::filesystem::remove_all(folder());
  std::filesystem::create_directories(folder());
  const char* member = (setup & member_joris) != 0 ? "Joris" : "Anna";
  if ((setup & member_file) != 0)
    ScratchFolder::write(folder() + "/" + member_file_name,
                         R"({"applied":false,"id":"x","member":")" + std::string(member) + "\"}");
  if ((setup & suite_profile) != 0)
    fuzz::require(network::save_suite_profile(folder(), {1, 0, "divadi", "Anna", installation, profile_device}).ok(),
                  "the suite profile is stored");
}

// What "start" keeps and answers for a reply it took.
void check_start(const Value& reply, const core::Result<Value>& result, const Files& before) {
  if (!result) {
    // Only a request code that cannot be shown fails once the request is kept.
    if (files() == before) return;
    fuzz::require(core::json::text_member(reply, "request") != nullptr, "a refused start reply changes nothing");
  } else {
    Value expected{{"id", member_or_null(reply, "id")},
                   {"state", member_or_null(reply, "state")},
                   {"expires_at", member_or_null(reply, "expires_at")}};
    if (core::json::text_member(reply, "request") != nullptr) {
      fuzz::require(result->contains("qr") && (*result)["qr"].is_string(), "a request code comes as a picture");
      expected["qr"] = (*result)["qr"];
      expected["verification"] = core::crypto::sha256_hex("sleutel").substr(0, 8);
    }
    fuzz::require(*result == expected,
                  "start answers the reply's id, state and expiry, and for a request code its picture");
    Files others = files();
    others.erase("onboarding-pending.json");
    fuzz::require(others == before, "start keeps the request alone");
  }
  Value kept = reply.is_null() ? Value::object() : reply;
  for (const char* own : {"applied", "complete", "member"}) kept.erase(own);
  kept["cloud_fingerprint"] = link_fingerprint(nullptr, nullptr);
  kept["original_revision"] = "0";
  const auto loaded = browser_bridge::onboarding::load_pending(folder());
  fuzz::require(loaded && *loaded == kept, "the request kept is the reply with the device's members");
}

void check_approved(Device& device, const Value& pending, const Value& result, const Files& before) {
  const std::string member = result["member"].get<std::string>();
  const std::string id = pending["id"].get<std::string>();
  if (const auto old = before.find(member_file_name); old != before.end()) {
    const auto value = core::json::read(old->second, old->second.size());
    const std::string* recorded = value ? core::json::text_member(*value, "member") : nullptr;
    fuzz::require(recorded == nullptr || *recorded == member, "a member file of another member is kept");
  }
  fuzz::require(files()[member_file_name] ==
                    core::json::canonical_text(Value{{"applied", true}, {"id", id}, {"member", member}}),
                "the member file records the delivered member");
  Value marked = pending;
  marked["applied"] = true;
  marked["member"] = member;
  marked["complete"] = true;
  fuzz::require(*browser_bridge::onboarding::load_pending(folder()) == marked,
                "the pending record gains applied, member and complete only");
  const network::Profile expected{1, 0, "divadi", member, installation, id};
  const auto stored = network::load_suite_profile(folder());
  fuzz::require(stored && *stored && network::suite_identity_eq(**stored, expected),
                "the suite profile is the delivered member's");
  const auto fixed = read_member_file(folder(), installation);
  fuzz::require(fixed && *fixed && network::suite_identity_eq(**fixed, expected),
                "the fixed user read back is the delivered member");
  const int polls = device.service.polls;
  auto services = device.services();
  const auto again = poll_join(services);
  fuzz::require(again && *again == result && device.service.polls == polls,
                "a complete join answers again without the service");
}

void check_poll(Device& device, const Value& reply, const core::Result<Value>& result, const Value& pending,
                const Files& before) {
  if (!result) {
    fuzz::require(files() == before, "a refused poll reply changes nothing");
    return;
  }
  const std::string* state = core::json::text_member(reply, "state");
  if (state == nullptr || *state != "approved") {
    fuzz::require(files() == before, "a poll before the approval changes nothing");
    fuzz::require(*result == Value({{"id", pending["id"]},
                                    {"state", member_or_null(reply, "state")},
                                    {"member", member_or_null(reply, "member")}}),
                  "a poll before the approval answers the reply's state and member");
    return;
  }
  fuzz::require(*result == Value({{"state", "complete"},
                                  {"member", member_or_null(member_or_null(reply, "delivery"), "member")},
                                  {"welcome", true}}),
                "an approved poll welcomes the delivered member");
  check_approved(device, pending, *result, before);
}

void poll(Device& device, std::uint8_t setup) {
  auto pending = browser_bridge::onboarding::load_pending(folder());
  if (!pending || core::json::text_member(*pending, "id") == nullptr) return;
  if ((setup & applied_before) != 0) {
    // As the approval leaves them when the poll stops right after it.
    const std::string& id = (*pending)["id"].get_ref<const std::string&>();
    fuzz::require(write_member_file(folder(), Value{{"applied", true}, {"id", id}, {"member", "Joris"}}).ok(),
                  "the member file is written");
    (*pending)["applied"] = true;
    (*pending)["member"] = "Joris";
    fuzz::require(browser_bridge::onboarding::save_pending(folder(), *pending).ok(), "the request is kept");
  }
  if ((setup & library_changed) != 0)
    fuzz::require(app::run_library_action(*device.library, "song/edit", Value{{"change", true}}, false).ok(),
                  "the library changes");
  const Files before = files();
  auto reply = core::json::read(device.service.poll_reply, browser_bridge::onboarding::max_reply_body_bytes);
  auto services = device.services();
  const auto result = poll_join(services);
  check_poll(device, reply ? *reply : Value(), result, *pending, before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto text = fuzz::text_of(data + 1, size - 1);
  const auto split = text.find('\0');
  Device device(text.substr(0, split), split == std::string_view::npos ? std::string_view() : text.substr(split + 1));
  set_up(data[0]);
  const Files before = files();
  auto services = device.services();
  const auto started = start_join(services, Value::object());
  const auto reply = core::json::read(device.service.start_reply, browser_bridge::onboarding::max_reply_body_bytes);
  if (!reply || (!reply->is_object() && !reply->is_null())) {
    fuzz::require(!started && files() == before, "a start reply that is no object changes nothing");
    return 0;
  }
  check_start(*reply, started, before);
  if (started && split != std::string_view::npos) poll(device, data[0]);
  return 0;
}
