#pragma once
// The names in the sensors service's calibration registry, which the service
// writes and the library reads: per sensor an entry file named
// "<prefix>_<sensor name up to its first space>" ("_leak" appended for the
// light sensor's leak variant), which names the sensor's calibration file in
// the same directory.
#include <stdint.h>

#include "sensor_type.h"

// The registry directory.
constexpr const char* kSensorRegistryDir = "/mnt/vendor/persist/sensors/registry/registry/";
// Appended to the light sensor's entry name for its leak calibration.
constexpr const char* kSensorRegistryLeakSuffix = "_leak";

// The entry file name's prefix of a sensor type ("sensor_devinfo.gsensor"
// for the accelerometer); null for a type without calibration items.
constexpr const char* registry_entry_prefix(int32_t type) {
  switch (static_cast<SensorType>(type)) {
    case SensorType::kAccelerometer: return "sensor_devinfo.gsensor";
    case SensorType::kGyroscope: return "sensor_devinfo.gyro";
    case SensorType::kLight: return "sensor_devinfo.als";
    case SensorType::kProximity: return "sensor_devinfo.ps";
    default: return nullptr;
  }
}
