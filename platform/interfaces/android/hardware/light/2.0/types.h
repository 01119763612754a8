#pragma once
// Types of the lights service 2.0: the lights the factory tests drive, the
// state sent to one of them and the service's answer.
#include <stdint.h>

namespace android {
namespace hardware {
namespace light {
namespace V2_0 {

enum class Type : int32_t {
  BACKLIGHT = 0,
  BUTTONS = 2,
  BATTERY = 3,
};

enum class Flash : int32_t {
  NONE = 0,
};

enum class Brightness : int32_t {
  USER = 0,
};

enum class Status : int32_t {
  SUCCESS = 0,
  LIGHT_NOT_SUPPORTED = 1,
  UNKNOWN = 3,
};

struct LightState {
  uint32_t color;  // 0xAARRGGBB
  Flash flashMode;
  int32_t flashOnMs;
  int32_t flashOffMs;
  Brightness brightnessMode;
};

}  // namespace V2_0
}  // namespace light
}  // namespace hardware
}  // namespace android
