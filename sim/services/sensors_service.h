#pragma once
// The simulated phone's sensor services: the sensor manager and the sensors
// HAL list the sensors of the profile's sensor list file, and the sensor
// calibration service calibrates them the way the phone's sensors service
// records it: every item of the sensor's calibration file in the registry
// gets its version raised by one and a new value, and the result line the
// calibration tools leave is written beside it.
//
// Sensor list file: a JSON array of sensors, each an object with "handle",
// "type", "name", "vendor" and optionally "stringType", "maxRange",
// "resolution", "power", "minDelay", "maxDelay". Calibration test types: 1
// is a self-test (nothing written), 0 calibrates the light sensor's leak
// entry, any other value calibrates.
#include <mutex>
#include <string>
#include <vector>

#include <android/frameworks/sensorservice/1.0/ISensorManager.h>
#include <android/hardware/sensors/1.0/ISensors.h>
#include <hidl/HidlSupport.h>
#include <vendor/qti/hardware/sensorscalibrate/1.0/ISensorsCalibrate.h>

#include "sensor_registry.h"

namespace sim_services {

constexpr const char* kSensorListFile = "/vendor/etc/sensors/sim_sensor_list.json";
// Where calibration leaves its result lines ("x: .., y: .., z: .." or one
// number for the light sensor), by sensor type 1, 4 and 5.
constexpr const char* kCalResultDir = "/data/vendor/sensors/cal_result/";

// The profile's sensors; an unreadable file lists none.
std::vector<::android::hardware::sensors::V1_0::SensorInfo> loadSensorList(
    const std::string& path = kSensorListFile);

class SensorManagerService : public ::android::frameworks::sensorservice::V1_0::ISensorManager {
 public:
  explicit SensorManagerService(std::string listPath = kSensorListFile);
  ::android::hardware::Return<void> getSensorList(getSensorList_cb cb) override;

 private:
  std::string listPath_;
};

class SensorsHalService : public ::android::hardware::sensors::V1_0::ISensors {
 public:
  explicit SensorsHalService(std::string listPath = kSensorListFile);
  ::android::hardware::Return<void> getSensorsList(getSensorsList_cb cb) override;

 private:
  std::string listPath_;
};

class SensorsCalibrateService
    : public ::vendor::qti::hardware::sensorscalibrate::V1_0::ISensorsCalibrate {
 public:
  explicit SensorsCalibrateService(std::string listPath = kSensorListFile,
                                   std::string registryDir = kSensorRegistryDir,
                                   std::string resultDir = kCalResultDir);
  // Answers "calibrate:1" or "calibrate:0" ("selftest:1" for a self-test).
  ::android::hardware::Return<void> SensorsCalibrate(int32_t sensorType, int32_t testType,
                                                     SensorsCalibrate_cb cb) override;

 private:
  bool calibrate(int32_t type, int32_t testType);

  std::string listPath_;
  std::string registryDir_;
  std::string resultDir_;
  std::mutex lock_;  // one rewrite of the registry at a time
};

// Registers the three services under "default"; factory-sim calls this once.
void registerSensorServices();

}  // namespace sim_services
