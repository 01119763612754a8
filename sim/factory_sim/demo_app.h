#pragma once
// A stand-in for the factory test application: answers every message it is
// forwarded with result 0 and leaves msg and every other field as they came.
#include <interfaces/factoryAta/1.0/IAtaMsgEvent.h>

#include <atomic>

class demo_app : public interfaces::factoryAta::V1_0::IAtaMsgEvent {
 public:
  ::android::hardware::Return<void> onMsg(const interfaces::factoryAta::V1_0::AtaEventMsg& msg,
                                          onMsg_cb cb) override;
  int answered() const { return answered_; }

 private:
  std::atomic<int> answered_{0};
};
