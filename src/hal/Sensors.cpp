// The sensor list and the configured calibration results.
#include "hal/Sensors.h"

#include <mutex>

#include <android/frameworks/sensorservice/1.0/ISensorManager.h>
#include <android/hardware/sensors/1.0/ISensors.h>
#include <log/log.h>
#include <sensors/convert.h>

#include "conf/conf_value.h"
#include "hal/sensorsCalibrate.h"
#include "sensor_type.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/proc_utils.h"
#include "utils/service_handle.h"
#include "utils/string_utils.h"

using ::android::sp;
using ::android::frameworks::sensorservice::V1_0::ISensorManager;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using ::android::hardware::sensors::V1_0::ISensors;
using ::android::hardware::sensors::V1_0::SensorInfo;
using ::android::hardware::sensors::V1_0::implementation::convertToSensor;
using SensorManagerResult = ::android::frameworks::sensorservice::V1_0::Result;
using HalSensorType = ::android::hardware::sensors::V1_0::SensorType;

// The library's sensor type numbers are the HAL's.
static_assert(sensor_type_number(SensorType::kAccelerometer) ==
              static_cast<int32_t>(HalSensorType::ACCELEROMETER));
static_assert(sensor_type_number(SensorType::kMagneticField) ==
              static_cast<int32_t>(HalSensorType::MAGNETIC_FIELD));
static_assert(sensor_type_number(SensorType::kGyroscope) ==
              static_cast<int32_t>(HalSensorType::GYROSCOPE));
static_assert(sensor_type_number(SensorType::kLight) == static_cast<int32_t>(HalSensorType::LIGHT));
static_assert(sensor_type_number(SensorType::kPressure) ==
              static_cast<int32_t>(HalSensorType::PRESSURE));
static_assert(sensor_type_number(SensorType::kProximity) ==
              static_cast<int32_t>(HalSensorType::PROXIMITY));

namespace {

// The boot mode in which the list comes from the sensors HAL; every other mode uses the sensor
// manager.
constexpr int kMetaBootMode = 1;

// One entry of the list: the descriptor points into the entry's own texts.
struct sensorRecord {
  sensorRecord() = default;
  // A copied descriptor would still point at the texts of the record it came from, so copying is
  // ruled out. The list holds records by unique_ptr, which also keeps their addresses fixed when
  // the vector grows.
  sensorRecord(const sensorRecord&) = delete;
  sensorRecord& operator=(const sensorRecord&) = delete;

  SensorInfo info;
  sensor_t sensor{};
};
using sensorList = std::vector<std::unique_ptr<sensorRecord>>;

}  // namespace

// Empties the manager's handle when its service process dies. The HAL handle names no such
// recipient; here it is emptied only when a call on it fails in loadList.
class sensorManagerDeath : public android::hardware::hidl_death_recipient {
 public:
  void serviceDied(uint64_t cookie,
                   const android::wp<android::hidl::base::V1_0::IBase>& who) override;
};

