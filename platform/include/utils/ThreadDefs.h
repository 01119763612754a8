#pragma once
// Thread priorities of libutils (nice values). The host runs every thread
// at the default priority; the value is only recorded.
#include <stdint.h>

namespace android {

enum {
  PRIORITY_LOWEST = 19,
  PRIORITY_BACKGROUND = 10,
  PRIORITY_NORMAL = 0,
  PRIORITY_FOREGROUND = -2,
  PRIORITY_DISPLAY = -4,
  PRIORITY_URGENT_DISPLAY = -8,
  PRIORITY_AUDIO = -16,
  PRIORITY_URGENT_AUDIO = -19,
  PRIORITY_HIGHEST = -20,
  PRIORITY_DEFAULT = PRIORITY_NORMAL,
};

}  // namespace android
