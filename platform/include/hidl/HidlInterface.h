#pragma once
// Declaring a HIDL interface for the in-process runtime stand-in.
//
// An interface is one list of its methods in position order (the position
// is the method's place in the interface's method list, counting from 0;
// the device derives the transaction code from it, so the list must keep
// the service's order). Each row is
//     M(position, return type, name, (parameters), (argument names))
// and two macros turn the list into the interface class (pure virtual
// methods, tryGetService/getService/registerAsService/castFrom) and its
// proxy, the object that clients get from a lookup: every call on a proxy
// first asks the runtime whether the service is alive and whether a failure
// was scheduled for it (platform/control/hidl_control.h), and then returns a
// failed Return without calling the service.
//
/*
   namespace vendor::acme::thing::V1_0 {
   using ::android::hardware::Return;
   using ::android::hardware::hidl_vec;
   #define ITHING_METHODS(M)                                                       \
     M(0, Return<void>, read, (int32_t id, read_cb _hidl_cb), (id, _hidl_cb))      \
     M(1, Return<bool>, write, (int32_t id, const hidl_vec<uint8_t>& d), (id, d))
   struct IThing : public ::android::hidl::base::V1_0::IBase {
     using read_cb = std::function<void(const hidl_vec<uint8_t>& data)>;
     HIDL_INTERFACE(IThing, "vendor.acme.thing@1.0::IThing", ITHING_METHODS)
   };
   HIDL_INTERFACE_IMPL(IThing, ITHING_METHODS)
   }
*/
// A service implements IThing and calls registerAsService("default"); a
// client calls IThing::tryGetService("default", false) and gets a proxy.
// Callback objects handed from one side to the other are wrapped the same
// way with sim_hidl::remote() in tests.
#include <stdint.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include <hidl/HidlSupport.h>
#include <hidl/Status.h>
#include <utils/Errors.h>
#include <utils/StrongPointer.h>

namespace android {
namespace hardware {
namespace details {

// The runtime's record of one object: alive or dead, scheduled failures,
// death links. Shared by the object and every proxy of it.
class hidl_node;
using hidl_node_ptr = std::shared_ptr<hidl_node>;

// Starts one call through a proxy: false (and the failure) when the object
// died or a failure was scheduled for this call.
bool hidl_begin_call(const hidl_node_ptr& node, Status* failure);

template <typename R, typename F>
R hidl_transact(const hidl_node_ptr& node, int position, F&& call) {
  (void)position;
  Status failure;
  if (!hidl_begin_call(node, &failure)) return R(failure);
  return call();
}

bool hidl_link(const hidl_node_ptr& node, const sp<hidl_death_recipient>& recipient,
               uint64_t cookie, ::android::hidl::base::V1_0::IBase* who);
bool hidl_unlink(const hidl_node_ptr& node, const sp<hidl_death_recipient>& recipient);
bool hidl_alive(const hidl_node_ptr& node);

// One lookup in the service registry (counted per descriptor and instance).
sp<::android::hidl::base::V1_0::IBase> hidl_lookup(const char* descriptor,
                                                   const std::string& instance);
status_t hidl_register(const sp<::android::hidl::base::V1_0::IBase>& service,
                       const char* descriptor, const std::string& instance);

constexpr bool hidl_positions_in_order(std::initializer_list<int> positions) {
  int expected = 0;
  for (int p : positions) {
    if (p != expected) return false;
    ++expected;
  }
  return true;
}

}  // namespace details
}  // namespace hardware
}  // namespace android

#define HIDL_DECLARE_METHOD(pos, ret, name, params, args) virtual ret name params = 0;

#define HIDL_PROXY_METHOD(pos, ret, name, params, args)                                   \
  ret name params override {                                                              \
    return ::android::hardware::details::hidl_transact<ret>(                              \
        mNode, pos, [&]() -> ret { return mImpl->name args; });                           \
  }

#define HIDL_METHOD_POSITION(pos, ret, name, params, args) pos,

