/*
 * Starts the output service on the live library and wraps it for the shell. The start first checks
 * that the library is usable, then gathers the parts, starts the service and finally gives its
 * audio side a sample fetcher. The adapter then forwards the shell's calls to the service it
 * shares.
 */
#include "app/services/output_adapter.hpp"

#include "app/services/sample_fetch.hpp"
#include "app/services/unavailable.hpp"
#include "network/companion/ensure.hpp"
#include "output/service.hpp"
#include "output/titles/title_ports.hpp"
#include "platform/mdns/udp_browser.hpp"

namespace app {
namespace {

using core::json::Value;

class OutputAdapter final : public OutputService {
 public:
  explicit OutputAdapter(std::shared_ptr<output::OutputService> service) : service_(std::move(service)) {}
  core::Result<Value> handle_action(std::string_view path, const Value& body) override {
    return service_->handle_action(path, body);
  }
  core::Result<void> disarm() override { return service_->disarm(); }
  core::Result<Value> status_document() override { return service_->status_document(); }
  // The service reaches the same library through its own reference.
  core::Result<Value> on_song_selected(LibraryState&, std::string_view path, const Value& body) override {
    return service_->on_song_selected(path, body);
  }
  void on_sleep_change(bool asleep) override { service_->set_sleeping(asleep); }
  void watch_activity(std::function<bool()> is_suspended) override {
    service_->watch_activity(std::move(is_suspended));
  }

 private:
  std::shared_ptr<output::OutputService> service_;
};

}  // namespace

core::Result<std::shared_ptr<OutputService>> start_output_service(std::shared_ptr<LibraryState> library,
                                                                  const std::string& data_folder,
                                                                  core::text::PlatformInputs& inputs,
                                                                  std::shared_ptr<output::PeerGate> peer,
                                                                  std::weak_ptr<CloudWorker> cloud) {
  {
    // The inner block ends the library lock before the output starts, since the service receives
    // the same library and would otherwise start while this thread still holds it.
    auto access = library->lock();
    // This is a normal result rather than an error, so set-up goes on with an output that is
    // unavailable. The poison test comes first, so a poisoned guard is not followed.
    if (access.poisoned() || (*access)->live_library() == nullptr) return unavailable_output_service();
  }
  // `inputs` is handed over by address, so the caller must keep it alive for as long as the
  // service uses it.
  output::ServiceParts parts{library, std::move(peer), [] { return platform::mdns::make_udp_browser(); }, &inputs};
  parts.title_thread = true;
  parts.title_ports = output::titles::title_ports_from_environment();
  parts.ensure_recorder = [] {
    return network::companion::ensure_app_running(network::companion::CompanionApp::recorder);
  };
  CORE_TRY(auto service, output::OutputService::start(data_folder + "/output.json", std::move(parts)));
  // This has to follow the start, because both the audio object and the catalogue come from the
  // running service, and precede the move of `service` into the adapter.
  output::local_audio::install_sample_fetcher(
      *service->audio(), std::make_shared<CloudSampleFetcher>(std::move(cloud), service->audio()->catalogue));
  return std::shared_ptr<OutputService>(std::make_shared<OutputAdapter>(std::move(service)));
}

}  // namespace app
