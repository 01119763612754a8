#pragma once
// The sensors HAL's C view on the host: the descriptor of one sensor, one
// event and one direct-report memory region, with the type, rate and format
// numbers the sensors 1.0 interface shares with it. The sensor type numbers
// are written here once; the interface's SensorType takes them from here.
#include <stddef.h>
#include <stdint.h>

enum {
  SENSOR_TYPE_META_DATA = 0,
  SENSOR_TYPE_ACCELEROMETER = 1,
  SENSOR_TYPE_MAGNETIC_FIELD = 2,
  SENSOR_TYPE_ORIENTATION = 3,
  SENSOR_TYPE_GYROSCOPE = 4,
  SENSOR_TYPE_LIGHT = 5,
  SENSOR_TYPE_PRESSURE = 6,
  SENSOR_TYPE_PROXIMITY = 8,
  SENSOR_TYPE_GRAVITY = 9,
  SENSOR_TYPE_LINEAR_ACCELERATION = 10,
  SENSOR_TYPE_ROTATION_VECTOR = 11,
  SENSOR_TYPE_RELATIVE_HUMIDITY = 12,
  SENSOR_TYPE_AMBIENT_TEMPERATURE = 13,
  SENSOR_TYPE_MAGNETIC_FIELD_UNCALIBRATED = 14,
  SENSOR_TYPE_GAME_ROTATION_VECTOR = 15,
  SENSOR_TYPE_GYROSCOPE_UNCALIBRATED = 16,
  SENSOR_TYPE_STEP_COUNTER = 19,
  SENSOR_TYPE_GEOMAGNETIC_ROTATION_VECTOR = 20,
  SENSOR_TYPE_ACCELEROMETER_UNCALIBRATED = 35,
  // Vendor sensors (the SAR sensors among them) number from here.
  SENSOR_TYPE_DEVICE_PRIVATE_BASE = 0x10000,
};

enum {
  SENSOR_STATUS_NO_CONTACT = -1,
  SENSOR_STATUS_UNRELIABLE = 0,
  SENSOR_STATUS_ACCURACY_LOW = 1,
  SENSOR_STATUS_ACCURACY_MEDIUM = 2,
  SENSOR_STATUS_ACCURACY_HIGH = 3,
};

enum { META_DATA_FLUSH_COMPLETE = 1 };

enum {
  SENSOR_DIRECT_RATE_STOP = 0,
  SENSOR_DIRECT_RATE_NORMAL = 1,
  SENSOR_DIRECT_RATE_FAST = 2,
  SENSOR_DIRECT_RATE_VERY_FAST = 3,
};

enum {
  SENSOR_DIRECT_MEM_TYPE_ASHMEM = 1,
  SENSOR_DIRECT_MEM_TYPE_GRALLOC = 2,
};

enum { SENSOR_DIRECT_FMT_SENSORS_EVENT = 1 };

// A platform buffer handle; only passed through on the host.
typedef struct native_handle native_handle_t;

struct sensor_t {
  const char* name;
  const char* vendor;
  int version;
  int handle;
  int type;
  float maxRange;
  float resolution;
  float power;  // mA
  int32_t minDelay;  // us
  uint32_t fifoReservedEventCount;
  uint32_t fifoMaxEventCount;
  const char* stringType;
  const char* requiredPermission;
  int32_t maxDelay;  // us
  uint32_t flags;
  void* reserved[2];
};

typedef struct {
  float x;
  float y;
  float z;
  int8_t status;
  uint8_t reserved[3];
} sensors_vec_t;

typedef struct {
  float x_uncalib;
  float y_uncalib;
  float z_uncalib;
  float x_bias;
  float y_bias;
  float z_bias;
} uncalibrated_event_t;

typedef struct {
  int32_t what;
  int32_t sensor;
} meta_data_event_t;

typedef struct sensors_event_t {
  int32_t version;  // sizeof(sensors_event_t)
  int32_t sensor;   // the sensor's handle
  int32_t type;
  int32_t reserved0;
  int64_t timestamp;  // ns
  union {
    float data[16];
    sensors_vec_t acceleration;
    sensors_vec_t magnetic;
    sensors_vec_t orientation;
    sensors_vec_t gyro;
    uncalibrated_event_t uncalibrated_gyro;
    uncalibrated_event_t uncalibrated_magnetic;
    uncalibrated_event_t uncalibrated_accelerometer;
    meta_data_event_t meta_data;
    float light;     // lux
    float pressure;  // hPa
    float distance;  // cm
    union {
      uint64_t data[8];
      uint64_t step_counter;
    } u64;
  };
  uint32_t flags;
  uint32_t reserved1[3];
} sensors_event_t;

struct sensors_direct_mem_t {
  int type;
  int format;
  size_t size;
  const native_handle_t* handle;
};

// ---- the sensors hardware module ------------------------------------------
#include <hardware/hardware.h>

#define SENSORS_HARDWARE_MODULE_ID "sensors"
#define SENSORS_HARDWARE_POLL "poll"

struct sensors_module_t {
  struct hw_module_t common;
  // The module's sensors; their count.
  int (*get_sensors_list)(struct sensors_module_t* module, struct sensor_t const** list);
};

struct sensors_poll_device_t {
  struct hw_device_t common;
  int (*activate)(struct sensors_poll_device_t* dev, int handle, int enabled);
  int (*setDelay)(struct sensors_poll_device_t* dev, int handle, int64_t ns);
  int (*poll)(struct sensors_poll_device_t* dev, sensors_event_t* data, int count);
};

static inline int sensors_open(const struct hw_module_t* module,
                               struct sensors_poll_device_t** device) {
  return module->methods->open(module, SENSORS_HARDWARE_POLL, (struct hw_device_t**)device);
}

static inline int sensors_close(struct sensors_poll_device_t* device) {
  return device->common.close(&device->common);
}
