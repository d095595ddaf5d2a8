#pragma once
// The thread that puts the app to sleep: once a second it runs
// `AppActivity::tick`.
//
// It holds the record only weakly, so it never keeps it alive, and ends by
// itself once the record is gone. Destroying the ticker stops and joins its
// thread at once.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app/activity/activity.hpp"

namespace app {

class ActivityTicker {
 public:
  explicit ActivityTicker(std::weak_ptr<AppActivity> activity);
  ActivityTicker(const ActivityTicker&) = delete;
  ActivityTicker& operator=(const ActivityTicker&) = delete;
  ~ActivityTicker();

 private:
  void run(std::weak_ptr<AppActivity> activity);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace app
