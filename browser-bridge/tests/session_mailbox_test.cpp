#include "browser-bridge/server/session_mailbox.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <boost/asio/io_context.hpp>

#include "platform/threads/task_pool.hpp"

namespace browser_bridge::server {
namespace {

// A pool result for a session that has gone is dropped, also once the
// session's runtime is destroyed, and never runs.
TEST(SessionMailbox, ResultAfterTheSessionIsDropped) {
  platform::TaskPool pool(1, "mailbox-test");
  auto io = std::make_unique<boost::asio::io_context>(1);
  auto mailbox = std::make_shared<SessionMailbox>(io->get_executor());
  std::atomic<int> ran{0};
  ASSERT_TRUE(mailbox->deliver([&] { ++ran; }));
  io->run();
  EXPECT_EQ(ran, 1);

  std::atomic<bool> release{false};
  std::atomic<int> delivered{-1};
  ASSERT_TRUE(pool.post([&, mailbox] {
    while (!release) std::this_thread::yield();
    delivered = mailbox->deliver([&] { ++ran; }) ? 1 : 0;
  }));
  mailbox->close();  // the session ends while its work still runs
  io.reset();
  release = true;
  pool.stop();
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace browser_bridge::server
