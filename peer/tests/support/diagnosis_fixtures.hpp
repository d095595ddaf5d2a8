/*
 * Builds the values the diagnosis tests share: time points at a fixed distance from one origin,
 * request ids, a complete diagnosis document and an app_status request. Tests hand the time points
 * to the code as creation times and as the current time, so an age limit is met to the second
 * without waiting. The builders return a new value on each call, which a test can alter without
 * touching another test.
 */
#pragma once
// Diagnosis documents and store entries for the diagnostics tests, and time
// points on a monotonic axis of their own.

#include <chrono>
#include <string>

#include "core/json/value.hpp"
#include "peer/base/diagnostics_store.hpp"

namespace peer::test {

// Ten hours after the clock's epoch, so that offsets into the past such as at(-3900) still lie
// after it.
inline const support::Clock::time_point t0{std::chrono::hours(10)};

inline support::Clock::time_point at(int seconds) { return t0 + std::chrono::seconds(seconds); }

// In UUID form, because merging drops a request whose id is no UUID.
inline const std::string request_id_1 = "11111111-1111-4111-8111-111111111111";
inline const std::string request_id_2 = "22222222-2222-4222-8222-222222222222";

// A document of this device's diagnostics as the suite builds it.
inline core::json::Value diagnosis(const std::string& member = "Anna", const std::string& version = "1.2.3",
                                   const std::string& latest = "1.2.4", const std::string& app = "zezododa") {
  return {{"protocol", "divadi-diagnose-1"},
          {"generated_at", 1'700'000'000},
          {"member", member},
          {"apps", core::json::Value::array({{{"app", app},
                                              {"version", version},
                                              {"latest_version", latest},
                                              {"platform", nullptr},
                                              {"available", false},
                                              {"network", core::json::Value::object()},
                                              {"mixer", core::json::Value::object()},
                                              {"recorder", core::json::Value::object()},
                                              {"mirl", core::json::Value::object()},
                                              {"logs", core::json::Value::array()}}})}};
}

inline support::Request request(const std::string& id, const std::string& from, const std::string& to,
                                const std::string& member = "Anna") {
  // The member stands between the two peers here, although it is the last parameter.
  return {id, "app_status", from, member, to};
}

}  // namespace peer::test
