#pragma once
// The sensors HAL 1.0, as the factory library reaches it in meta boot mode:
// only the sensor list is used, the first operation of the interface.
#include <functional>

#include <android/hardware/sensors/1.0/types.h>
#include <android/hidl/base/1.0/IBase.h>
#include <hidl/HidlInterface.h>
#include <hidl/HidlSupport.h>
#include <hidl/Status.h>

namespace android {
namespace hardware {
namespace sensors {
namespace V1_0 {

using ::android::hardware::hidl_vec;
using ::android::hardware::Return;

#define ISENSORS_METHODS(M) \
  M(0, Return<void>, getSensorsList, (getSensorsList_cb _hidl_cb), (_hidl_cb))

struct ISensors : public ::android::hidl::base::V1_0::IBase {
  using getSensorsList_cb = std::function<void(const hidl_vec<SensorInfo>& list)>;
  HIDL_INTERFACE(ISensors, "android.hardware.sensors@1.0::ISensors", ISENSORS_METHODS)
};

HIDL_INTERFACE_IMPL(ISensors, ISENSORS_METHODS)

}  // namespace V1_0
}  // namespace sensors
}  // namespace hardware
}  // namespace android
