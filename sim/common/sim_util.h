#pragma once
// Small helpers the simulated phone, its services and the station tools
// share.
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <string>

namespace sim_util {

// Milliseconds on a monotonic clock.
inline long nowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// Creates the folders above `path` that are missing, with `mode`.
inline void makeParents(const std::string& path, mode_t mode) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), mode);
  }
}

// The value of a hexadecimal digit; -1 for any other character.
inline int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace sim_util
