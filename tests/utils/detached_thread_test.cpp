/*
 * Checks that a detached job runs on another thread and that its captured state is freed
 * afterwards. The job holds a Witness whose destructor raises a flag in the shared Flags, and the
 * test waits for that flag.
 */
#include "utils/detached_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Set by the job's captured state when it is destroyed.
struct Flags {
  std::mutex lock;
  std::condition_variable changed;
  bool ran = false;
  bool destroyed = false;
  std::thread::id runner;
};

struct Witness {
  explicit Witness(std::shared_ptr<Flags> f) : flags(std::move(f)) {}
  ~Witness() {
    std::lock_guard<std::mutex> hold(flags->lock);
    flags->destroyed = true;
    flags->changed.notify_all();
  }
  std::shared_ptr<Flags> flags;
};

TEST(DetachedThread, JobRunsOnItsOwnThreadWhichDestroysIt) {
  auto flags = std::make_shared<Flags>();
  auto witness = std::make_shared<Witness>(flags);
  ASSERT_TRUE(start_detached([witness] {
    std::lock_guard<std::mutex> hold(witness->flags->lock);
    witness->flags->ran = true;
    witness->flags->runner = std::this_thread::get_id();
  }));
  witness.reset();  // the job holds the last reference now

  // The wait gives up the lock while it sleeps, which lets the job and the destructor take it. The
  // predicate also covers a job that finished before the wait began.
  std::unique_lock<std::mutex> hold(flags->lock);
  ASSERT_TRUE(
      flags->changed.wait_for(hold, std::chrono::seconds(5), [&] { return flags->destroyed; }));
  EXPECT_TRUE(flags->ran);
  EXPECT_NE(flags->runner, std::this_thread::get_id());
}

}  // namespace