namespace {

// Both handles belong to the process, as the list below does: what one Sensors object clears or
// loads, all of them see.
serviceHandle<ISensorManager, sensorManagerDeath> mSensorManager;
serviceHandle<ISensors> mSensors;

// A load publishes a new list whole; readers hold the list they walk, so a
// reload never frees an entry under them.
std::mutex mSensorListLock;
// Starts as an empty list rather than null, so a reader can walk it before the first load.
std::shared_ptr<const sensorList> mSensorList = std::make_shared<const sensorList>();

// The lock covers only the copy of the pointer. The caller then walks its list unlocked, which
// works because a list is not changed once it is published.
std::shared_ptr<const sensorList> currentList() {
  std::lock_guard<std::mutex> guard(mSensorListLock);
  return mSensorList;
}

// Swaps the pointer only; the replaced list is freed when its last reader lets go of it.
void publishList(std::shared_ptr<const sensorList> list) {
  std::lock_guard<std::mutex> guard(mSensorListLock);
  mSensorList = std::move(list);
}

void addEntries(const hidl_vec<SensorInfo>& entries, sensorList& out) {
  for (const SensorInfo& entry : entries) {
    auto record = std::make_unique<sensorRecord>();
    record->info = entry;
    // Converts from the record's own copy, not from `entry`: the descriptor keeps pointers to the
    // strings it is given, and those of the service's reply are gone after the callback.
    convertToSensor(record->info, &record->sensor);
    // Makes a missing name a null pointer, which hasName treats the same as an empty text.
    if (record->info.name.empty()) record->sensor.name = nullptr;
    out.push_back(std::move(record));
  }
}

bool hasName(const sensor_t& sensor) { return sensor.name != nullptr && sensor.name[0] != '\0'; }

// The services a load may ask: the one of the boot mode, the other empty.
struct sensorServices {
  // Strong pointers, so a handle that is cleared during a load does not release the service that
  // this load is still calling.
  sp<ISensors> hal;
  sp<ISensorManager> manager;
};

// Asks for one service only and leaves the other null, which is what lets getSensorService test
// both without knowing the mode.
sensorServices acquire() {
  if (getBootMode() == kMetaBootMode) return {mSensors.get(), nullptr};
  return {nullptr, mSensorManager.get()};
}

// The sensor list of the service that the boot mode selects; false without
// that service (a call that fails in transport counts as none and empties
// the handle).
bool loadList(int mode, const sensorServices& services, sensorList& out) {
  if (mode == kMetaBootMode) {
    const sp<ISensors>& hal = services.hal;
    if (hal == nullptr) return false;
    // The callback runs before getSensorsList returns, so capturing `out` by reference is sound
    // and the list is complete once the status is checked.
    Return<void> ret = hal->getSensorsList([&](const hidl_vec<SensorInfo>& list) {
      addEntries(list, out);
    });
    // Entries may have been added before the failure showed, so `out` is emptied to keep a partial
    // list from being published.
    if (!ret.isOk()) {
      mSensors.clear();
      out.clear();
      return false;
    }
    return true;
  }
  const sp<ISensorManager>& manager = services.manager;
  if (manager == nullptr) return false;
  Return<void> ret = manager->getSensorList(
      [&](const hidl_vec<SensorInfo>& list, SensorManagerResult result) {
        // An error result adds no entries but is still an answer from the service: loadList
        // returns true with an empty list, and the handle is kept.
        if (result != SensorManagerResult::OK) {
          MMI_LOGE("get sensor list error.");
          return;
        }
        addEntries(list, out);
      });
  if (!ret.isOk()) {
    mSensorManager.clear();
    out.clear();
    return false;
  }
  return true;
}

// A result number times one million; a text without a number reads as 0.
int32_t micro(const std::string& text) {
  return scale_to_int32(parse_real(text).value_or(0), 1000000);
}

}  // namespace

// Touches neither the published list nor `inited`, so lookups by type go on working from the last
// list loaded.
void sensorManagerDeath::serviceDied(uint64_t,
                                     const android::wp<android::hidl::base::V1_0::IBase>&) {
  MMI_LOGE("ISensorManager hal died, set mSensorManager to null");
  mSensorManager.clear();
}

// A failed load does not stop construction: `inited` stays false and getSensorName and getSensor
// try the load again.
Sensors::Sensors(interfaceConf* conf) : halBase(conf) {
  sensor_init();
  sensor_json_init(conf);
  sensor_methods = new Sensor();
}

Sensors::~Sensors() { delete sensor_methods; }

bool Sensors::getSensorService() {
  const sensorServices services = acquire();
  return services.hal != nullptr || services.manager != nullptr;
}

