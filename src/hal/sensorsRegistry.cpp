// The calibration registry of the sensors service, its factory-state copies
// and the accelerometer calibration text file.
#include "hal/sensorsRegistry.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <log/log.h>

#include "conf/conf_value.h"
#include "hal/Sensors.h"
#include "sensor_type.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/stored_file.h"
#include "utils/string_utils.h"

namespace {

constexpr const char* kDefaultSuffix = "_default";
constexpr const char* kAccCalDir = "/mnt/vendor/persist-brelo/sensor/";
constexpr const char* kAccCalFile = "/mnt/vendor/persist-brelo/sensor/accel_cal_data.txt";

// The calibration items of a sensor type and the part each fills, in the
// order they are read (a light-sensor file with both ends with the leak).
using revPart = cal_data Sensor_rev::*;
struct calItem {
  const char* item;
  revPart part;
};
// Each type here has an entry prefix (registry_entry_prefix).
struct revLayout {
  SensorType type;
  std::vector<calItem> items;
};
const revLayout kLayouts[] = {
    {SensorType::kAccelerometer,
     {{"x", &Sensor_rev::x}, {"y", &Sensor_rev::y}, {"z", &Sensor_rev::z}}},
    {SensorType::kGyroscope,
     {{"x", &Sensor_rev::x}, {"y", &Sensor_rev::y}, {"z", &Sensor_rev::z}}},
    {SensorType::kLight,
     {{"scale", &Sensor_rev::x}, {"leak", &Sensor_rev::x}}},
    {SensorType::kProximity,
     {{"near_threshold", &Sensor_rev::x},
      {"far_threshold", &Sensor_rev::y},
      {"ctir_calibration", &Sensor_rev::z}}},
};

const revLayout* layoutOf(int type) {
  for (const revLayout& layout : kLayouts) {
    if (sensor_type_number(layout.type) == type) return &layout;
  }
  return nullptr;
}

bool isLight(int type) { return type == sensor_type_number(SensorType::kLight); }

// All three parts go to -1 together; Sensors::do_calibration looks at x alone to see that there is
// no usable state.
void invalidate(Sensor_rev& rev) { rev.x.ver = rev.y.ver = rev.z.ver = -1; }

// A calibration file names a file of the registry directory, nothing else:
// the name decides where the factory copy is written.
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The calibration file that the entry file of `entry` names; false when the
// file cannot be read, lacks the entry or names no plain file.
enum class entryRead { kOk, kNoFile, kNoEntry };
entryRead calFileOfEntry(const std::string& path, const std::string& entry,
                         std::string& calName) {
  Json::Value root;
  if (!readJsonFile(path, root)) return entryRead::kNoFile;
  // The file nests as entry name, "cal_path", "data". A data text of "acc_cal" becomes calName,
  // while "../acc_cal" is refused for its slash. calName is written only when the result is kOk,
  // so the callers must not use it otherwise.
  const Json::Value* member = conf::object(root, entry);
  if (member == nullptr) return entryRead::kNoEntry;
  const Json::Value* calPath = conf::object(*member, "cal_path");
  std::optional<std::string> name = calPath ? conf::text(*calPath, "data") : std::nullopt;
  if (!name || !isPlainName(*name)) return entryRead::kNoEntry;
  calName = *name;
  return entryRead::kOk;
}

std::optional<double> realMember(const Json::Value& object, const char* key) {
  const Json::Value* value = conf::member(object, key);
  // A JSON true or false counts as no value instead of being read as 1 or 0; a number may also be
  // written as a string.
  if (value == nullptr || value->isBool()) return std::nullopt;
  if (value->isNumeric()) return value->asDouble();
  if (value->isString()) return parse_real(value->asString(), true);
  return std::nullopt;
}

}  // namespace

bool __get_Sensor_rev_from_file(int type, std::string path, std::string name, Sensor_rev& rev) {
  Json::Value root;
  if (!readJsonFile(path, root)) {
    MMI_LOGE("fac_cal:%s open fail", path.c_str());
    return false;
  }
  const Json::Value* member = conf::member(root, name);
  if (member == nullptr) {
    MMI_LOGE("json file:%s err", path.c_str());
    return false;
  }
  // This succeeds even when the member holds none of the type's items. The versions then keep what
  // the caller put there, which is -1 for a fresh Sensor_rev.
  __get_Sensor_rev(type, *member, rev);
  return true;
}

