// Run-in flags: single bytes of the run-in vector that the factory-interface
// service keeps. A set is a read-modify-write of the whole vector, so the
// sets of one process are serialised; that the service may change the
// vector between them from another process is the service's business.
#include <stdint.h>

#include <mutex>
#include <vector>

#include "utils/factoryInterfaceHandle.h"
#include "utils/mmi_log.h"

using ::android::sp;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using FI = ::interfaces::factoryInterface::V1_0::IFactoryInterface;

namespace {

std::mutex gRuninLock;

constexpr int kRuninStart = 100;
constexpr int kRuninDisabled = 0;
constexpr int kRuninPass = 100;
constexpr int kRuninFail = 101;

// The vector as the service holds it; false when the call failed in transport.
bool readRunin(const sp<FI>& service, std::vector<uint8_t>& flags) {
  Return<void> ret = service->readRuninFlag(
      [&flags](const hidl_vec<uint8_t>& v) { flags = std::vector<uint8_t>(v); });
  return ret.isOk();
}

bool inRange(int offset, const std::vector<uint8_t>& flags, int minSize) {
  return static_cast<int64_t>(flags.size()) >= minSize && offset >= 0 &&
         static_cast<size_t>(offset) < flags.size();
}

}  // namespace

int factoryInterfaceUtils::getOffsetRuninFalg(int offset) {
  return factoryInterfaceService().call(__func__, -1, [&](const sp<FI>& service) {
    std::vector<uint8_t> flags;
    if (!readRunin(service, flags)) return -1;
    if (!inRange(offset, flags, mRuninFlagSize)) {
      MMI_LOG_AS(5, "getOffsetRuninFalg", "getOffsetRuninFalg offset error.");
      return -1;
    }
    return static_cast<int>(flags[offset]);
  });
}

bool factoryInterfaceUtils::setOffsetRuninFlag(int offset, int value) {
  return factoryInterfaceService().call(__func__, false, [&](const sp<FI>& service) {
    std::lock_guard<std::mutex> guard(gRuninLock);
    std::vector<uint8_t> flags;
    if (!readRunin(service, flags)) return false;
    if (!inRange(offset, flags, mRuninFlagSize)) {
      MMI_LOG_AS(5, "setOffsetRuninFlag", "setOffsetRuninFlag offset error.");
      return false;
    }
    flags[offset] = static_cast<uint8_t>(value & 0xff);
    Return<bool> written = service->writeRuninFlag(hidl_vec<uint8_t>(flags));
    return written.isOk() && static_cast<bool>(written);
  });
}

int factoryInterfaceUtils::getRuninTestResult() { return getOffsetRuninFalg(mRuninResultOffset); }

bool factoryInterfaceUtils::setRuninTestResult(bool pass) {
  return setOffsetRuninFlag(mRuninResultOffset, pass ? kRuninPass : kRuninFail);
}

int factoryInterfaceUtils::getRuninTestTimes() { return getOffsetRuninFalg(mRuninTimesOffset); }

bool factoryInterfaceUtils::setRuninTestTimes(int times) {
  return setOffsetRuninFlag(mRuninTimesOffset, times);
}

int factoryInterfaceUtils::getRuninTestTime() { return getOffsetRuninFalg(mRuninTimeOffset); }

bool factoryInterfaceUtils::setRuninTestTime(int time) {
  return setOffsetRuninFlag(mRuninTimeOffset, time);
}

bool factoryInterfaceUtils::setRuninBootStartDisable(bool disable) {
  return setOffsetRuninFlag(mRuninStartOffset, disable ? kRuninDisabled : kRuninStart);
}

bool factoryInterfaceUtils::RuninIsStart() {
  return getOffsetRuninFalg(mRuninStartOffset) == kRuninStart;
}
