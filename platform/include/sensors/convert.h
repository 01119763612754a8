#pragma once
// Conversions between the sensors HAL's C view (hardware/sensors.h) and the
// sensors 1.0 interface types. A sensor_t made by convertToSensor points into
// the texts of its SensorInfo and is valid only while that SensorInfo lives.
#include <android/hardware/sensors/1.0/types.h>
#include <hardware/sensors.h>

namespace android {
namespace hardware {
namespace sensors {
namespace V1_0 {
namespace implementation {

void convertFromSensor(const sensor_t& src, SensorInfo* dst);
void convertToSensor(const SensorInfo& src, sensor_t* dst);

// The payload travels in the member that the sensor type names.
void convertFromSensorEvent(const sensors_event_t& src, Event* dst);
void convertToSensorEvent(const Event& src, sensors_event_t* dst);

// False for a memory type or format that the C view does not know.
bool convertFromSharedMemInfo(const SharedMemInfo& memIn, sensors_direct_mem_t* memOut);
// The C rate value, or -1 for a level that the C view does not know.
int convertFromRateLevel(int32_t rate);

}  // namespace implementation
}  // namespace V1_0
}  // namespace sensors
}  // namespace hardware
}  // namespace android
