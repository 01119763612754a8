/*
 * Answers sensor list calls from a scripted list and counts them. Both services fetch their data
 * through takeCall(), which counts the call and copies the list and the call-back flag under
 * mLock; they then invoke the callback with no lock held. Setters may therefore run on other
 * threads or from inside a callback, and what they change shows from the next call on.
 */
#include "support/fakes/fake_sensors.h"

namespace fakes {

using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using ::android::hardware::Void;
using ::android::hardware::sensors::V1_0::SensorType;

SensorInfo sensorInfo(int32_t handle, int32_t type, const std::string& name,
                      const std::string& vendor) {
  SensorInfo info;
  info.sensorHandle = handle;
  info.name = name;
  info.vendor = vendor;
  info.version = 1;
  info.type = static_cast<SensorType>(type);
  info.typeAsString = "type." + std::to_string(type);
  info.maxRange = 10;
  info.resolution = 0.5f;
  info.power = 0.25f;
  info.minDelay = 5000;
  info.maxDelay = 200000;
  return info;
}

void FakeSensorListSource::setList(std::vector<SensorInfo> list) {
  std::lock_guard<std::mutex> guard(mLock);
  mList = std::move(list);
}

void FakeSensorListSource::setCallBack(bool callBack) {
  std::lock_guard<std::mutex> guard(mLock);
  mCallBack = callBack;
}

int FakeSensorListSource::listCalls() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mCalls;
}

std::vector<SensorInfo> FakeSensorListSource::takeCall(bool* callBack) {
  std::lock_guard<std::mutex> guard(mLock);
  ++mCalls;
  *callBack = mCallBack;
  return mList;
}

Return<void> FakeSensorManager::getSensorList(getSensorList_cb cb) {
  bool callBack = false;
  hidl_vec<SensorInfo> list(takeCall(&callBack));
  SensorManagerResult result;
  {
    // takeCall() has already released mLock, which is not recursive, so it can be taken again
    // here. A setResult() that lands between the two locks pairs the older list with the newer
    // result.
    std::lock_guard<std::mutex> guard(mLock);
    result = mResult;
  }
  if (callBack) cb(list, result);
  return Void();
}

void FakeSensorManager::setResult(SensorManagerResult result) {
  std::lock_guard<std::mutex> guard(mLock);
  mResult = result;
}

Return<void> FakeSensorsHal::getSensorsList(getSensorsList_cb cb) {
  bool callBack = false;
  hidl_vec<SensorInfo> list(takeCall(&callBack));
  if (callBack) cb(list);
  return Void();
}

}  // namespace fakes
