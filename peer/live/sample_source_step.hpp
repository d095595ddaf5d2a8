#pragma once
// The sample-source step: the two devices send each other the choice they
// offer, and each stores the other's when it belongs to its band and
// leader stamp and is newer than its own.

#include <memory>
#include <optional>
#include <string>

#include "core/json/record.hpp"
#include "network/sample_choice/choice.hpp"
#include "peer/steps/session_step.hpp"

namespace peer {

struct SampleSourceFrame {
  std::uint8_t sample_source = 1;
  std::optional<network::sample_choice::Choice> choice;  // null when none is offered
};

[[nodiscard]] std::string write_sample_source_frame(const SampleSourceFrame& frame);
// `sample_source` required, a missing `choice` read as null; the choice is
// read strictly but not checked here.
[[nodiscard]] core::json::Read<SampleSourceFrame> read_sample_source_frame(const core::json::Value& value,
                                                                           const core::json::Annotations* notes);

[[nodiscard]] std::unique_ptr<SessionStep> make_sample_source_step();

}  // namespace peer
