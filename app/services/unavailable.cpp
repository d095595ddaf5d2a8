/*
 * Serves the output service's interface without any output behind it: actions fail with a fixed
 * message, while the status succeeds and carries that same message as data. Only song selection
 * does real work, in the library. The object keeps no state, so its calls may come in any order.
 */
#include "app/services/unavailable.hpp"

#include <string>

#include "app/messages.hpp"

namespace app {
namespace {

core::json::Value not_available(std::string_view message) {
  return {{"enabled", false}, {"error", std::string(message)}};
}

class UnavailableOutput final : public OutputService {
 public:
  core::Result<core::json::Value> handle_action(std::string_view, const core::json::Value&) override {
    return core::fail(std::string(message::output_unavailable));
  }
  core::Result<void> disarm() override { return core::ok(); }
  core::Result<core::json::Value> status_document() override { return not_available(message::output_unavailable); }
  core::Result<core::json::Value> on_song_selected(LibraryState& library, std::string_view path,
                                                   const core::json::Value& body) override {
    // A library refusal passes on unchanged; of a successful outcome only the reply leaves.
    CORE_TRY(auto outcome, run_library_action(library, path, body, false));
    return std::move(outcome.reply);
  }
  void on_sleep_change(bool) override {}
};

}  // namespace

std::shared_ptr<OutputService> unavailable_output_service() { return std::make_shared<UnavailableOutput>(); }

}  // namespace app
