#include "diag/qcom_nv.h"

#include <errno.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <mutex>

#include "utils/mmi_log.h"

using ::android::sp;
using ::android::wp;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using vendor::qti::hardware::radio::qcriNvOpt::V1_0::IqcriNvOpt;

namespace {

constexpr const char* kInstance = "qcrinvopt0";
constexpr int kLookupTries = 50;
constexpr long kLookupPauseNs = 100 * 1000 * 1000;
constexpr int kSleepRetries = 3;

// The handle is read by the callers' threads and emptied by the death
// notice on a runtime thread: callers copy it under the lock and call
// through the copy. The lookup has a lock of its own so that a death
// notice never waits for a lookup that may last seconds.
std::mutex gHandleLock;
std::mutex gLookupLock;

}  // namespace

sp<IqcriNvOpt> mQcriNvOpt;
sp<rildDeath> gRildDeath;
qcom_nv qcomNv;

namespace {

sp<IqcriNvOpt> currentHandle() {
  std::lock_guard<std::mutex> hold(gHandleLock);
  return mQcriNvOpt;
}

void setHandle(sp<IqcriNvOpt> handle) {
  sp<IqcriNvOpt> old;
  {
    std::lock_guard<std::mutex> hold(gHandleLock);
    old = std::move(mQcriNvOpt);
    mQcriNvOpt = std::move(handle);
  }
  // `old` is released here, outside the lock.
}

// Empties the handle only while it still holds `handle`.
void dropHandle(const sp<IqcriNvOpt>& handle) {
  sp<IqcriNvOpt> old;
  std::lock_guard<std::mutex> hold(gHandleLock);
  if (mQcriNvOpt == handle) old = std::move(mQcriNvOpt);
}

void pauseBetweenLookups() {
  struct timespec wait = {0, kLookupPauseNs};
  struct timespec left = {0, 0};
  for (int i = 0; i <= kSleepRetries; ++i) {
    if (nanosleep(&wait, &left) == 0) return;
    if (errno != EINTR) return;
    MMI_LOGE("sleep error.");
    wait = left;
  }
}

}  // namespace

void rildDeath::serviceDied(uint64_t, const wp<::android::hidl::base::V1_0::IBase>&) {
  MMI_LOGE("qcrinvopt0 hal died, set mQcriNvOpt to null");
  setHandle(nullptr);
}

bool getQcriNvOptService() {
  if (currentHandle() != nullptr) return true;
  std::lock_guard<std::mutex> lookup(gLookupLock);
  // Another caller may have found it while this one waited for the lock.
  if (currentHandle() != nullptr) return true;

  sp<IqcriNvOpt> found;
  for (int i = 0; i < kLookupTries; ++i) {
    found = IqcriNvOpt::tryGetService(kInstance, false);
    if (found != nullptr) {
      MMI_LOGI("qcrinvopt0 is OK.");
      break;
    }
    MMI_LOGE("waitting qcrinvopt0 service ....");
    pauseBetweenLookups();
  }
  if (gRildDeath == nullptr) gRildDeath = new rildDeath();
  if (found == nullptr) return false;

  setHandle(found);
  // A service that died before the link was made would never be reported:
  // keep the handle only when the link took.
  Return<bool> linked = found->linkToDeath(gRildDeath, 0);
  if (!linked.isOk() || !static_cast<bool>(linked)) {
    MMI_LOGE("qcrinvopt0 link to death failed");
    dropHandle(found);
    return false;
  }
  return true;
}

int qcom_nv::qcom_nv_read(int id, unsigned char* out) {
  sp<IqcriNvOpt> service;
  if (getQcriNvOptService()) service = currentHandle();
  if (service == nullptr) {
    MMI_LOGE("mQcriNvOpt is null.");
    return 0;
  }
  MMI_LOGI("ril qcom_nv_read start");
  int count = 0;
  Return<void> ret = service->readNvItem(id, [&](const hidl_vec<uint8_t>& data) {
    if (out == nullptr) return;
    size_t n = std::min(data.size(), static_cast<size_t>(QCOM_NV_ITEM_MAX));
    if (n > 0) memcpy(out, data.data(), n);
    count = static_cast<int>(n);
  });
  if (!ret.isOk()) count = 0;
  MMI_LOGI("ril qcom_nv_read end");
  return count;
}

bool qcom_nv::qcom_nv_write(int id, unsigned char* data, int len) {
  sp<IqcriNvOpt> service;
  if (getQcriNvOptService()) service = currentHandle();
  if (service == nullptr) {
    MMI_LOGE("mQcriNvOpt is null.");
    return false;
  }
  if (len < 0 || (data == nullptr && len > 0)) {
    MMI_LOGE("nv %d write of %d bytes refused", id, len);
    return false;
  }
  MMI_LOGI("ril qcom_nv_write start");
  hidl_vec<uint8_t> bytes;
  bytes.setToExternal(data, static_cast<size_t>(len));
  Return<bool> ret = service->writeNvItem(id, bytes);
  bool written = ret.isOk() && static_cast<bool>(ret);
  MMI_LOGI("ril qcom_nv_write end");
  return written;
}

std::string qcom_nv::getModemInfo() { return ""; }
