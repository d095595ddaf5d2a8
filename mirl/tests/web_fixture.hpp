/*
 * Builds a web assistant state for tests from a file path and a clock with settable times, with
 * defaults for the store, the access callback and the service name. Keys and conversation ids are
 * made from small numbers, so a test can name the same one again.
 */
#pragma once
// A web assistant state on a scratch folder with a clock the test turns.

#include <memory>
#include <string>

#include "mirl/web/state.hpp"
#include "network/tests/companion/environment.hpp"

namespace mirl::test {

struct FakeClock {
  std::uint64_t unix_seconds = 1'800'000'000;
  std::chrono::steady_clock::time_point monotonic = std::chrono::steady_clock::time_point(std::chrono::hours(1));

  // Both callbacks read through `this`, so a changed field shows at the next reading, and the
  // clock must outlive the state and not be moved.
  web::WebClock clock() {
    return {[this] { return unix_seconds; }, [this] { return monotonic; }};
  }
};

inline std::string key_of(int n) {
  std::string key = std::to_string(n);
  return std::string(64 - key.size(), 'a') + key;
}

inline std::string conversation_of(int n) {
  // Room for 36 characters and the closing zero; n = 1 gives 00000001-0000-4000-8000-000000000001.
  char text[37];
  std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012d", n, n);
  return text;
}

inline std::shared_ptr<web::WebAssistantState> make_state(const std::string& path, FakeClock& clock,
                                                          web::Store store = {}, web::ServiceAccessCallback access = {},
                                                          std::string service_name = "setlist") {
  if (!access)
    access = [] {
      return core::Result<web::ServiceAccess>(web::ServiceAccess{"https://divadi.nl", "tok", "Bandtoestel"});
    };
  return std::make_shared<web::WebAssistantState>(path, std::move(service_name), std::move(store), std::move(access),
                                                  clock.clock());
}

}  // namespace mirl::test
