#pragma once
// The sensor calibration service: runs one calibration or self-test of a
// sensor and answers a result text whose character after the first ':' is
// "1" on success. Only its first operation is used.
#include <stdint.h>

#include <functional>

#include <android/hidl/base/1.0/IBase.h>
#include <hidl/HidlInterface.h>
#include <hidl/HidlSupport.h>
#include <hidl/Status.h>

namespace vendor {
namespace qti {
namespace hardware {
namespace sensorscalibrate {
namespace V1_0 {

using ::android::hardware::hidl_string;
using ::android::hardware::Return;

#define ISENSORSCALIBRATE_METHODS(M)                                                    \
  M(0, Return<void>, SensorsCalibrate,                                                  \
    (int32_t sensorType, int32_t testType, SensorsCalibrate_cb _hidl_cb),               \
    (sensorType, testType, _hidl_cb))

struct ISensorsCalibrate : public ::android::hidl::base::V1_0::IBase {
  using SensorsCalibrate_cb = std::function<void(const hidl_string& result)>;
  HIDL_INTERFACE(ISensorsCalibrate, "vendor.qti.hardware.sensorscalibrate@1.0::ISensorsCalibrate",
                 ISENSORSCALIBRATE_METHODS)
};

HIDL_INTERFACE_IMPL(ISensorsCalibrate, ISENSORSCALIBRATE_METHODS)

}  // namespace V1_0
}  // namespace sensorscalibrate
}  // namespace hardware
}  // namespace qti
}  // namespace vendor
