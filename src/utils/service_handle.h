#pragma once
// The handle pattern shared by the service clients: one process-wide strong
// handle, looked up lazily with one lookup of "default" while it is empty
// (no retry, no wait), and one death recipient, created on the first lookup
// and kept, that empties the handle when the service dies. One mutex guards
// both; callers get a copy of the handle and call through it, so a death
// notice on a runtime thread never frees the proxy under a call in flight.
//
// A handle of an `unwatchedService` links no recipient: it is emptied only
// by clear(), which its client calls after a call failed in transport.
//
// A client that keeps what it learns from each bound service (the lights'
// supported types) names it as `Info`: it is read under the same mutex and
// filled by the lookup that bound the service.
#include <mutex>
#include <type_traits>
#include <utility>

#include <hidl/Status.h>
#include <utils/StrongPointer.h>

// The recipient type of a handle that does not watch its service.
struct unwatchedService {};

// What a client keeps per binding when it keeps nothing.
struct noBindingInfo {};

template <typename I, typename Death = unwatchedService, typename Info = noBindingInfo>
class serviceHandle {
  static constexpr bool kWatchDeath = !std::is_same<Death, unwatchedService>::value;

 public:
  // The held service, after a lookup when none is held; empty when absent.
  android::sp<I> get() {
    return get([](const android::sp<I>&, Info&) {});
  }

  // get(); a service found by this call's lookup is first handed to
  // `learn(service, info)`, under the lock, so the handle and what was
  // learned from it change together.
  template <typename Learn>
  android::sp<I> get(Learn&& learn) {
    std::lock_guard<std::mutex> guard(mLock);
    if (mService != nullptr) return mService;
    android::sp<I> found = I::tryGetService("default", false);
    if constexpr (kWatchDeath) {
      if (mDeath == nullptr) mDeath = new Death;
    }
    if (found == nullptr) return nullptr;
    if constexpr (kWatchDeath) {
      // A service that died between the lookup and the link would never be
      // reported dead: serve this call with it but keep it only once watched,
      // so the next call looks it up again.
      android::hardware::Return<bool> linked = found->linkToDeath(mDeath, 0);
      if (linked.isOk() && static_cast<bool>(linked)) mService = found;
    } else {
      mService = found;
    }
    learn(found, mInfo);
    return found;
  }

  // The held service without a lookup; empty when none is held.
  android::sp<I> held() {
    std::lock_guard<std::mutex> guard(mLock);
    return mService;
  }

  // A copy of what the last lookup learned; kept across deaths.
  Info info() {
    std::lock_guard<std::mutex> guard(mLock);
    return mInfo;
  }

  // After the death notice or a call that failed in transport: the next
  // get() looks the service up again.
  void clear() {
    android::sp<I> released;
    std::lock_guard<std::mutex> guard(mLock);
    released = std::move(mService);
  }

 private:
  struct noRecipient {};
  using recipientHolder =
      typename std::conditional<kWatchDeath, android::sp<Death>, noRecipient>::type;

  std::mutex mLock;
  android::sp<I> mService;
  recipientHolder mDeath;
  Info mInfo;
};
