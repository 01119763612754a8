#pragma once
// The base of every HIDL interface: death links and liveness. Local objects
// answer these themselves; proxies ask the runtime first.
#include <stdint.h>

#include <memory>
#include <mutex>

#include <hidl/HidlInterface.h>
#include <hidl/HidlSupport.h>
#include <hidl/Status.h>
#include <utils/RefBase.h>

namespace android {
namespace hidl {
namespace base {
namespace V1_0 {

struct IBase : virtual public ::android::RefBase {
  static constexpr const char* descriptor = "android.hidl.base@1.0::IBase";

  virtual ~IBase() {}

  virtual bool isRemote() const { return false; }
  virtual const char* hidlDescriptor() const { return descriptor; }

  // Asks to be told through `recipient` when this object dies; false when
  // it is already dead or the recipient is empty.
  virtual ::android::hardware::Return<bool> linkToDeath(
      const ::android::sp<::android::hardware::hidl_death_recipient>& recipient, uint64_t cookie);
  virtual ::android::hardware::Return<bool> unlinkToDeath(
      const ::android::sp<::android::hardware::hidl_death_recipient>& recipient);
  virtual ::android::hardware::Return<void> ping();

  static ::android::sp<IBase> castFrom(const ::android::sp<IBase>& parent) { return parent; }

  // The runtime's record of this object (created on first use; replaced by a
  // fresh one when a dead object is registered again).
  virtual ::android::hardware::details::hidl_node_ptr hidlNode() const;
  void hidlRenewIfDead();

 private:
  mutable std::mutex mNodeLock;
  mutable ::android::hardware::details::hidl_node_ptr mNode;
};

}  // namespace V1_0
}  // namespace base
}  // namespace hidl
}  // namespace android
