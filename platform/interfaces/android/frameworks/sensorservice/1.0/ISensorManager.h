#pragma once
// The sensor manager 1.0, as the factory library reaches it outside meta
// boot mode: only the sensor list is used, the first operation of the
// interface. Its entries are the sensors HAL's descriptors.
#include <functional>

#include <android/frameworks/sensorservice/1.0/types.h>
#include <android/hardware/sensors/1.0/types.h>
#include <android/hidl/base/1.0/IBase.h>
#include <hidl/HidlInterface.h>
#include <hidl/HidlSupport.h>
#include <hidl/Status.h>

namespace android {
namespace frameworks {
namespace sensorservice {
namespace V1_0 {

using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using ::android::hardware::sensors::V1_0::SensorInfo;

#define ISENSORMANAGER_METHODS(M) \
  M(0, Return<void>, getSensorList, (getSensorList_cb _hidl_cb), (_hidl_cb))

struct ISensorManager : public ::android::hidl::base::V1_0::IBase {
  using getSensorList_cb = std::function<void(const hidl_vec<SensorInfo>& list, Result result)>;
  HIDL_INTERFACE(ISensorManager, "android.frameworks.sensorservice@1.0::ISensorManager",
                 ISENSORMANAGER_METHODS)
};

HIDL_INTERFACE_IMPL(ISensorManager, ISENSORMANAGER_METHODS)

}  // namespace V1_0
}  // namespace sensorservice
}  // namespace frameworks
}  // namespace android