void __get_Sensor_rev(int type, Json::Value object, Sensor_rev& rev) {
  const revLayout* layout = layoutOf(type);
  if (layout == nullptr) return;
  for (const calItem& item : layout->items) __get_Sensor_rev_data(object, item.item, rev.*item.part);
}

// A member that is not a number leaves its field as it was, so an unusable
// version stays at the caller's -1.
void __get_Sensor_rev_data(Json::Value object, std::string item, cal_data& out) {
  const Json::Value* entry = conf::object(object, item);
  if (entry == nullptr) return;
  if (std::optional<long> ver = conf::number(*entry, "ver")) {
    // Where long has 64 bits, a version outside int32_t goes to the nearest limit instead of
    // wrapping: 3000000000 becomes 2147483647.
    out.ver = static_cast<int32_t>(std::clamp<long>(*ver, INT32_MIN, INT32_MAX));
  }
  if (std::optional<double> data = realMember(*entry, "data")) out.data = static_cast<float>(*data);
  if (std::optional<std::string> text = conf::text(*entry, "type")) out.type = *text;
}

// For proximity only the two thresholds count; the version of the third item is ignored. A version
// still at -1 is not 0, so a file that lacks one of the tested versions is not taken for the
// factory state and is not copied.
bool __check_need_save_default(int type, Sensor_rev rev) {
  switch (static_cast<SensorType>(type)) {
    case SensorType::kAccelerometer:
    case SensorType::kGyroscope:
      return rev.x.ver == 0 && rev.y.ver == 0 && rev.z.ver == 0;
    case SensorType::kLight:
      return rev.x.ver == 0;
    case SensorType::kProximity:
      return rev.x.ver == 0 && rev.y.ver == 0;
    default:
      return false;
  }
}

// The values are compared exactly, without a tolerance. That works because the factory copy is
// byte for byte: an unchanged number is parsed from the same text and gives the same float.
bool __check_rev_data_is_equal(int type, Sensor_rev a, Sensor_rev b) {
  switch (static_cast<SensorType>(type)) {
    case SensorType::kAccelerometer:
    case SensorType::kGyroscope:
    case SensorType::kProximity:
      return a.x.data == b.x.data && a.y.data == b.y.data && a.z.data == b.z.data;
    case SensorType::kLight:
      return a.x.ver == b.x.ver;
    default:
      return false;
  }
}

bool Sensors::get_sensor_calibration_rev(int type, Sensor_rev& rev) {
  return get_sensor_calibration_rev(type, std::vector<int>(), rev);
}

bool Sensors::get_sensor_calibration_rev(int type, std::vector<int> params, Sensor_rev& rev) {
  const revLayout* layout = layoutOf(type);
  if (layout == nullptr) {
    MMI_LOGI("type:%d nonsupport rev", type);
    return false;
  }
  const std::string name = getSensorName(type);
  if (name.empty()) return true;
  std::string entry = std::string(registry_entry_prefix(type)) + "_" + name;
  if (isLight(type) && !params.empty() && params[0] == 0) {
    als_leak = true;
    entry += kSensorRegistryLeakSuffix;
  }

  const std::string entryPath = kSensorRegistryDir + entry;
  MMI_LOGI("rev_file:%s", entryPath.c_str());
  std::string calName;
  switch (calFileOfEntry(entryPath, entry, calName)) {
    case entryRead::kNoFile:
      MMI_LOGE("open json:%s fail", entry.c_str());
      return true;
    case entryRead::kNoEntry:
      return true;
    case entryRead::kOk:
      break;
  }

  const std::string calPath = kSensorRegistryDir + calName;
  if (!__get_Sensor_rev_from_file(type, calPath, calName, rev)) return true;

  const std::string defaultPath = calPath + kDefaultSuffix;
  if (__check_need_save_default(type, rev)) {
    // The copy is the whole file byte for byte: a pretty-printed file is
    // more than its first word.
    MMI_LOGI("backup cal_file:%s to %s", calName.c_str(), defaultPath.c_str());
    if (get_file_size(calPath.c_str()) > 0 && !replace_with_copy(calPath, defaultPath, 0664)) {
      invalidate(rev);
      MMI_LOGE("backup cal_file error.");
    }
    return true;
  }

  Sensor_rev factory;
  if (!__get_Sensor_rev_from_file(type, defaultPath, calName, factory)) {
    MMI_LOGE("read %s error,set ver to -1", defaultPath.c_str());
    invalidate(rev);
  } else if (__check_rev_data_is_equal(type, rev, factory)) {
    MMI_LOGE("data not change,set ver to -1");
    invalidate(rev);
  }
  return true;
}

