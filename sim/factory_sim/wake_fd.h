#pragma once
// Stopping a simulator thread: it polls an eventfd beside its descriptors,
// so one counter bump wakes it wherever it waits.
#include <pthread.h>
#include <stdint.h>
#include <unistd.h>

#include <cerrno>

inline void wakeAndJoin(int wakeFd, pthread_t thread) {
  const uint64_t one = 1;
  ssize_t n;
  do {
    n = write(wakeFd, &one, sizeof(one));
  } while (n < 0 && errno == EINTR);
  pthread_join(thread, nullptr);
}
