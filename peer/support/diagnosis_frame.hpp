#pragma once
// The diagnostics message as it travels: its compact JSON form, its strict
// reader, the check every message passes before it is sent or merged, and
// the check of a diagnosis document that leaves or reaches this device.

#include <string>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "peer/base/diagnostics_store.hpp"

namespace peer::support {

// Members in declared order, no white space, a reply without a diagnosis
// with `diagnosis` null. Appends to `out`.
void write_frame(std::string& out, const Frame& frame);

// Each record as an object or as the array of its members in declared
// order; unknown and repeated members refused; only `diagnosis` may be left
// out (or null). `notes` may be null.
[[nodiscard]] core::json::Read<Frame> read_frame(const core::json::Value& value, const core::json::Annotations* notes);

// The encoded frame, or "Diagnosebericht ongeldig" when it cannot be encoded
// and "Peerdiagnosebericht ongeldig of te groot" unless it has protocol 1, at
// most one request and one reply and at most 17,408 bytes.
[[nodiscard]] core::Result<std::string> check_frame(const Frame& frame);

// The normalised diagnosis: the suite's diagnosis check, then protocol
// "divadi-diagnose-1" and at most 16,384 bytes of compact text ("Diagnosebericht
// ongeldig of te groot"). What is stored and sent is this copy, never the
// value handed in.
[[nodiscard]] core::Result<core::json::Value> check_diagnosis(const core::json::Value& value);

}  // namespace peer::support