int32_t Sensors::read_als_leak_calibration_coef() {
  // The flag carries the choice of entry into the next call, which clears it again.
  als_leak = true;
  return read_als_calibration_coef();
}

int32_t Sensors::read_als_calibration_coef() {
  const int light = sensor_type_number(SensorType::kLight);
  const std::string name = getSensorName(light);
  std::string entry = std::string(registry_entry_prefix(light)) + "_" + name;
  if (als_leak.exchange(false)) entry += kSensorRegistryLeakSuffix;
  if (name.empty()) return -1;
  const std::string entryPath = kSensorRegistryDir + entry;
  MMI_LOGI("rev_file:%s", entry.c_str());
  MMI_LOGI("rev_file1:%s", entryPath.c_str());
  std::string calName;
  if (calFileOfEntry(entryPath, entry, calName) != entryRead::kOk) return -1;
  MMI_LOGI("cal_file:%s", calName.c_str());
  Sensor_rev rev;
  if (!__get_Sensor_rev_from_file(light, kSensorRegistryDir + calName, calName, rev)) return -1;
  // The product is taken in float, the field's own type: in double, 0.7f
  // (0.69999998...) would give 699 instead of 700.
  const float scaled = rev.x.data * 1000.0f;
  return scale_to_int32(scaled, 1);
}

namespace {

// At most this many numbers on the line, each old word at most 31 characters.
constexpr size_t kAccWords = 6;
constexpr size_t kAccAxes = 3;
constexpr size_t kAccWordMax = 31;

}  // namespace

bool Sensors::write_AccCaliData_toFile() {
  const std::vector<int32_t> result = getSensorData(sensor_type_number(SensorType::kAccelerometer));
  // Without the three axes there is no calibration: zeros must not replace
  // the stored one.
  if (result.size() < kAccAxes) {
    MMI_LOGE("gsensor write_AccCaliData_toFile: %d values, %d needed", static_cast<int>(result.size()),
             static_cast<int>(kAccAxes));
    return false;
  }
  int32_t c[kAccWords] = {0, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < result.size() && i < kAccWords; ++i) {
    MMI_LOGE("gsensor write_AccCaliData_toFile  rt[%d] %d", static_cast<int>(i), result[i]);
    // In 64 bits: any int32_t times 4096 fits, and the quotient fits again.
    c[i] = static_cast<int32_t>(static_cast<int64_t>(result[i]) * 4096 / 9807);
    MMI_LOGE("gsensor write_AccCaliData_toFile temData %d", c[i]);
  }

  if (mkdir(kAccCalDir, 0771) == 0) {
    chmod(kAccCalDir, 0771);  // the mode whatever the process's creation mask
  } else if (errno != EEXIST) {
    MMI_LOGE("mkdir: write_AccCaliData_toFile Fail creating directory %s", kAccCalDir);
  }

  char old[512] = {0};
  if (read_file(kAccCalFile, old, sizeof(old)) != 0) {
    MMI_LOGE("read_file fail data = %s", old);
    return false;
  }
  std::vector<std::string> words = split(old, " \t\n\v\f\r");
  if (words.size() > kAccWords) words.resize(kAccWords);
  for (std::string& w : words) w.resize(std::min(w.size(), kAccWordMax));

  char line[512];
  if (words.empty()) {
    snprintf(line, sizeof(line), "%d %d %d %d %d %d", c[1], c[0], c[2], c[4], c[3], c[5]);
  } else {
    // The old line's last three numbers stay; missing ones are written as 0.
    words.resize(kAccWords, "0");
    const std::string kept = words[3] + " " + words[4] + " " + words[5];
    __android_log_print(ANDROID_LOG_DEBUG, kMmiLogTag, "write_AccCaliData_toFile olddata=%s",
                        kept.c_str());
    snprintf(line, sizeof(line), "%d %d %d %s", c[1], c[0], c[2], kept.c_str());
  }
  MMI_LOGD("write_AccCaliData_toFile wdata=%s", line);
  // Replaced whole: the old line is never left cut or doubled.
  return replace_file(kAccCalFile, line) > 0;
}
