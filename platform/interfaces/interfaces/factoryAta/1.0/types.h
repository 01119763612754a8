#pragma once
// Records of the factory AT package.
#include <stddef.h>
#include <stdint.h>

#include <hidl/HidlSupport.h>

namespace interfaces {
namespace factoryAta {
namespace V1_0 {

// One AT message handed to an application client, and the client's answer.
// relayA and relayB are carried there and back for the client; reservedA
// and reservedB are sent as 0.
struct AtaEventMsg {
  uint8_t relayA;
  ::android::hardware::hidl_string sub;
  uint8_t relayB;
  uint8_t result;
  ::android::hardware::hidl_string msg;
  ::android::hardware::hidl_string pkg;
  ::android::hardware::hidl_vec<uint8_t> data;
  uint8_t reservedA;
  uint8_t reservedB;
  bool special;
};
static_assert(sizeof(AtaEventMsg) == 88, "AtaEventMsg keeps the interface layout");
static_assert(offsetof(AtaEventMsg, sub) == 8 && offsetof(AtaEventMsg, relayB) == 24 &&
                  offsetof(AtaEventMsg, result) == 25 && offsetof(AtaEventMsg, msg) == 32 &&
                  offsetof(AtaEventMsg, pkg) == 48 && offsetof(AtaEventMsg, data) == 64 &&
                  offsetof(AtaEventMsg, reservedA) == 80 && offsetof(AtaEventMsg, reservedB) == 81 &&
                  offsetof(AtaEventMsg, special) == 82,
              "AtaEventMsg field offsets");

}  // namespace V1_0
}  // namespace factoryAta
}  // namespace interfaces
