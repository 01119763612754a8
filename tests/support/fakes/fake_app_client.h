#pragma once
// A factory test application client for the router's forwards: records each
// record it is sent, after an optional delay, and answers as scripted. Tests
// can wait for the calls that have entered it.
#include <interfaces/factoryAta/1.0/IAtaMsgEvent.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/hidl_control.h"

namespace fakes {

class FakeAppClient : public ::interfaces::factoryAta::V1_0::IAtaMsgEvent {
 public:
  using AtaEventMsg = ::interfaces::factoryAta::V1_0::AtaEventMsg;
  using IAtaMsgEvent = ::interfaces::factoryAta::V1_0::IAtaMsgEvent;

  enum Mode {
    kAnswer,     // calls back with reply(msg), or with `answer` where no reply is set
    kSilent,     // returns without calling back
    kDieInCall,  // its process dies before it answers
  };

  explicit FakeAppClient(Mode mode = kAnswer) : mode(mode) {}

  ::android::hardware::Return<void> onMsg(const AtaEventMsg& msg, onMsg_cb cb) override {
    {
      std::lock_guard<std::mutex> lock(mLock);
      ++mEntered;
    }
    mChanged.notify_all();
    {
      std::unique_lock<std::mutex> lock(mLock);
      mChanged.wait(lock, [&] { return !mHolding; });
    }
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    {
      std::lock_guard<std::mutex> lock(mLock);
      mReceived.push_back(msg);
    }
    ++calls;
    switch (mode) {
      case kAnswer: cb(reply ? reply(msg) : answer); break;
      case kSilent: break;
      case kDieInCall: sim_hidl::kill(::android::sp<IAtaMsgEvent>(this), false); break;
    }
    return ::android::hardware::Void();
  }

  std::vector<AtaEventMsg> records() {
    std::lock_guard<std::mutex> lock(mLock);
    return mReceived;
  }
  // The message texts of the records, in the order they came.
  std::vector<std::string> messages() {
    std::lock_guard<std::mutex> lock(mLock);
    std::vector<std::string> texts;
    for (const AtaEventMsg& m : mReceived) texts.push_back(m.msg);
    return texts;
  }
  // From holdCalls() on, calls wait inside the client, counted as entered,
  // until releaseCalls(): a caller stays in its call for as long as the
  // test needs, not for a delay it hopes is long enough.
  void holdCalls() {
    std::lock_guard<std::mutex> lock(mLock);
    mHolding = true;
  }
  void releaseCalls() {
    {
      std::lock_guard<std::mutex> lock(mLock);
      mHolding = false;
    }
    mChanged.notify_all();
  }
  // True once `count` calls have entered the client.
  bool waitEntered(int count, int ms = 3000) {
    std::unique_lock<std::mutex> lock(mLock);
    return mChanged.wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return mEntered >= count; });
  }

  Mode mode;
  AtaEventMsg answer{};
  // Set before the client is registered: the answer built from the record.
  std::function<AtaEventMsg(const AtaEventMsg&)> reply;
  std::atomic<int> delayMs{0};
  std::atomic<int> calls{0};

 private:
  std::mutex mLock;
  std::condition_variable mChanged;
  int mEntered = 0;
  bool mHolding = false;
  std::vector<AtaEventMsg> mReceived;
};

// The client as the hub would get it from another process.
inline ::android::sp<::interfaces::factoryAta::V1_0::IAtaMsgEvent> remoteOf(
    const ::android::sp<FakeAppClient>& client) {
  return sim_hidl::remote(::android::sp<::interfaces::factoryAta::V1_0::IAtaMsgEvent>(client));
}

}  // namespace fakes
