#pragma once
// The companion of Sensors that asks the sensor calibration service to
// calibrate or self-test one sensor. The service handle is process-wide and
// looked up again on the next call once a call through it failed.
#include <stdint.h>

#include <vector>

// Makes sure the calibration service is held (one lookup while it is not).
bool getSensorService();

class Sensor {
 public:
  // 0 after the service was asked (whatever it answered), -1 without one.
  int sensor_runtest(void* unused, int type, int test);
  // The service's verdict; the first parameter is the test type (2 when
  // there is none). False without a service or an answer.
  bool do_calibration(void* unused, int type, std::vector<int> params);
  bool do_reset_sensor_cali(int type);
  std::vector<int32_t> getSensorData(int type);
};
