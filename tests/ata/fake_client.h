#pragma once
// A factory test application client for the router's forwards: records each
// record it is sent and answers as scripted.
#include <interfaces/factoryAta/1.0/IAtaMsgEvent.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "control/hidl_control.h"

namespace ata_test {

using ::android::sp;
using ::android::hardware::Return;
using ::android::hardware::Void;
using ::interfaces::factoryAta::V1_0::AtaEventMsg;
using ::interfaces::factoryAta::V1_0::IAtaMsgEvent;

class FakeClient : public IAtaMsgEvent {
 public:
  enum Mode {
    kAnswer,     // calls back with `answer`
    kSilent,     // returns without calling back
    kDieInCall,  // its process dies before it answers
  };

  explicit FakeClient(Mode mode = kAnswer) : mode(mode) {}

  Return<void> onMsg(const AtaEventMsg& msg, onMsg_cb cb) override {
    {
      std::lock_guard<std::mutex> lock(mLock);
      received.push_back(msg);
    }
    ++calls;
    switch (mode) {
      case kAnswer:
        cb(answer);
        break;
      case kSilent:
        break;
      case kDieInCall:
        sim_hidl::kill(sp<IAtaMsgEvent>(this), false);
        break;
    }
    return Void();
  }

  std::vector<AtaEventMsg> records() {
    std::lock_guard<std::mutex> lock(mLock);
    return received;
  }

  Mode mode;
  AtaEventMsg answer{};
  std::atomic<int> calls{0};

 private:
  std::mutex mLock;
  std::vector<AtaEventMsg> received;
};

// The client as the hub would get it from another process.
inline sp<IAtaMsgEvent> remoteOf(const sp<FakeClient>& client) {
  return sim_hidl::remote(sp<IAtaMsgEvent>(client));
}

}  // namespace ata_test
