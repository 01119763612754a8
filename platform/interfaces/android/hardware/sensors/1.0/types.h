/*
 * Defines plain data that carries sensor descriptors, events and direct-report memory between the
 * interface and the C view. Most enums take their values from the C constants, so a number means
 * the same on both sides. An Event is a tagged record: its sensorType must be set to match the
 * payload member written, because the union itself keeps no trace of it.
 */
#pragma once
// Types of the sensors HAL 1.0: the sensor descriptor the HAL and the sensor
// manager list, one event, the direct-report memory and rate values. The
// numbers are those of the C view (hardware/sensors.h).
#include <stdint.h>

#include <hardware/sensors.h>
#include <hidl/HidlSupport.h>

namespace android {
namespace hardware {
namespace sensors {
namespace V1_0 {

// Failures are negative here, while the sensor manager's own Result uses positive codes (BAD_VALUE
// is -22 here and 5 there), so the two must not be compared by number.
enum class Result : int32_t {
  OK = 0,
  PERMISSION_DENIED = -1,
  NO_MEMORY = -12,
  BAD_VALUE = -22,
  INVALID_OPERATION = -38,
};

// The fixed int32_t base lets a variable hold a number that has no enumerator, so a switch over
// the type needs a default branch.
enum class SensorType : int32_t {
  META_DATA = SENSOR_TYPE_META_DATA,
  ACCELEROMETER = SENSOR_TYPE_ACCELEROMETER,
  MAGNETIC_FIELD = SENSOR_TYPE_MAGNETIC_FIELD,
  ORIENTATION = SENSOR_TYPE_ORIENTATION,
  GYROSCOPE = SENSOR_TYPE_GYROSCOPE,
  LIGHT = SENSOR_TYPE_LIGHT,
  PRESSURE = SENSOR_TYPE_PRESSURE,
  PROXIMITY = SENSOR_TYPE_PROXIMITY,
  GRAVITY = SENSOR_TYPE_GRAVITY,
  LINEAR_ACCELERATION = SENSOR_TYPE_LINEAR_ACCELERATION,
  ROTATION_VECTOR = SENSOR_TYPE_ROTATION_VECTOR,
  RELATIVE_HUMIDITY = SENSOR_TYPE_RELATIVE_HUMIDITY,
  AMBIENT_TEMPERATURE = SENSOR_TYPE_AMBIENT_TEMPERATURE,
  MAGNETIC_FIELD_UNCALIBRATED = SENSOR_TYPE_MAGNETIC_FIELD_UNCALIBRATED,
  GAME_ROTATION_VECTOR = SENSOR_TYPE_GAME_ROTATION_VECTOR,
  GYROSCOPE_UNCALIBRATED = SENSOR_TYPE_GYROSCOPE_UNCALIBRATED,
  STEP_COUNTER = SENSOR_TYPE_STEP_COUNTER,
  GEOMAGNETIC_ROTATION_VECTOR = SENSOR_TYPE_GEOMAGNETIC_ROTATION_VECTOR,
  ACCELEROMETER_UNCALIBRATED = SENSOR_TYPE_ACCELEROMETER_UNCALIBRATED,
  DEVICE_PRIVATE_BASE = SENSOR_TYPE_DEVICE_PRIVATE_BASE,
};

enum class SensorStatus : int8_t {
  NO_CONTACT = SENSOR_STATUS_NO_CONTACT,
  UNRELIABLE = SENSOR_STATUS_UNRELIABLE,
  ACCURACY_LOW = SENSOR_STATUS_ACCURACY_LOW,
  ACCURACY_MEDIUM = SENSOR_STATUS_ACCURACY_MEDIUM,
  ACCURACY_HIGH = SENSOR_STATUS_ACCURACY_HIGH,
};

enum class MetaDataEventType : uint32_t {
  // The leading :: names the global C constant. It must be a real constant, as a macro of that
  // name would be expanded on both sides and fail to compile.
  META_DATA_FLUSH_COMPLETE = ::META_DATA_FLUSH_COMPLETE,
};

enum class RateLevel : int32_t {
  STOP = SENSOR_DIRECT_RATE_STOP,
  NORMAL = SENSOR_DIRECT_RATE_NORMAL,
  FAST = SENSOR_DIRECT_RATE_FAST,
  VERY_FAST = SENSOR_DIRECT_RATE_VERY_FAST,
};

enum class SharedMemType : int32_t {
  ASHMEM = SENSOR_DIRECT_MEM_TYPE_ASHMEM,
  GRALLOC = SENSOR_DIRECT_MEM_TYPE_GRALLOC,
};

enum class SharedMemFormat : int32_t {
  SENSORS_EVENT = SENSOR_DIRECT_FMT_SENSORS_EVENT,
};

// The defaults give a new descriptor zeros in its numeric fields. A sensor_t converted from it
// borrows its texts, so keep it alive and unchanged while that is in use.
struct SensorInfo {
  int32_t sensorHandle = 0;
  hidl_string name;
  hidl_string vendor;
  int32_t version = 0;
  SensorType type = SensorType::META_DATA;
  hidl_string typeAsString;
  float maxRange = 0;
  float resolution = 0;
  float power = 0;
  int32_t minDelay = 0;
  uint32_t fifoReservedEventCount = 0;
  uint32_t fifoMaxEventCount = 0;
  hidl_string requiredPermission;
  int32_t maxDelay = 0;
  uint32_t flags = 0;
};

struct Vec3 {
  float x;
  float y;
  float z;
  SensorStatus status;
};

struct Vec4 {
  float x;
  float y;
  float z;
  float w;
};

struct Uncal {
  float x;
  float y;
  float z;
  float x_bias;
  float y_bias;
  float z_bias;
};

struct MetaData {
  MetaDataEventType what;
};

// Which member holds the value follows from the event's sensor type.
union EventPayload {
  Vec3 vec3;
  Vec4 vec4;
  Uncal uncal;
  MetaData meta;
  float scalar;
  // An integer counts exactly, where a float would start to lose single steps beyond 16,777,216.
  uint64_t stepCount;
  // Shares its storage with the other members: data[0] lies where vec3.x and scalar do, and
  // data[3] where uncal.x_bias does.
  float data[16];
};

struct Event {
  int64_t timestamp = 0;
  int32_t sensorHandle = 0;
  SensorType sensorType = SensorType::META_DATA;
  // Empty braces initialise the first member, vec3, so reordering the union would change what is
  // zeroed.
  EventPayload u{};
};

struct SharedMemInfo {
  SharedMemType type = SharedMemType::ASHMEM;
  SharedMemFormat format = SharedMemFormat::SENSORS_EVENT;
  uint32_t size = 0;
  // A plain pointer: copies of the struct share the handle and destroying one does not close it,
  // so its owner must outlast them.
  const native_handle_t* memoryHandle = nullptr;
};

}  // namespace V1_0
}  // namespace sensors
}  // namespace hardware
}  // namespace android
