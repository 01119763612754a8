#pragma once
// libutils Thread: a reference-counted object whose threadLoop() is called
// again and again on a thread of its own until it returns false or an exit
// is requested. While the thread runs it holds a strong reference to the
// object, so dropping every other reference does not free a running thread.
#include <pthread.h>
#include <stddef.h>
#include <stdint.h>

#include <condition_variable>
#include <mutex>

#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/ThreadDefs.h>

namespace android {

class Thread : virtual public RefBase {
 public:
  explicit Thread(bool canCallJava = true);
  virtual ~Thread();

  // Starts the thread. INVALID_OPERATION when it already runs,
  // UNKNOWN_ERROR when no thread could be created.
  virtual status_t run(const char* name, int32_t priority = PRIORITY_DEFAULT, size_t stack = 0);
  // Asks the loop to stop after the current threadLoop() call.
  virtual void requestExit();
  // requestExit() and join(); WOULD_BLOCK when called from the thread itself.
  status_t requestExitAndWait();
  // Waits until the thread has ended; WOULD_BLOCK when called from the thread itself.
  status_t join();
  bool isRunning() const;
  // The status readyToRun() returned on the last run.
  status_t readyToRunStatus() const;

 protected:
  bool exitPending() const;

 private:
  // Called once on the new thread before the first threadLoop(); anything
  // but OK ends the thread.
  virtual status_t readyToRun();
  // One turn of the loop; false ends the thread.
  virtual bool threadLoop() = 0;

  static void* entry(void* arg);

  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  mutable std::mutex mLock;
  std::condition_variable mEnded;
  bool mRunning;
  bool mExitPending;
  status_t mStatus;
  pthread_t mThread;
  // Keeps the object alive while its thread runs.
  sp<Thread> mHoldSelf;
};

}  // namespace android
