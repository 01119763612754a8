/*
 * Translates sensor descriptions, events, direct-channel memory and rate levels between the C
 * structs of the sensors HAL and the HIDL types. Events go both ways, and both directions ask the
 * same type-to-payload switch which union member holds the value, so that they agree on each type.
 * Descriptions also go both ways, while memory and rates are only turned into HAL form, with
 * unknown values refused. No state is kept between calls.
 */
#include "sensors/convert.h"

#include <string.h>

namespace android {
namespace hardware {
namespace sensors {
namespace V1_0 {
namespace implementation {

namespace {

// Where an event of a sensor type keeps its value.
enum class Payload { kVec3, kVec4, kUncal, kMeta, kStepCount, kData };

// A type that is not listed falls to kData and has its data array copied as it is, which lets
// vendor types pass through.
Payload payloadOf(int32_t type) {
  switch (type) {
    case SENSOR_TYPE_META_DATA:
      return Payload::kMeta;
    case SENSOR_TYPE_ACCELEROMETER:
    case SENSOR_TYPE_MAGNETIC_FIELD:
    case SENSOR_TYPE_ORIENTATION:
    case SENSOR_TYPE_GYROSCOPE:
    case SENSOR_TYPE_GRAVITY:
    case SENSOR_TYPE_LINEAR_ACCELERATION:
      return Payload::kVec3;
    case SENSOR_TYPE_ROTATION_VECTOR:
    case SENSOR_TYPE_GAME_ROTATION_VECTOR:
    case SENSOR_TYPE_GEOMAGNETIC_ROTATION_VECTOR:
      return Payload::kVec4;
    case SENSOR_TYPE_MAGNETIC_FIELD_UNCALIBRATED:
    case SENSOR_TYPE_GYROSCOPE_UNCALIBRATED:
    case SENSOR_TYPE_ACCELEROMETER_UNCALIBRATED:
      return Payload::kUncal;
    case SENSOR_TYPE_STEP_COUNTER:
      return Payload::kStepCount;
    default:
      return Payload::kData;  // one value (light, pressure, ...) or vendor data
  }
}

}  // namespace

void convertFromSensor(const sensor_t& src, SensorInfo* dst) {
  dst->name = src.name;
  dst->vendor = src.vendor;
  dst->version = src.version;
  dst->sensorHandle = src.handle;
  dst->type = static_cast<SensorType>(src.type);
  dst->typeAsString = src.stringType;
  dst->maxRange = src.maxRange;
  dst->resolution = src.resolution;
  dst->power = src.power;
  dst->minDelay = src.minDelay;
  dst->fifoReservedEventCount = src.fifoReservedEventCount;
  dst->fifoMaxEventCount = src.fifoMaxEventCount;
  dst->requiredPermission = src.requiredPermission;
  dst->maxDelay = src.maxDelay;
  dst->flags = src.flags;
}

// The strings in dst point into src, so src must outlive dst and its strings must stay unchanged
// while dst is in use.
void convertToSensor(const SensorInfo& src, sensor_t* dst) {
  memset(dst, 0, sizeof(*dst));
  dst->name = src.name.c_str();
  dst->vendor = src.vendor.c_str();
  dst->version = src.version;
  dst->handle = src.sensorHandle;
  dst->type = static_cast<int>(src.type);
  dst->stringType = src.typeAsString.c_str();
  dst->maxRange = src.maxRange;
  dst->resolution = src.resolution;
  dst->power = src.power;
  dst->minDelay = src.minDelay;
  dst->fifoReservedEventCount = src.fifoReservedEventCount;
  dst->fifoMaxEventCount = src.fifoMaxEventCount;
  dst->requiredPermission = src.requiredPermission.c_str();
  dst->maxDelay = src.maxDelay;
  dst->flags = src.flags;
}

void convertFromSensorEvent(const sensors_event_t& src, Event* dst) {
  *dst = Event();
  dst->timestamp = src.timestamp;
  dst->sensorHandle = src.sensor;
  dst->sensorType = static_cast<SensorType>(src.type);
  switch (payloadOf(src.type)) {
    case Payload::kMeta:
      // A meta event names the sensor it reports on in its payload.
      dst->sensorHandle = src.meta_data.sensor;
      dst->u.meta.what = static_cast<MetaDataEventType>(src.meta_data.what);
      break;
    case Payload::kVec3:
      // The three-axis sensors share one layout in the HAL union, so a gyroscope or gravity event
      // is read through acceleration too.
      dst->u.vec3 = {src.acceleration.x, src.acceleration.y, src.acceleration.z,
                     static_cast<SensorStatus>(src.acceleration.status)};
      break;
    case Payload::kVec4:
      // Four values cross; data[4] and later are not carried, and read zero after
      // convertToSensorEvent().
      dst->u.vec4 = {src.data[0], src.data[1], src.data[2], src.data[3]};
      break;
    case Payload::kUncal:
      // Uncalibrated magnetometer and accelerometer events share this layout as well: three raw
      // values, then three biases.
      dst->u.uncal = {src.uncalibrated_gyro.x_uncalib, src.uncalibrated_gyro.y_uncalib,
                      src.uncalibrated_gyro.z_uncalib, src.uncalibrated_gyro.x_bias,
                      src.uncalibrated_gyro.y_bias,    src.uncalibrated_gyro.z_bias};
      break;
    case Payload::kStepCount:
      dst->u.stepCount = src.u64.step_counter;
      break;
    case Payload::kData:
      memcpy(dst->u.data, src.data, sizeof(dst->u.data));
      break;
  }
}

void convertToSensorEvent(const Event& src, sensors_event_t* dst) {
  // The cases below fill only part of the union for some types, so clearing first keeps stale
  // bytes of dst out of the event.
  memset(dst, 0, sizeof(*dst));
  dst->version = sizeof(sensors_event_t);
  dst->sensor = src.sensorHandle;
  dst->type = static_cast<int32_t>(src.sensorType);
  dst->timestamp = src.timestamp;
  switch (payloadOf(dst->type)) {
    case Payload::kMeta:
      // Reverses the handle move of convertFromSensorEvent(): sensorHandle 7 becomes sensor 0 with
      // meta_data.sensor 7, and converting back gives 7 again.
      dst->sensor = 0;
      dst->meta_data.what = static_cast<int32_t>(src.u.meta.what);
      dst->meta_data.sensor = src.sensorHandle;
      break;
    case Payload::kVec3:
      dst->acceleration.x = src.u.vec3.x;
      dst->acceleration.y = src.u.vec3.y;
      dst->acceleration.z = src.u.vec3.z;
      dst->acceleration.status = static_cast<int8_t>(src.u.vec3.status);
      break;
    case Payload::kVec4:
      dst->data[0] = src.u.vec4.x;
      dst->data[1] = src.u.vec4.y;
      dst->data[2] = src.u.vec4.z;
      dst->data[3] = src.u.vec4.w;
      break;
    case Payload::kUncal:
      dst->uncalibrated_gyro = {src.u.uncal.x,      src.u.uncal.y,      src.u.uncal.z,
                                src.u.uncal.x_bias, src.u.uncal.y_bias, src.u.uncal.z_bias};
      break;
    case Payload::kStepCount:
      dst->u64.step_counter = src.u.stepCount;
      break;
    case Payload::kData:
      memcpy(dst->data, src.u.data, sizeof(dst->data));
      break;
  }
}

// On false, memOut may be partly written: an ASHMEM request with another format has already set
// the type. On success the handle is passed on, not duplicated, so the handle in memIn has to stay
// valid while memOut is used.
bool convertFromSharedMemInfo(const SharedMemInfo& memIn, sensors_direct_mem_t* memOut) {
  if (memOut == nullptr) return false;
  switch (memIn.type) {
    case SharedMemType::ASHMEM:
      memOut->type = SENSOR_DIRECT_MEM_TYPE_ASHMEM;
      break;
    case SharedMemType::GRALLOC:
      memOut->type = SENSOR_DIRECT_MEM_TYPE_GRALLOC;
      break;
    default:
      return false;
  }
  if (memIn.format != SharedMemFormat::SENSORS_EVENT) return false;
  memOut->format = SENSOR_DIRECT_FMT_SENSORS_EVENT;
  memOut->size = memIn.size;
  memOut->handle = memIn.memoryHandle;
  return true;
}

// A result of -1 marks a level without a HAL counterpart, so callers must check for it before
// using the rate.
int convertFromRateLevel(int32_t rate) {
  switch (static_cast<RateLevel>(rate)) {
    case RateLevel::STOP:
      return SENSOR_DIRECT_RATE_STOP;
    case RateLevel::NORMAL:
      return SENSOR_DIRECT_RATE_NORMAL;
    case RateLevel::FAST:
      return SENSOR_DIRECT_RATE_FAST;
    case RateLevel::VERY_FAST:
      return SENSOR_DIRECT_RATE_VERY_FAST;
    default:
      return -1;
  }
}

}  // namespace implementation
}  // namespace V1_0
}  // namespace sensors
}  // namespace hardware
}  // namespace android
