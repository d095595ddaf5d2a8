/*
 * Runs a named operation by walking a constant table of names and function pointers and calling
 * the first match with the input and the platform inputs. Operations that need only the input are
 * wrapped to fit the table's one signature. Each gives a text or an error, which the entry point
 * turns into a status and an output. Nothing here is kept between calls; the library operations
 * keep their own last snapshot.
 */
#include "core/browser/calls.hpp"

#include <array>

#include "core/agenda/event_json.hpp"
#include "core/agenda/ics/import_ics.hpp"
#include "core/browser/library_calls.hpp"
#include "core/browser/messages.hpp"
#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "core/library/save.hpp"
#include "core/result.hpp"

namespace core::browser {
namespace {

using Operation = Result<std::string> (*)(std::string_view input, text::PlatformInputs& platform);

Result<std::string> canonical(std::string_view input, text::PlatformInputs&) {
  // The largest JSON that the browser core holds is the library document.
  const auto value = json::read(input, library::max_library_bytes);
  // Too much input and malformed input get different messages, so the reader's over_limit flag
  // decides which.
  if (!value) return fail(value.error().over_limit ? messages::json_too_large : messages::json_invalid);
  return json::canonical_text(*value);
}

Result<std::string> sha256(std::string_view input, text::PlatformInputs&) { return crypto::sha256_hex(input); }

// The operations that need no platform inputs, in the table's shape.
template <Result<std::string> (*run)(std::string_view)>
Result<std::string> pure(std::string_view input, text::PlatformInputs&) {
  // `run` is a template argument, so each wrapped operation becomes a plain function whose address
  // fits the constexpr table.
  return run(input);
}

Result<std::string> fresh_snapshot(std::string_view, text::PlatformInputs& platform) { return new_snapshot(platform); }

Result<std::string> import_ics(std::string_view input) {
  CORE_TRY(const auto events, agenda::import_ics(input));
  // Made an array from the start: a calendar without events then answers [] and not null.
  json::Value list = json::Value::array();
  for (const auto& event : events) list.push_back(agenda::event_to_json(event));
  return json::canonical_text(list);
}

// `name` views a string literal, which lives as long as the program.
struct Entry {
  std::string_view name;
  Operation run;
};

// Constant-initialised: the module has no constructors to run.
constexpr std::array<Entry, 15> operations = {{
    {"canonical", canonical},
    {"sha256", sha256},
    {"import_ics", pure<import_ics>},
    {"library/new", fresh_snapshot},
    {"library/request", library_request},
    {"library/request_lean", library_request_lean},
    {"library/request_digest", library_request_digest},
    {"library/digest", pure<library_digest_of>},
    {"library/follow", library_follow},
    {"library/raw_store", pure<library_raw_store>},
    {"library/import_store", library_import_store},
    {"library/import_checked", library_import_checked},
    {"library/import_checked_digest", library_import_checked_digest},
    {"leadership/check", pure<check_leadership>},
    {"store/check", pure<check_store>},
}};

}  // namespace

Answer call(std::string_view operation, std::string_view input, text::PlatformInputs& platform) {
  for (const auto& entry : operations) {
    // Names match byte for byte: "library" does not find "library/new".
    if (entry.name != operation) continue;
    auto result = entry.run(input, platform);
    // A failed operation hands over only its message, as the output.
    if (!result) return {Status::failed, result.take_error().message};
    return {Status::ok, std::move(result).value()};
  }
  return {Status::unknown_operation, {}};
}

}  // namespace core::browser
