#include "services/sensors_service.h"

#include <stdio.h>

#include <json/json.h>

#include "conf/conf_value.h"
#include "sensor_registry.h"
#include "sensor_type.h"
#include "services/hex_entry_file.h"
#include "utils/file_utils.h"

namespace sim_services {

using ::android::sp;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using ::android::hardware::Void;
using ::android::hardware::sensors::V1_0::SensorInfo;
using ::android::hardware::sensors::V1_0::SensorType;
using ManagerResult = ::android::frameworks::sensorservice::V1_0::Result;

namespace {

std::string textOf(const Json::Value& v, const char* key) { return conf::text(v, key).value_or(""); }
double realOf(const Json::Value& v, const char* key) {
  const Json::Value* m = conf::member(v, key);
  return m != nullptr && m->isNumeric() ? m->asDouble() : 0;
}
int intOf(const Json::Value& v, const char* key) {
  return static_cast<int>(conf::number(v, key).value_or(0));
}

// The result line a calibration tool leaves, by type.
const char* resultName(int32_t type) {
  // The leading :: picks the global enum; a bare SensorType means the HIDL one here.
  switch (static_cast<::SensorType>(type)) {
    case ::SensorType::kAccelerometer:
      return "acc";
    case ::SensorType::kGyroscope:
      return "gyr";
    case ::SensorType::kLight:
      return "als";
    default:
      return nullptr;
  }
}

// A number kept as the registry keeps it: a text stays a text.
void setNumber(Json::Value& item, const char* key, double value, bool whole) {
  char text[32];
  snprintf(text, sizeof(text), whole ? "%.0f" : "%.6g", value);
  // The old form decides the new one: "3" becomes "4", not 4. Asking for a missing key creates it
  // as null, so it is then stored as a number.
  if (item[key].isString()) {
    item[key] = text;
  } else if (whole) {
    item[key] = static_cast<Json::Int64>(value);
  } else {
    item[key] = value;
  }
}

// Reads both forms that setNumber writes. A missing key, or a text that does not begin with a
// number, counts as 0.
double numberOf(const Json::Value& item, const char* key) {
  const Json::Value& m = item[key];
  if (m.isNumeric()) return m.asDouble();
  if (m.isString()) return strtod(m.asCString(), nullptr);
  return 0;
}

}  // namespace

std::vector<SensorInfo> loadSensorList(const std::string& path) {
  std::vector<SensorInfo> list;
  Json::Value root;
  if (!readJsonFile(path, root) || !root.isArray()) return list;
  for (const Json::Value& s : root) {
    if (!s.isObject()) continue;
    SensorInfo info;
    info.sensorHandle = intOf(s, "handle");
    info.type = static_cast<SensorType>(intOf(s, "type"));
    info.name = textOf(s, "name");
    info.vendor = textOf(s, "vendor");
    info.version = 1;
    info.typeAsString = textOf(s, "stringType");
    info.maxRange = static_cast<float>(realOf(s, "maxRange"));
    info.resolution = static_cast<float>(realOf(s, "resolution"));
    info.power = static_cast<float>(realOf(s, "power"));
    info.minDelay = intOf(s, "minDelay");
    info.maxDelay = intOf(s, "maxDelay");
    list.push_back(info);
  }
  return list;
}

SensorManagerService::SensorManagerService(std::string listPath) : listPath_(std::move(listPath)) {}

Return<void> SensorManagerService::getSensorList(getSensorList_cb cb) {
  cb(hidl_vec<SensorInfo>(loadSensorList(listPath_)), ManagerResult::OK);
  return Void();
}

SensorsHalService::SensorsHalService(std::string listPath) : listPath_(std::move(listPath)) {}

Return<void> SensorsHalService::getSensorsList(getSensorsList_cb cb) {
  cb(hidl_vec<SensorInfo>(loadSensorList(listPath_)));
  return Void();
}

SensorsCalibrateService::SensorsCalibrateService(std::string listPath, std::string registryDir,
                                                 std::string resultDir)
    : listPath_(std::move(listPath)),
      registryDir_(std::move(registryDir)),
      resultDir_(std::move(resultDir)) {}

Return<void> SensorsCalibrateService::SensorsCalibrate(int32_t sensorType, int32_t testType,
                                                       SensorsCalibrate_cb cb) {
  // Answered before the lock is taken, as no file is touched.
  if (testType == 1) {
    cb(hidl_string("selftest:1"));
    return Void();
  }
  // Still held while cb runs, so the callback must not start another calibration on this object.
  std::lock_guard<std::mutex> hold(lock_);
  cb(hidl_string(calibrate(sensorType, testType) ? "calibrate:1" : "calibrate:0"));
  return Void();
}

bool SensorsCalibrateService::calibrate(int32_t type, int32_t testType) {
  std::string name;
  for (const SensorInfo& s : loadSensorList(listPath_)) {
    if (static_cast<int32_t>(s.type) != type || s.name.empty()) continue;
    name = s.name;
    name = name.substr(0, name.find(' '));
    break;
  }
  if (name.empty()) return false;
  const char* prefix = registry_entry_prefix(type);
  if (prefix == nullptr) return true;  // nothing recorded for this sensor

  std::string entry = std::string(prefix) + "_" + name;
  if (type == static_cast<int32_t>(::SensorType::kLight) && testType == 0) {
    entry += kSensorRegistryLeakSuffix;
  }
  Json::Value entryRoot;
  if (!readJsonFile(registryDir_ + entry, entryRoot) || !entryRoot.isObject()) return false;
  const Json::Value* member = conf::object(entryRoot, entry);
  const Json::Value* calPath = member != nullptr ? conf::object(*member, "cal_path") : nullptr;
  const std::string calName = calPath != nullptr ? conf::text(*calPath, "data").value_or("") : "";
  if (calName.empty() || calName.find('/') != std::string::npos) return false;

  Json::Value cal;
  if (!readJsonFile(registryDir_ + calName, cal) || !cal.isObject() || !cal[calName].isObject())
    return false;
  // A measurement: each value moves a little with each calibration.
  std::vector<double> values;
  for (const std::string& key : cal[calName].getMemberNames()) {
    Json::Value& item = cal[calName][key];
    if (!item.isObject()) continue;
    const double ver = numberOf(item, "ver") + 1;
    const double value = numberOf(item, "data") + 0.001 * ver;
    setNumber(item, "ver", ver, true);
    setNumber(item, "data", value, false);
    values.push_back(value);
  }
  if (!replaceFile(registryDir_ + calName, cal.toStyledString())) return false;

  const char* result = resultName(type);
  if (result != nullptr && !values.empty()) {
    char line[128];
    if (values.size() >= 3) {
      snprintf(line, sizeof(line), "x: %.6g, y: %.6g, z: %.6g\n", values[0], values[1], values[2]);
    } else {
      snprintf(line, sizeof(line), "%.6g\n", values[0]);
    }
    replaceFile(resultDir_ + result, line);
  }
  return true;
}

// All three use their default paths, so calibration searches the same list file that the other two
// report.
void registerSensorServices() {
  sp<SensorManagerService> manager = new SensorManagerService();
  manager->registerAsService();
  sp<SensorsHalService> hal = new SensorsHalService();
  hal->registerAsService();
  sp<SensorsCalibrateService> calibration = new SensorsCalibrateService();
  calibration->registerAsService();
}

}  // namespace sim_services
