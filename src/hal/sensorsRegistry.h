#pragma once
// The sensors service's calibration registry (its names in
// sensor_registry.h): per sensor an entry file that names its calibration
// file, the calibration file with one item per axis (version, value, type),
// and the "_default" copy of the calibration file as it was in its factory
// state.
#include <stdint.h>

#include <string>

#include <json/json.h>

#include "sensor_registry.h"

// One calibration item of a registry file.
struct cal_data {
  int32_t ver = -1;
  float data = 0;
  std::string type;
};

// The calibration items of one sensor; every ver starts at -1, the value
// callers read as "no usable calibration state".
struct Sensor_rev {
  cal_data x;
  cal_data y;
  cal_data z;
};

// Fills `rev` from the member `name` of the JSON file at `path`; false when
// the file cannot be read or has no such member.
bool __get_Sensor_rev_from_file(int type, std::string path, std::string name, Sensor_rev& rev);
// Fills the parts that the sensor type has items for (accelerometer and
// gyroscope x/y/z, light scale then leak into x, proximity thresholds and
// crosstalk); absent items leave their part as it was.
void __get_Sensor_rev(int type, Json::Value object, Sensor_rev& rev);
void __get_Sensor_rev_data(Json::Value object, std::string item, cal_data& out);
// The calibration file is in its factory state (its versions are 0).
bool __check_need_save_default(int type, Sensor_rev rev);
// Two readings hold the same calibration: the values for motion and
// proximity sensors, the version for the light sensor.
bool __check_rev_data_is_equal(int type, Sensor_rev a, Sensor_rev b);
