#include "utils/detached_thread.h"

#include <pthread.h>

#include <memory>
#include <new>

namespace {

void* runJob(void* arg) {
  std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(arg));
  (*job)();
  return nullptr;
}

}  // namespace

bool start_detached(std::function<void()> job) {
  std::unique_ptr<std::function<void()>> owned(new (std::nothrow)
                                                   std::function<void()>(std::move(job)));
  if (!owned) return false;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attr, &runJob, owned.get()) == 0;
  pthread_attr_destroy(&attr);
  if (started) owned.release();
  return started;
}