// Builds the list aside and publishes it only when it is filled. A failed load publishes too, so
// the old entries give way to an empty list, and `inited` goes back to false to make the next
// lookup retry.
bool Sensors::sensor_init() {
  MMI_LOGI("%s start sensor initial", "sensor_init");
  const sensorServices services = acquire();
  const int mode = getBootMode();
  auto list = std::make_shared<sensorList>();
  const bool found = loadList(mode, services, *list);
  publishList(list);
  if (!found) {
    inited = false;
    return false;
  }
  MMI_LOGI("sensor size:%d", static_cast<int>(list->size()));
  inited = true;
  return true;
}

void Sensors::sensor_json_init(interfaceConf* conf) {
  if (conf != nullptr) config = conf->getPlatformConfig("sensor");
  conf::readTexts(config,
                  {{"acc_cali_result_file_path", &acc_cali_result_file_path},
                   {"gyr_cali_result_file_path", &gyr_cali_result_file_path},
                   {"opt_cali_result_file_path", &opt_cali_result_file_path},
                   {"sar_sensor_cali_file", &sar_sensor_cali_file},
                   {"sar_2nd_sensor_cali_file", &sar_2nd_sensor_cali_file},
                   {"als_2nd_sensor_cali_file", &als_2nd_sensor_cali_file}},
                  __FUNCTION__);
}

// An entry without a name is passed over and the search goes on to the next one of the type. The
// name "abc gyro" gives "abc"; one without a space is returned whole, since substr then gets npos
// as its length.
std::string Sensors::getSensorName(int type) {
  if (!inited && !sensor_init()) {
    MMI_LOGE("sensor init error.");
    return "";
  }
  std::shared_ptr<const sensorList> list = currentList();
  for (const auto& record : *list) {
    const sensor_t& sensor = record->sensor;
    if (sensor.type != type) continue;
    if (!hasName(sensor)) {
      MMI_LOGE("tmpSensor.name is null, type:%d", type);
      continue;
    }
    MMI_LOGI("sensor name:%s", sensor.name);
    const std::string name = sensor.name;
    return name.substr(0, name.find(' '));
  }
  MMI_LOGE("not find sensor real name ,type:%d", type);
  return "";
}

// Unlike getSensorName, this accepts the first entry of the type even when it has no name, so
// callers must expect a null `name` in the descriptor.
std::shared_ptr<const sensor_t> Sensors::getSensor(int type) {
  if (!inited && !sensor_init()) {
    MMI_LOGE("sensor init error.");
    return nullptr;
  }
  std::shared_ptr<const sensorList> list = currentList();
  for (const auto& record : *list) {
    if (record->sensor.type != type) continue;
    MMI_LOGI("find sensor name:%s", hasName(record->sensor) ? record->sensor.name : "");
    // Shares the list's ownership: the descriptor outlives a reload.
    return std::shared_ptr<const sensor_t>(list, &record->sensor);
  }
  MMI_LOGE("not find sensor");
  return nullptr;
}

// A configured result file takes precedence for the accelerometer, gyroscope and light sensor.
// Without a path, and for any other type, the request goes to sensor_methods.
std::vector<int32_t> Sensors::getSensorData(int type) {
  const bool configured = (type == sensor_type_number(SensorType::kAccelerometer) &&
                           !acc_cali_result_file_path.empty()) ||
                          (type == sensor_type_number(SensorType::kGyroscope) &&
                           !gyr_cali_result_file_path.empty()) ||
                          (type == sensor_type_number(SensorType::kLight) &&
                           !opt_cali_result_file_path.empty());
  if (configured) return read_calibration_data_by_bsp(type);
  if (sensor_methods == nullptr) {
    MMI_LOGE("sensor_methods is null");
    return {};
  }
  return sensor_methods->getSensorData(type);
}

