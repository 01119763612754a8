#pragma once
// Work that outlives its caller: one new detached thread per job, which
// owns the job and destroys it when the job returns. Nobody joins it.
// Defined in the header: the simulated phone's servers use it as well, and
// it is no part of the library's interface.
#include <pthread.h>

#include <functional>
#include <memory>
#include <new>

// Starts `job` on a new detached thread; false, with the job destroyed in
// the caller's thread, when no thread could be started.
inline bool start_detached(std::function<void()> job) {
  using owned_job = std::function<void()>;
  std::unique_ptr<owned_job> owned(new (std::nothrow) owned_job(std::move(job)));
  if (!owned) return false;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    std::unique_ptr<owned_job> mine(static_cast<owned_job*>(arg));
    (*mine)();
    return nullptr;
  };
  const bool started = pthread_create(&thread, &attr, run, owned.get()) == 0;
  pthread_attr_destroy(&attr);
  if (started) owned.release();
  return started;
}
