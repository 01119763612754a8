// libutils Thread on POSIX threads. The thread is detached; join() waits on
// a condition that the thread signals as its last use of the object.
#include <utils/Thread.h>

#include <string.h>

namespace android {

Thread::Thread(bool /*canCallJava*/)
    : mRunning(false), mExitPending(false), mStatus(OK), mThread(), mHoldSelf() {}

Thread::~Thread() {}

status_t Thread::readyToRun() { return OK; }

status_t Thread::run(const char* name, int32_t /*priority*/, size_t stack) {
  std::lock_guard<std::mutex> guard(mLock);
  if (mRunning) return INVALID_OPERATION;
  mStatus = OK;
  mExitPending = false;
  mHoldSelf = this;

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stack != 0) pthread_attr_setstacksize(&attr, stack);
  int rc = pthread_create(&mThread, &attr, &Thread::entry, this);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    mHoldSelf.clear();  // safe: the caller still holds a reference to run()
    return UNKNOWN_ERROR;
  }
  mRunning = true;
  if (name != nullptr && name[0] != '\0') {
    char shortName[16];  // the kernel keeps 15 characters
    strncpy(shortName, name, sizeof(shortName) - 1);
    shortName[sizeof(shortName) - 1] = '\0';
    pthread_setname_np(mThread, shortName);
  }
  return OK;
}

void* Thread::entry(void* arg) {
  Thread* self = static_cast<Thread*>(arg);
  sp<Thread> strong;
  {
    // run() still holds the lock until mRunning is set.
    std::lock_guard<std::mutex> guard(self->mLock);
    strong = self->mHoldSelf;
    self->mHoldSelf.clear();
  }

  status_t status = self->readyToRun();
  {
    std::lock_guard<std::mutex> guard(self->mLock);
    self->mStatus = status;
  }
  if (status == OK) {
    while (!self->exitPending()) {
      if (!self->threadLoop()) break;
    }
  }

  {
    std::lock_guard<std::mutex> guard(self->mLock);
    self->mExitPending = true;
    self->mRunning = false;
    self->mEnded.notify_all();
  }
  // May delete the object; nothing touches it afterwards.
  strong.clear();
  return nullptr;
}

void Thread::requestExit() {
  std::lock_guard<std::mutex> guard(mLock);
  mExitPending = true;
}

status_t Thread::requestExitAndWait() {
  requestExit();
  return join();
}

status_t Thread::join() {
  std::unique_lock<std::mutex> lock(mLock);
  if (mRunning && pthread_equal(mThread, pthread_self())) return WOULD_BLOCK;
  mEnded.wait(lock, [this] { return !mRunning; });
  return mStatus;
}

bool Thread::isRunning() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mRunning;
}

status_t Thread::readyToRunStatus() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mStatus;
}

bool Thread::exitPending() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mExitPending;
}

}  // namespace android
