#pragma once
// The lights service 2.0 (instance "default"): sets one light to a state
// and lists the lights the device has.
#include <functional>

#include <android/hardware/light/2.0/types.h>
#include <android/hidl/base/1.0/IBase.h>
#include <hidl/HidlInterface.h>
#include <hidl/HidlSupport.h>
#include <hidl/Status.h>

namespace android {
namespace hardware {
namespace light {
namespace V2_0 {

using ::android::hardware::hidl_vec;
using ::android::hardware::Return;

// getSupportedTypes hands the list to its callback, synchronously.
#define ILIGHT_METHODS(M)                                                                   \
  M(0, Return<Status>, setLight, (Type type, const LightState& state), (type, state))      \
  M(1, Return<void>, getSupportedTypes, (getSupportedTypes_cb _hidl_cb), (_hidl_cb))

struct ILight : public ::android::hidl::base::V1_0::IBase {
  using getSupportedTypes_cb = std::function<void(const hidl_vec<Type>& types)>;
  HIDL_INTERFACE(ILight, "android.hardware.light@2.0::ILight", ILIGHT_METHODS)
};

HIDL_INTERFACE_IMPL(ILight, ILIGHT_METHODS)

}  // namespace V2_0
}  // namespace light
}  // namespace hardware
}  // namespace android