// Inside the interface's class body.
#define HIDL_INTERFACE(I, DESCRIPTOR, METHODS)                                            \
 public:                                                                                  \
  static constexpr const char* descriptor = DESCRIPTOR;                                   \
  METHODS(HIDL_DECLARE_METHOD)                                                            \
  /* One lookup, no wait; a proxy unless getStub asks for the object itself. */           \
  static ::android::sp<I> tryGetService(const std::string& instance = "default",          \
                                        bool getStub = false);                            \
  /* The same single lookup: the host has no service manager to wait for. */              \
  static ::android::sp<I> getService(const std::string& instance = "default",             \
                                     bool getStub = false);                               \
  static ::android::sp<I> castFrom(                                                       \
      const ::android::sp<::android::hidl::base::V1_0::IBase>& parent);                   \
  /* The proxy a peer would hold of this object. */                                       \
  static ::android::sp<I> hidlProxyOf(const ::android::sp<I>& object);                    \
  ::android::status_t registerAsService(const std::string& instance = "default");         \
  const char* hidlDescriptor() const override { return descriptor; }

// After the class, in the same namespace.
#define HIDL_INTERFACE_IMPL(I, METHODS)                                                   \
  static_assert(::android::hardware::details::hidl_positions_in_order(                    \
                    {METHODS(HIDL_METHOD_POSITION)}),                                     \
                #I ": positions must count from 0 in list order");                        \
  struct BpHw##I final : public I {                                                       \
    BpHw##I(const ::android::sp<I>& impl, ::android::hardware::details::hidl_node_ptr n)  \
        : mImpl(impl), mNode(std::move(n)) {}                                             \
    METHODS(HIDL_PROXY_METHOD)                                                            \
    bool isRemote() const override { return true; }                                       \
    ::android::hardware::Return<bool> linkToDeath(                                        \
        const ::android::sp<::android::hardware::hidl_death_recipient>& recipient,        \
        uint64_t cookie) override {                                                       \
      return ::android::hardware::details::hidl_link(mNode, recipient, cookie, this);     \
    }                                                                                     \
    ::android::hardware::Return<bool> unlinkToDeath(                                      \
        const ::android::sp<::android::hardware::hidl_death_recipient>& recipient)        \
        override {                                                                        \
      return ::android::hardware::details::hidl_unlink(mNode, recipient);                 \
    }                                                                                     \
    ::android::hardware::Return<void> ping() override {                                   \
      return ::android::hardware::details::hidl_transact<::android::hardware::Return<void>>( \
          mNode, -1, [] { return ::android::hardware::Void(); });                         \
    }                                                                                     \
    ::android::hardware::details::hidl_node_ptr hidlNode() const override { return mNode; } \
                                                                                          \
   private:                                                                               \
    ::android::sp<I> mImpl;                                                               \
    ::android::hardware::details::hidl_node_ptr mNode;                                    \
  };                                                                                      \
  inline ::android::sp<I> I::castFrom(                                                    \
      const ::android::sp<::android::hidl::base::V1_0::IBase>& parent) {                  \
    return ::android::sp<I>(dynamic_cast<I*>(parent.get()));                              \
  }                                                                                       \
  inline ::android::sp<I> I::hidlProxyOf(const ::android::sp<I>& object) {                \
    if (object == nullptr || object->isRemote()) return object;                           \
    return ::android::sp<I>(new BpHw##I(object, object->hidlNode()));                     \
  }                                                                                       \
  inline ::android::sp<I> I::tryGetService(const std::string& instance, bool getStub) {   \
    ::android::sp<I> found =                                                              \
        castFrom(::android::hardware::details::hidl_lookup(descriptor, instance));        \
    return getStub ? found : hidlProxyOf(found);                                          \
  }                                                                                       \
  inline ::android::sp<I> I::getService(const std::string& instance, bool getStub) {      \
    return tryGetService(instance, getStub);                                              \
  }                                                                                       \
  inline ::android::status_t I::registerAsService(const std::string& instance) {          \
    return ::android::hardware::details::hidl_register(this, descriptor, instance);       \
  }
