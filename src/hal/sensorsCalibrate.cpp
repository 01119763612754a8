// Calibration and self-tests through the sensor calibration service, and
// their confirmation in the calibration registry.
#include "hal/sensorsCalibrate.h"

#include <string>

#include <log/log.h>
#include <vendor/qti/hardware/sensorscalibrate/1.0/ISensorsCalibrate.h>

#include "hal/Sensors.h"
#include "sensor_type.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/service_handle.h"

using ::android::sp;
using ::android::hardware::hidl_string;
using ::android::hardware::Return;
using ::vendor::qti::hardware::sensorscalibrate::V1_0::ISensorsCalibrate;

namespace {

serviceHandle<ISensorsCalibrate> mSensorsCalibrate;

constexpr int kDefaultTestType = 2;
constexpr int kConfirmTries = 6;
// With kConfirmTries this gives up on versions that do not rise after about 600 ms of waiting.
constexpr unsigned kConfirmWaitUs = 100 * 1000;

void logNoService() {
  __android_log_print(ANDROID_LOG_ERROR, kMmiLogTag, "get ISensorsCalibrate service error.");
}

// The caller gets a strong reference of its own, so the service object stays alive for it even
// when calibrate() clears the shared handle.
sp<ISensorsCalibrate> heldService() {
  sp<ISensorsCalibrate> service = mSensorsCalibrate.get();
  if (service == nullptr) logNoService();
  return service;
}

// One call of the service; false when it failed in transport, which counts
// as no service and empties the handle for the next call.
bool calibrate(const sp<ISensorsCalibrate>& service, int type, int test,
               const ISensorsCalibrate::SensorsCalibrate_cb& cb) {
  // The status has to be looked at on each path: a HIDL Return that carries a transport error
  // aborts the process if it is destroyed unchecked.
  Return<void> ret = service->SensorsCalibrate(type, test, cb);
  if (!ret.isOk()) {
    mSensorsCalibrate.clear();
    logNoService();
    return false;
  }
  return true;
}

// The service's verdict: the character after the first ':' (the first
// character without one) is '1'. A ':' at the end carries no verdict.
bool resultIsSuccess(const std::string& text) {
  // "cal:1" and "1" succeed, "cal:0:1" fails because the first colon decides, and "cal:" fails
  // because the position equals the size.
  const size_t colon = text.find(':');
  const size_t at = colon == std::string::npos ? 0 : colon + 1;
  return at < text.size() && text[at] == '1';
}

// The calibration took effect: each version of the type rose by one.
bool versionsRose(int type, const Sensor_rev& before, const Sensor_rev& after) {
  // The step must be exactly one: 4 to 5 counts, 4 to 6 does not. An unreadable registry leaves x
  // at -1 in `after`, which cannot match, since Sensors::do_calibration has already refused a
  // negative x version in `before`.
  const bool x = after.x.ver == before.x.ver + 1;
  const bool yz = after.y.ver == before.y.ver + 1 && after.z.ver == before.z.ver + 1;
  switch (static_cast<SensorType>(type)) {
    case SensorType::kAccelerometer:
    case SensorType::kGyroscope:
    case SensorType::kProximity:
      return x && yz;
    case SensorType::kLight:
      return x;
    default:
      return false;
  }
}

void logVersions(const Sensor_rev& rev) {
  MMI_LOGI("rev2 x_ver:%d,y_ver:%d,z_ver:%d", rev.x.ver, rev.y.ver, rev.z.ver);
}

}  // namespace

bool getSensorService() { return mSensorsCalibrate.get() != nullptr; }

int Sensor::sensor_runtest(void*, int type, int test) {
  MMI_LOGI("sensor_runtest,type:%d", type);
  sp<ISensorsCalibrate> service = heldService();
  if (service == nullptr) return -1;
  const bool asked = calibrate(service, type, test, [](const hidl_string& result) {
    MMI_LOGI("cal result:%s", result.c_str());
  });
  if (!asked) return -1;
  MMI_LOGI("sensor_runtest,type:%d end", type);
  return 0;
}

bool Sensor::do_calibration(void*, int type, std::vector<int> params) {
  MMI_LOGI("do_calibration");
  sp<ISensorsCalibrate> service = heldService();
  if (service == nullptr) return false;
  const int test = params.empty() ? kDefaultTestType : params[0];
  __android_log_print(ANDROID_LOG_INFO, kMmiLogTag, "test_type:%d", test);
  bool success = false;
  // The callback runs before the call returns, so the local it captures by reference is still
  // alive. If it never runs, success stays false.
  const bool asked = calibrate(service, type, test, [&](const hidl_string& result) {
    __android_log_print(ANDROID_LOG_INFO, kMmiLogTag, "cal result:%s", result.c_str());
    success = resultIsSuccess(result);
  });
  return asked && success;
}

bool Sensor::do_reset_sensor_cali(int) {
  MMI_LOGI("do_gsendor_reset_cali");
  return true;
}

std::vector<int32_t> Sensor::getSensorData(int) { return {}; }

bool Sensors::do_calibration(int type, std::vector<int> params) {
  Sensor_rev before;
  // The versions are read before calibrating because they are the baseline for the confirmation
  // below. False means the type has no registry layout, and then the service's verdict alone
  // decides. True with x still at -1 means no usable state was found, so nothing is calibrated.
  const bool haveRev = get_sensor_calibration_rev(type, params, before);
  if (haveRev && before.x.ver < 0) {
    MMI_LOGE("get_rev error.");
    return false;
  }
  getSensor(type);
  const bool calibrated = sensor_methods->do_calibration(nullptr, type, params);
  if (!haveRev || !calibrated) return calibrated;

  for (int i = 0; i < kConfirmTries; ++i) {
    // The wait comes before the read, so the first comparison does not happen right after the
    // service's answer either.
    f_usleep(kConfirmWaitUs);
    // A fresh object per try starts at -1, so a failed read cannot pass with versions left from an
    // earlier try. The return value is not needed: the type's layout was already found for the
    // baseline.
    Sensor_rev after;
    get_sensor_calibration_rev(type, params, after);
    logVersions(before);
    logVersions(after);
    if (versionsRose(type, before, after)) return true;
  }
  return false;
}

int Sensors::sensor_runtest(int type, int test) {
  getSensor(type);
  return sensor_methods->sensor_runtest(nullptr, type, test);
}

bool Sensors::do_reset_sensor_cali(int type) { return sensor_methods->do_reset_sensor_cali(type); }
