#pragma once
// Stopping a simulator thread: it polls an eventfd beside its descriptors,
// so one counter bump wakes it wherever it waits.
#include <pthread.h>
#include <stdint.h>

#include "fd_util.h"

inline void wakeAndJoin(int wakeFd, pthread_t thread) {
  const uint64_t one = 1;
  write_fully(wakeFd, &one, sizeof(one));
  pthread_join(thread, nullptr);
}
