#pragma once
// Fake sensor services: the sensor manager and the sensors HAL answer a
// settable list (the manager also a settable result) and count their calls;
// the calibration service records its calls through the Recorder, so a test
// scripts its result text, a never-calls-back mode and a hook that runs
// during the call (a calibration that rewrites its registry files).
//
//   sp<FakeSensorManager> manager = new FakeSensorManager;
//   manager->setList({fakes::sensorInfo(1, 1, "acc0 Accelerometer")});
//   manager->registerAsService();
//   sp<FakeSensorsCalibrate> cal = new FakeSensorsCalibrate;
//   cal->answer(FakeSensorsCalibrate::method::SensorsCalibrate).texts = {"calibrate:1"};
#include <stdint.h>

#include <mutex>
#include <string>
#include <vector>

#include <android/frameworks/sensorservice/1.0/ISensorManager.h>
#include <android/hardware/sensors/1.0/ISensors.h>
#include <vendor/qti/hardware/sensorscalibrate/1.0/ISensorsCalibrate.h>

#include "support/fakes/fake_service.h"

namespace fakes {

using ::android::hardware::sensors::V1_0::SensorInfo;
using SensorManagerResult = ::android::frameworks::sensorservice::V1_0::Result;

// A descriptor with the fields the library reads.
SensorInfo sensorInfo(int32_t handle, int32_t type, const std::string& name,
                      const std::string& vendor = "Velqari");

// What both list services share: the list, whether they call back, calls.
class FakeSensorListSource {
 public:
  void setList(std::vector<SensorInfo> list);
  // false: the call returns without calling back.
  void setCallBack(bool callBack);
  int listCalls() const;

 protected:
  std::vector<SensorInfo> takeCall(bool* callBack);

  mutable std::mutex mLock;

 private:
  std::vector<SensorInfo> mList;
  bool mCallBack = true;
  int mCalls = 0;
};

class FakeSensorManager : public ::android::frameworks::sensorservice::V1_0::ISensorManager,
                          public FakeSensorListSource {
 public:
  ::android::hardware::Return<void> getSensorList(getSensorList_cb cb) override;
  void setResult(SensorManagerResult result);
  FAKE_SERVICE_CONTROLS

 private:
  SensorManagerResult mResult = SensorManagerResult::OK;
};

class FakeSensorsHal : public ::android::hardware::sensors::V1_0::ISensors,
                       public FakeSensorListSource {
 public:
  ::android::hardware::Return<void> getSensorsList(getSensorsList_cb cb) override;
  FAKE_SERVICE_CONTROLS
};

class FakeSensorsCalibrate : public ::vendor::qti::hardware::sensorscalibrate::V1_0::ISensorsCalibrate,
                             public Recorder {
 public:
  FAKE_SERVICE_POSITIONS(ISENSORSCALIBRATE_METHODS)

  ISENSORSCALIBRATE_METHODS(FAKE_SERVICE_METHOD)
  FAKE_SERVICE_CONTROLS
};

}  // namespace fakes
