#pragma once
// The radio NV service (instance "qcrinvopt0"): whole modem NV items read
// and written as byte vectors. Only the two operations the factory library
// uses are declared, at the positions the service gives them after those of
// the base interface.
#include <stdint.h>

#include <functional>

#include <android/hidl/base/1.0/IBase.h>
#include <hidl/HidlInterface.h>
#include <hidl/HidlSupport.h>
#include <hidl/Status.h>

namespace vendor {
namespace qti {
namespace hardware {
namespace radio {
namespace qcriNvOpt {
namespace V1_0 {

using ::android::hardware::hidl_vec;
using ::android::hardware::Return;

// readNvItem hands the item's data to its callback, synchronously;
// writeNvItem answers true when the item was written.
#define IQCRINVOPT_METHODS(M)                                                              \
  M(0, Return<void>, readNvItem, (int32_t id, readNvItem_cb _hidl_cb), (id, _hidl_cb))    \
  M(1, Return<bool>, writeNvItem, (int32_t id, const hidl_vec<uint8_t>& data), (id, data))

struct IqcriNvOpt : public ::android::hidl::base::V1_0::IBase {
  using readNvItem_cb = std::function<void(const hidl_vec<uint8_t>& data)>;
  HIDL_INTERFACE(IqcriNvOpt, "vendor.qti.hardware.radio.qcriNvOpt@1.0::IqcriNvOpt",
                 IQCRINVOPT_METHODS)
};

HIDL_INTERFACE_IMPL(IqcriNvOpt, IQCRINVOPT_METHODS)

}  // namespace V1_0
}  // namespace qcriNvOpt
}  // namespace radio
}  // namespace hardware
}  // namespace qti
}  // namespace vendor
