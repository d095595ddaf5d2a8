#pragma once
// The agenda channel's frames without I/O: the cache frame text that is both
// sent and hashed, its digest, the opening `Version` frame with its check,
// and the readers of both frames.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/agenda/event.hpp"
#include "core/json/record.hpp"
#include "core/result.hpp"

namespace peer::agenda {

struct Version {
  std::uint8_t agenda = 1;
  std::string digest;  // 64 hexadecimal digits
  bool operator==(const Version&) const = default;
};

// `null` without a cache, else the cache in its compact text form;
// "Agenda ongeldig" when a text in it is no UTF-8.
[[nodiscard]] core::Result<std::string> agenda_events_to_json(const std::optional<core::agenda::Cache>& cache);

// Lower-case hexadecimal SHA-256 of the cache frame text.
[[nodiscard]] std::string agenda_digest(std::string_view cache_text);

// {"agenda":1,"digest":"..."}.
[[nodiscard]] std::string version_text(const Version& version);
// Both members required, none unknown or repeated; "Netwerkgegevens niet
// herkend" otherwise.
[[nodiscard]] core::Result<Version> read_version(std::string_view text);
// The record that `read_version` reads, from the message's JSON value.
[[nodiscard]] core::json::Read<Version> read_version_record(const core::json::Value& value,
                                                            const core::json::Annotations* notes);
// Protocol 1 and a digest of 64 hexadecimal digits in either case;
// "Agendaversie ongeldig" otherwise.
[[nodiscard]] core::Result<void> check_version(const Version& version);

// `null` as none, or a cache whose events carry every member but `set_id`;
// "Netwerkgegevens niet herkend" otherwise.
[[nodiscard]] core::Result<std::optional<core::agenda::Cache>> read_cache_frame(std::string_view text);

}  // namespace peer::agenda
