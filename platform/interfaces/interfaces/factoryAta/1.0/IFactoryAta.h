#pragma once
// The factory AT service: runs one AT command text in the process that
// serves it and answers the reply text. Positions 0 and 1 are the service's
// own and unused by the factory library.
#include <functional>

#include <android/hidl/base/1.0/IBase.h>
#include <hidl/HidlInterface.h>
#include <hidl/HidlSupport.h>
#include <hidl/Status.h>
#include <interfaces/factoryAta/1.0/types.h>

namespace interfaces {
namespace factoryAta {
namespace V1_0 {

using ::android::hardware::hidl_string;
using ::android::hardware::Return;

#define IFACTORYATA_METHODS(M)                 \
  M(0, Return<void>, reserved0, (), ())        \
  M(1, Return<void>, reserved1, (), ())        \
  M(2, Return<void>, metaCtr, (const hidl_string& cmd, metaCtr_cb _hidl_cb), (cmd, _hidl_cb))

struct IFactoryAta : public ::android::hidl::base::V1_0::IBase {
  // The reply text and whether the command succeeded.
  using metaCtr_cb = std::function<void(const hidl_string& reply, bool ok)>;
  HIDL_INTERFACE(IFactoryAta, "interfaces.factoryAta@1.0::IFactoryAta", IFACTORYATA_METHODS)
};

HIDL_INTERFACE_IMPL(IFactoryAta, IFACTORYATA_METHODS)

}  // namespace V1_0
}  // namespace factoryAta
}  // namespace interfaces
