/*
 * Moves whole NV items between the caller's buffers and the radio HAL service. Both operations go
 * through one process-wide handle, giving its call a log name, the result to fall back on (0 or
 * false) and a lambda that does the work with the service. The death recipient clears that same
 * handle, so a later request has to look the service up again.
 */
#include "diag/qcom_nv.h"

#include <string.h>

#include <algorithm>

#include "utils/mmi_log.h"
#include "utils/service_handle.h"

using ::android::sp;
using ::android::wp;
using ::android::hardware::hidl_vec;
using ::android::hardware::Return;
using vendor::qti::hardware::radio::qcriNvOpt::V1_0::IqcriNvOpt;

namespace {

// Up to 50 tries 100 ms apart: about 5 seconds before a call gives up.
const service_lookup kLookup = {
    "qcrinvopt0",
    50,
    100,
    "getQcriNvOptService",
    "qcrinvopt0 is OK.",
    "waitting qcrinvopt0 service ....",
    "mQcriNvOpt is null.",
};

serviceHandle<IqcriNvOpt, rildDeath> mQcriNvOpt(kLookup);

}  // namespace

qcom_nv qcomNv;

void rildDeath::serviceDied(uint64_t, const wp<::android::hidl::base::V1_0::IBase>&) {
  MMI_LOGE("qcrinvopt0 hal died, set mQcriNvOpt to null");
  mQcriNvOpt.clear();
}

bool getQcriNvOptService() { return mQcriNvOpt.get() != nullptr; }

// The bodies run in lambdas: their lines are logged under the operation's name.
int qcom_nv::qcom_nv_read(int id, unsigned char* out) {
  const char* const op = __func__;
  return mQcriNvOpt.call(op, 0, [&](const sp<IqcriNvOpt>& service) {
    MMI_LOG_AS(3, op, "ril qcom_nv_read start");
    int count = 0;
    // HIDL runs this callback before readNvItem returns, so capturing count and out by reference
    // is sound.
    Return<void> ret = service->readNvItem(id, [&](const hidl_vec<uint8_t>& data) {
      if (out == nullptr) return;
      size_t n = std::min(data.size(), static_cast<size_t>(QCOM_NV_ITEM_MAX));
      if (n > 0) memcpy(out, data.data(), n);
      count = static_cast<int>(n);
    });
    // A failed transaction reports 0 even if the callback has already filled out.
    if (!ret.isOk()) count = 0;
    MMI_LOG_AS(3, op, "ril qcom_nv_read end");
    return count;
  });
}

bool qcom_nv::qcom_nv_write(int id, unsigned char* data, int len) {
  const char* const op = __func__;
  return mQcriNvOpt.call(op, false, [&](const sp<IqcriNvOpt>& service) {
    if (len < 0 || (data == nullptr && len > 0)) {
      MMI_LOG_AS(5, op, "nv %d write of %d bytes refused", id, len);
      return false;
    }
    MMI_LOG_AS(3, op, "ril qcom_nv_write start");
    hidl_vec<uint8_t> bytes;
    // Borrows the caller's buffer without copying, so data must stay valid until writeNvItem
    // returns.
    bytes.setToExternal(data, static_cast<size_t>(len));
    Return<bool> ret = service->writeNvItem(id, bytes);
    // isOk must come first: converting a failed Return to its value aborts the process.
    const bool written = ret.isOk() && static_cast<bool>(ret);
    MMI_LOG_AS(3, op, "ril qcom_nv_write end");
    return written;
  });
}

std::string qcom_nv::getModemInfo() { return ""; }
