#pragma once
// The callback a factory test application registers for its package: the
// hub hands it one message and the client answers through the reply
// callback before onMsg returns.
#include <functional>

#include <android/hidl/base/1.0/IBase.h>
#include <hidl/HidlInterface.h>
#include <hidl/HidlSupport.h>
#include <hidl/Status.h>
#include <interfaces/factoryAta/1.0/types.h>

namespace interfaces {
namespace factoryAta {
namespace V1_0 {

using ::android::hardware::Return;

#define IATAMSGEVENT_METHODS(M) \
  M(0, Return<void>, onMsg, (const AtaEventMsg& msg, onMsg_cb _hidl_cb), (msg, _hidl_cb))

struct IAtaMsgEvent : public ::android::hidl::base::V1_0::IBase {
  using onMsg_cb = std::function<void(const AtaEventMsg& reply)>;
  HIDL_INTERFACE(IAtaMsgEvent, "interfaces.factoryAta@1.0::IAtaMsgEvent", IATAMSGEVENT_METHODS)
};

HIDL_INTERFACE_IMPL(IAtaMsgEvent, IATAMSGEVENT_METHODS)

}  // namespace V1_0
}  // namespace factoryAta
}  // namespace interfaces
