// The member-profile endpoint on the native road against what the web
// service answers, with the offline cache file as the input leaves it. The
// first byte picks the status (or no answer at all) and the method, the
// second whether the body broke off; the body runs to the first NUL byte,
// the cache file's text follows it.
//
// A document this program caches is of the asking member in the asking
// namespace; a 409 or 412 leaves the cache file as it was; an offline
// answer only comes for a GET without a reply, with the cached document.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/member_profile/endpoint.hpp"
#include "app/member_profile/profile_cache.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

using core::json::Value;
using namespace app::member_profile;

const std::string token = "divadi_token1_" + std::string(64, 'e');
constexpr long statuses[] = {200, 201, 304, 400, 404, 409, 412, 500};

class Answer final : public cloud::Transport {
 public:
  explicit Answer(std::optional<cloud::Reply> reply) : reply_(std::move(reply)) {}
  std::optional<cloud::Reply> send(const cloud::Request&, std::size_t) override { return reply_; }

 private:
  std::optional<cloud::Reply> reply_;
};

// A folder of this run's own, removed when the run ends.
struct Folder {
  Folder() { std::filesystem::create_directories(path); }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path =
      (std::filesystem::temp_directory_path() / ("divadi-fuzz-profile-" + std::to_string(::getpid()))).string();
};

const std::string& folder() {
  static const Folder made;
  return made.path;
}

std::string cache_text() {
  std::ifstream in(folder() + "/" + std::string(cache_file_name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void require_own(const std::optional<Value>& document, const char* property) {
  if (!document) return;
  fuzz::require(document->is_object() && document->value("member", "") == "Anna" &&
                    document->value("namespace", "") == "divadi",
                property);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto text = fuzz::text_of(data + 2, size - 2);
  const auto split = text.find('\0');
  const auto body = text.substr(0, split);
  const auto cache = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
  std::ofstream(folder() + "/" + std::string(cache_file_name), std::ios::binary | std::ios::trunc) << cache;

  const bool answered = (data[0] & 0x80) == 0;
  const long status = statuses[data[0] % std::size(statuses)];
  const bool put = (data[0] & 0x40) != 0;
  const Value request = put ? Value{{"method", "PUT"},
                                    {"if_match", "\"4\""},
                                    {"body", {{"protocol", "divadi-member-profile-1"}, {"data", Value::object()}}}}
                            : Value{{"method", "GET"}};
  std::optional<cloud::Reply> reply;
  if (answered) reply = cloud::Reply{status, std::nullopt, std::string(body), (data[1] & 1) != 0};
  const ProfileService service{[&] { return std::make_shared<Answer>(reply); },
                               [] { return Value{{"via_bridge", false}}; }};
  const std::string before = cache_text();
  const auto result = handle_member_profile(service, folder(), token, "Anna", "divadi", std::nullopt, request);
  const auto cached = read_profile_cache(folder(), token, "Anna", "divadi", "native");
  if (answered && (status == 409 || status == 412)) fuzz::require(cache_text() == before, "a 409 or 412 keeps the cache");
  if (cache_text() != before) require_own(cached, "what is cached is the member's");
  if (!result || !result->contains("offline")) return 0;
  fuzz::require(!answered && !put, "offline only for a GET without an answer");
  fuzz::require(cached && result->at("cached") == *cached, "the offline document is the cached one");
  return 0;
}
