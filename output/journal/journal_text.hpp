#pragma once
// output-journal.json as text: compact, members in declared order.

#include <string>
#include <string_view>

#include "core/result.hpp"
#include "output/journal/journal.hpp"

namespace output::journal {

// Fails with "Verzendregistratie ongeldig" only when a text is not UTF-8,
// so that the journal never writes what it could not read back.
[[nodiscard]] core::Result<std::string> journal_json(const Journal& journal);

// The bytes `journal_json` gives for one job, which it writes only when
// every text in it is UTF-8.
[[nodiscard]] std::string job_json(const Job& job);
[[nodiscard]] bool is_writable(const Job& job);

enum class TextFault {
  damaged,  // not one JSON value, or a reading rule broken
  invalid,  // readable, but a validity rule broken
};

// Objects with exactly their keys (unknown, repeated and, but for the
// optional ones, missing keys refused) or arrays of exactly their values,
// whole numbers within each field's width, hosts in dotted decimal; then the
// validity rules: at most 64 jobs, UUID ids and events, at most 1024 packets,
// sent <= attempted <= packets, a known phase.
[[nodiscard]] core::Expected<Journal, TextFault> journal_from_text(std::string_view text);

}  // namespace output::journal
