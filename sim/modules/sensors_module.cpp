// The simulated phone's sensors hardware module: the sensors of the default
// profile's list, a wake-up secondary copy of the accelerometer among them,
// and a poll device that reports no events.
#include <hardware/sensors.h>
#include <string.h>

#include <iterator>

namespace {

// The fourth field is the handle, which tells sensors of one type apart: the two accelerometers
// are 1 and 9, and the last flag value, 1, marks the wake-up one. Delays are in microseconds, so
// 2000 to 200000 means 500 Hz down to 5 Hz.
const sensor_t kSensors[] = {
    {"vq260 Accelerometer", "Velqari", 1, 1, SENSOR_TYPE_ACCELEROMETER, 78.4f, 0.0024f, 0.15f, 2000, 0, 0, "", "", 200000, 0, {}},
    {"vq260 Accelerometer Wakeup Secondary", "Velqari", 1, 9, SENSOR_TYPE_ACCELEROMETER, 78.4f, 0.0024f, 0.15f, 2000, 0, 0, "", "", 200000, 1, {}},
    {"vq260 Gyroscope", "Velqari", 1, 2, SENSOR_TYPE_GYROSCOPE, 34.9f, 0.001f, 0.5f, 2000, 0, 0, "", "", 200000, 0, {}},
    {"mg305 Magnetometer", "Velqari", 1, 3, SENSOR_TYPE_MAGNETIC_FIELD, 4912.0f, 0.15f, 0.3f, 10000, 0, 0, "", "", 200000, 0, {}},
    {"lx11 Ambient Light Sensor", "Velqari", 1, 4, SENSOR_TYPE_LIGHT, 43000.0f, 1.0f, 0.1f, 0, 0, 0, "", "", 0, 0, {}},
    {"lx11 Proximity Sensor", "Velqari", 1, 5, SENSOR_TYPE_PROXIMITY, 5.0f, 5.0f, 0.1f, 0, 0, 0, "", "", 0, 0, {}},
    {"pb28 Pressure Sensor", "Velqari", 1, 6, SENSOR_TYPE_PRESSURE, 1100.0f, 0.01f, 0.1f, 40000, 0, 0, "", "", 200000, 0, {}},
};

int getSensorsList(sensors_module_t*, const sensor_t** list) {
  *list = kSensors;
  return static_cast<int>(std::size(kSensors));
}

// The cast back is valid because common is the first member of sensors_poll_device_t, so both
// pointers hold the same address.
int closeDevice(hw_device_t* device) {
  delete reinterpret_cast<sensors_poll_device_t*>(device);
  return 0;
}

// Any handle is accepted, listed or not, and no state is kept.
int activate(sensors_poll_device_t*, int, int) { return 0; }
int setDelay(sensors_poll_device_t*, int, int64_t) { return 0; }
int poll(sensors_poll_device_t*, sensors_event_t*, int) { return 0; }

int openDevice(const hw_module_t* module, const char* id, hw_device_t** device) {
  if (strcmp(id, SENSORS_HARDWARE_POLL) != 0) return -1;
  // The braces zero the whole struct, so callbacks not assigned below are null.
  auto* dev = new sensors_poll_device_t{};
  dev->common.tag = HARDWARE_DEVICE_TAG;
  dev->common.version = 1;
  dev->common.module = const_cast<hw_module_t*>(module);
  dev->common.close = closeDevice;
  dev->activate = activate;
  dev->setDelay = setDelay;
  dev->poll = poll;
  *device = &dev->common;
  return 0;
}

hw_module_methods_t kMethods = {openDevice};

}  // namespace

extern "C" {
// libhardware finds a module by looking up this symbol by name, hence the C linkage and default
// visibility.
__attribute__((visibility("default"))) sensors_module_t HAL_MODULE_INFO_SYM = {
    {HARDWARE_MODULE_TAG, 1, 0, SENSORS_HARDWARE_MODULE_ID, "simulated sensors", "Velqari",
     &kMethods, nullptr, {}},
    getSensorsList,
};
}
