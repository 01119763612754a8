#pragma once
// The motion and optical sensors: the sensor list of the sensors HAL (meta
// boot mode) or the sensor manager (otherwise), names and descriptors by
// Android sensor type, the calibration results that the calibration tools
// leave in configured files, the calibration registry of the sensors
// service, and calibration through the calibration service.
#include <stdint.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <hardware/sensors.h>

#include "hal/halBase.h"
#include "hal/sensorsRegistry.h"

class Sensor;

class Sensors : public halBase {
 public:
  // Loads the sensor list and reads the section "sensor".
  explicit Sensors(interfaceConf* conf);
  ~Sensors() override;

  // Acquires the sensor service of the current boot mode; true when held.
  bool getSensorService();
  // Replaces the process-wide sensor list with the service's; false (and
  // an empty list) without a service.
  bool sensor_init();
  void sensor_json_init(interfaceConf* conf);

  // The first named sensor of the type, its name up to the first space;
  // "" when there is none.
  std::string getSensorName(int type);
  // The first sensor of the type; null when there is none. The descriptor
  // stays valid as long as the caller holds it, also across a reload.
  std::shared_ptr<const sensor_t> getSensor(int type);

  // Calibration results of the accelerometer (1), gyroscope (4) and light
  // sensor (5) from their configured files, scaled by one million; empty
  // for other types, an unconfigured path or an unreadable file.
  std::vector<int32_t> getSensorData(int type);
  std::vector<int32_t> read_calibration_data_by_bsp(int type);
  std::vector<int32_t> read_acc_calibration_data();
  std::vector<int32_t> read_gyo_calibration_data();
  std::vector<int32_t> read_als_calibration_data();
  // "x: <x>, y: <y>, z: <z>" into x, y and z times one million; empty when
  // the text lacks that form.
  std::vector<int32_t> string_to_vec_int(std::string text);
  bool writeProxSensorData(int value);

  // Calibration versions of the sensor's registry file (1, 4, 5, 8 only):
  // false for other types; true otherwise, with the versions at -1 when the
  // calibration equals its factory copy or the copy cannot be read. For the
  // light sensor a first parameter 0 selects the leak variant.
  bool get_sensor_calibration_rev(int type, std::vector<int> params, Sensor_rev& rev);
  bool get_sensor_calibration_rev(int type, Sensor_rev& rev);
  // The light sensor's calibration scale (or leak) times 1000; -1 when it
  // cannot be read.
  int32_t read_als_calibration_coef();
  int32_t read_als_leak_calibration_coef();
  // Rewrites the accelerometer calibration text file with the calibration
  // result in the sensors service's units.
  bool write_AccCaliData_toFile();

  // Calibrates through the calibration service and confirms it in the
  // registry: blocks for up to six 100 ms waits.
  bool do_calibration(int type, std::vector<int> params);
  // Runs a self-test; 0 once the service was asked, -1 without it.
  int sensor_runtest(int type, int test);
  bool do_reset_sensor_cali(int type);

  std::atomic<bool> inited{false};
  // The next light-sensor coefficient read uses the leak entry.
  std::atomic<bool> als_leak{false};
  Sensor* sensor_methods = nullptr;
  std::string acc_cali_result_file_path;
  std::string gyr_cali_result_file_path;
  std::string opt_cali_result_file_path;
  std::string sar_sensor_cali_file;
  std::string sar_2nd_sensor_cali_file;
  std::string als_2nd_sensor_cali_file;

 private:
  std::vector<int32_t> read_axes(const std::string& path, const char* reader);
};