// Proximity and unlisted types return an empty vector, just as a failed read does; only the log
// tells them apart.
std::vector<int32_t> Sensors::read_calibration_data_by_bsp(int type) {
  MMI_LOGD("type:%d", type);
  switch (static_cast<SensorType>(type)) {
    case SensorType::kAccelerometer:
      return read_acc_calibration_data();
    case SensorType::kGyroscope:
      return read_gyo_calibration_data();
    case SensorType::kLight:
      return read_als_calibration_data();
    case SensorType::kProximity:
      MMI_LOGD("update later.");
      return {};
    default:
      MMI_LOGD("type:%d not find.", type);
      return {};
  }
}

// The x, y and z of a result file's first line; `reader` names the reader
// in the line logged for an empty or missing file.
std::vector<int32_t> Sensors::read_axes(const std::string& path, const char* reader) {
  // An empty result has two causes: no line was read, which is logged here, or string_to_vec_int
  // did not find all three axes.
  const std::string line = read_file_check_exist(path);
  if (line.empty()) {
    MMI_LOGE("%s is null", reader);
    return {};
  }
  return string_to_vec_int(line);
}

std::vector<int32_t> Sensors::read_acc_calibration_data() {
  return read_axes(acc_cali_result_file_path, "read_acc_calibration_data");
}

std::vector<int32_t> Sensors::read_gyo_calibration_data() {
  return read_axes(gyr_cali_result_file_path, "read_gyo_calibration_data");
}

// The line is a single number without axis letters, so the result has one element: "1.5" gives
// {1500000}. A line without a number gives {0}, while an empty or missing file gives an empty
// vector.
std::vector<int32_t> Sensors::read_als_calibration_data() {
  const std::string line = read_file_check_exist(opt_cali_result_file_path);
  if (line.empty()) return {};
  return {micro(line)};
}

namespace {

// The text of one "<letter>: <number>," field at the start of `text`: from
// after the first space, as long as the comma's position less the three
// characters of "<letter>: ". Empty when the form is not there.
std::string leadingField(const std::string& text) {
  // In "x: 0.5, y: 1" the space is at 2 and the comma at 6, so three characters from position 3 on
  // are taken: "0.5". The test for a comma below 3 keeps the unsigned subtraction from wrapping to
  // a huge length.
  const size_t space = text.find(' ');
  const size_t comma = text.find(',');
  if (space == std::string::npos || comma == std::string::npos || comma < 3) return "";
  return text.substr(space + 1, comma - 3);
}

// The text from the first `marker` on; empty without one.
std::string fromMarker(const std::string& text, char marker) {
  const size_t at = text.find(marker);
  return at == std::string::npos ? "" : text.substr(at);
}

}  // namespace

// Cuts the text down axis by axis, so each field stands at the start when it is read. "x: 0.5, y:
// -0.25, z: 9.75" leaves "y: -0.25, z: 9.75", then "z: 9.75", and gives {500000, -250000,
// 9750000}.
std::vector<int32_t> Sensors::string_to_vec_int(std::string text) {
  const std::string x = leadingField(text);
  const std::string fromY = fromMarker(text, 'y');
  MMI_LOGD("data1 = %s", fromY.c_str());
  const std::string y = leadingField(fromY);
  const std::string fromZ = fromMarker(fromY, 'z');
  MMI_LOGD("data2 = %s", fromZ.c_str());
  // The last axis has no comma after it, so leadingField would find nothing; z runs from after the
  // space to the end of the text.
  const size_t space = fromZ.find(' ');
  const std::string z = space == std::string::npos ? "" : fromZ.substr(space + 1);
  MMI_LOGD("x_data = %s,y_data = %s,z_data = %s", x.c_str(), y.c_str(), z.c_str());
  // All three or none: callers never get a shorter vector with shifted axes. A field that is
  // present but not a number passes this test and becomes 0 in micro.
  if (x.empty() || y.empty() || z.empty()) return {};
  std::vector<int32_t> values;
  for (const std::string* axis : {&x, &y, &z}) values.push_back(micro(*axis));
  MMI_LOGD("dt.size = %d", static_cast<int>(values.size()));
  return values;
}

bool Sensors::writeProxSensorData(int) { return false; }
