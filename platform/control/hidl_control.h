#pragma once
// Test control of the HIDL runtime stand-in. Services live in one
// in-process registry keyed by interface descriptor and instance; the state
// is built on first use, so lookups made by load-time globals before main()
// are counted too.
#include <stddef.h>

#include <string>

#include <android/hidl/base/1.0/IBase.h>
#include <utils/StrongPointer.h>

namespace sim_hidl {

using ::android::sp;
using ::android::hidl::base::V1_0::IBase;

// Removes the registration; the object and the proxies already handed out
// stay alive and keep working.
void unregisterService(const std::string& descriptor, const std::string& instance = "default");

// The service becomes registered at the n-th lookup of descriptor/instance
// counted from now (n = 1: the next lookup finds it).
void registerAtLookup(const sp<IBase>& service, const std::string& descriptor,
                      const std::string& instance, int n);

// Lookups (tryGetService and getService) made so far for descriptor/instance.
int lookupCount(const std::string& descriptor, const std::string& instance = "default");

// The object dies: its registrations go, every later call through a proxy
// of it fails as a dead object, and its death recipients are told on a
// thread of the runtime. With wait, returns once they have all been told.
void kill(const sp<IBase>& object, bool wait = true);
// kill() of the object registered under descriptor/instance, if any.
void killService(const std::string& descriptor, const std::string& instance = "default",
                 bool wait = true);
// Waits for the notices of kills made without waiting.
void waitForDeathNotices();

// The next `count` calls through proxies of the object fail in transport
// without reaching it.
void failNextCalls(const sp<IBase>& object, int count = 1);

// The next `count` death links to the object are refused, as for a service
// that died between its lookup and the link.
void refuseNextLinks(const sp<IBase>& object, int count = 1);
bool isAlive(const sp<IBase>& object);
// Death links currently held for the object.
size_t linkCount(const sp<IBase>& object);

// The proxy a peer process would hold of a local object (for callback
// objects that tests hand to the library directly).
template <typename I>
sp<I> remote(const sp<I>& object) {
  return I::hidlProxyOf(object);
}

}  // namespace sim_hidl
