#pragma once
// The handle shared by the service clients: one process-wide strong handle,
// looked up lazily by its lookup policy while it is empty, and one death
// recipient, created on the first lookup and kept, that empties the handle
// when the service dies. Callers get a copy of the handle and call through
// it, so a death notice on a runtime thread never frees the proxy under a
// call in flight.
//
// Two locks: the handle lock guards only the held service and is never held
// across a lookup, so a death notice never waits behind one; the lookup lock
// guards the lookup in progress. A caller that finds a lookup in progress
// takes its result instead of starting its own, so no caller waits longer
// than one lookup, however many queue up while the service is down.
//
// A handle of an `unwatchedService` links no recipient: it is emptied only
// by clear(), which its client calls after a call failed in transport.
//
// A client that keeps what it learns from each bound service (the lights'
// supported types) names it as `Info`: it is read under the handle lock and
// filled by the lookup that bound the service, which is the only writer.
#include <time.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include <hidl/Status.h>
#include <utils/StrongPointer.h>

#include "utils/mmi_log.h"

// How a client finds its service and what it logs on the way. Lines left
// null are not written.
struct service_lookup {
  const char* instance = "default";
  int tries = 1;
  long pauseMs = 0;               // between two failed tries
  const char* caller = nullptr;   // the operation the lookup lines are logged under
  const char* found = nullptr;    // level 3, after the try that found the service
  const char* waiting = nullptr;  // level 5, after each try that did not
  const char* missing = nullptr;  // level 5 from call(), under its caller's name
};

// The recipient type of a handle that does not watch its service.
struct unwatchedService {};

// What a client keeps per binding when it keeps nothing.
struct noBindingInfo {};

template <typename I, typename Death = unwatchedService, typename Info = noBindingInfo>
class serviceHandle {
  static constexpr bool kWatchDeath = !std::is_same<Death, unwatchedService>::value;

 public:
  explicit serviceHandle(service_lookup policy = {}) : mPolicy(policy) {}

  // The held service, after a lookup when none is held; empty when absent.
  // A service whose death link was refused serves this call but is not kept
  // (it could die unreported), so the next call looks it up again.
  android::sp<I> get() {
    return get([](const android::sp<I>&, Info&) {});
  }

  // get(); a service found by this call's lookup is first handed to
  // `learn(service, info)` with a copy of what is kept, outside both locks
  // (it calls the service), and the handle and what was learned are then
  // stored together under the handle lock. A caller that shares another's
  // lookup takes what that lookup learned.
  template <typename Learn>
  android::sp<I> get(Learn&& learn) {
    if (android::sp<I> service = held()) return service;
    std::unique_lock<std::mutex> lookupHold(mLookupLock);
    if (mLookup != nullptr) {
      std::shared_ptr<lookup> shared = mLookup;
      mLookupDone.wait(lookupHold, [&] { return shared->done; });
      return shared->result;
    }
    // A lookup that ended while this caller waited for the lock may have
    // filled the handle.
    if (android::sp<I> service = held()) return service;
    auto mine = std::make_shared<lookup>();
    mLookup = mine;
    lookupHold.unlock();

    android::sp<I> found = find();
    if (found != nullptr) {
      bool watched = true;
      if constexpr (kWatchDeath) {
        android::hardware::Return<bool> linked = found->linkToDeath(mDeath, 0);
        watched = linked.isOk() && static_cast<bool>(linked);
      }
      Info learned = info();
      learn(found, learned);
      std::lock_guard<std::mutex> hold(mLock);
      if (watched) mService = found;
      mInfo = std::move(learned);
    }

    lookupHold.lock();
    mine->result = found;
    mine->done = true;
    mLookup.reset();
    lookupHold.unlock();
    mLookupDone.notify_all();
    return found;
  }

  // Runs body(service) with the held or newly found service; without one,
  // logs the policy's "missing" line under `func` and answers `fallback`.
  template <typename R, typename Body>
  R call(const char* func, R fallback, Body&& body) {
    android::sp<I> service = get();
    if (service == nullptr) {
      if (mPolicy.missing != nullptr) MMI_LOG_AS(5, func, "%s", mPolicy.missing);
      return fallback;
    }
    return body(service);
  }

  // The held service without a lookup; empty when none is held.
  android::sp<I> held() {
    std::lock_guard<std::mutex> hold(mLock);
    return mService;
  }

  // A copy of what the last lookup learned; kept across deaths.
  Info info() {
    std::lock_guard<std::mutex> hold(mLock);
    return mInfo;
  }

  // After the death notice or a call that failed in transport: the next
  // get() looks the service up again.
  void clear() {
    android::sp<I> released;
    std::lock_guard<std::mutex> hold(mLock);
    released = std::move(mService);
  }

 private:
  struct lookup {
    bool done = false;
    android::sp<I> result;
  };

  // The policy's tries, outside both locks.
  android::sp<I> find() {
    if constexpr (kWatchDeath) {
      if (mDeath == nullptr) mDeath = new Death;  // only the caller doing the lookup gets here
    }
    for (int i = 0; i < mPolicy.tries; ++i) {
      android::sp<I> found = I::tryGetService(mPolicy.instance, false);
      if (found != nullptr) {
        if (mPolicy.found != nullptr) MMI_LOG_AS(3, mPolicy.caller, "%s", mPolicy.found);
        return found;
      }
      if (mPolicy.waiting != nullptr) MMI_LOG_AS(5, mPolicy.caller, "%s", mPolicy.waiting);
      if (mPolicy.pauseMs > 0) pause();
    }
    return nullptr;
  }

  // An interrupted pause is logged and resumed, at most three times.
  void pause() {
    struct timespec wait = {mPolicy.pauseMs / 1000, (mPolicy.pauseMs % 1000) * 1000000L};
    struct timespec left = {0, 0};
    for (int i = 0; i <= 3; ++i) {
      if (nanosleep(&wait, &left) == 0 || errno != EINTR) return;
      MMI_LOG_AS(5, mPolicy.caller, "sleep error.");
      wait = left;
    }
  }

  const service_lookup mPolicy;
  std::mutex mLock;  // guards mService and mInfo
  android::sp<I> mService;
  Info mInfo;
  std::mutex mLookupLock;  // guards mLookup
  std::condition_variable mLookupDone;
  std::shared_ptr<lookup> mLookup;  // the lookup in progress
  struct noRecipient {};
  using recipientHolder =
      typename std::conditional<kWatchDeath, android::sp<Death>, noRecipient>::type;
  // Written by the caller doing a lookup, before its first link.
  recipientHolder mDeath;
};
