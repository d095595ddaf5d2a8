#pragma once
// This program's side of the companion link: what its endpoint answers to
// the sibling apps, and the release of its `companion.json` at shutdown.
//
// The endpoint starts during set-up, before the app context exists, so its
// handlers reach the app through a `CompanionSlot` that set-up fills once the
// context is complete (and the window fills with its way to come forward).
// The slot holds the context weakly: the context owns the registration, and
// the endpoint's threads must not keep the context alive.

#include <functional>
#include <memory>
#include <mutex>

#include "core/result.hpp"
#include "network/companion/server.hpp"

namespace app {

struct AppContext;

class CompanionSlot {
 public:
  // Brings the window `main` forward; callable from any thread.
  using BringForward = std::function<core::Result<void>()>;

  void publish(const std::shared_ptr<AppContext>& context);
  // Headless there is none: opening then answers that the app is active.
  // Once a window was set, an empty one (the window is gone) makes opening
  // answer "Appvenster nog niet gereed".
  void set_window(BringForward bring_forward);

  // The context, or none before it is published or after it is gone.
  [[nodiscard]] std::shared_ptr<AppContext> context() const;
  // True once a context was published (it may be gone since).
  [[nodiscard]] bool published() const;
  [[nodiscard]] BringForward window() const;
  // True once a window was set, even when it is gone since.
  [[nodiscard]] bool windowed() const;

 private:
  mutable std::mutex mutex_;
  std::weak_ptr<AppContext> context_;
  bool published_ = false;
  BringForward bring_forward_;
  bool windowed_ = false;
};

// The three handlers over `slot`: questions ("diagnostics" and the support
// questions go to the support code), open (window forward, or headless the
// activity stamp) and wake (the activity stamp, which ends a sleep; "App
// sluit af; open de app opnieuw" when the app still sleeps afterwards).
[[nodiscard]] network::companion::Handlers companion_handlers(std::shared_ptr<CompanionSlot> slot);

}  // namespace app
