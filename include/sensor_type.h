#pragma once
// Sensor type numbers as the platform's sensors HAL numbers them, plus the
// vendor types of the SAR sensors. Every table that names a sensor uses these.
#include <stdint.h>

enum class SensorType : int32_t {
  kAccelerometer = 1,
  kMagneticField = 2,
  kGyroscope = 4,
  kLight = 5,
  kPressure = 6,
  kProximity = 8,
  kSar2 = 65610,        // 0x1004A, the second SAR sensor
  kSar = 33171005,      // 0x1FA263D, the first SAR sensor
  kSarAux = 33171055,   // 0x1FA266F, a SAR type with no calibration
};

// The number the HAL and the facade's int32_t parameters take.
constexpr int32_t sensor_type_number(SensorType type) { return static_cast<int32_t>(type); }
