#pragma once
// Client of the radio NV service "qcrinvopt0": whole NV items, at most
// QCOM_NV_ITEM_MAX data bytes each. The handle is looked up on first need
// (up to 50 tries, 100 ms apart; callers that come during a lookup share
// it) and dropped when the service dies.
#include <hidl/HidlSupport.h>
#include <utils/RefBase.h>
#include <vendor/qti/hardware/radio/qcriNvOpt/1.0/IqcriNvOpt.h>

#include <string>

constexpr int QCOM_NV_ITEM_MAX = 131;

class qcom_nv {
 public:
  qcom_nv() {}
  ~qcom_nv() {}

  // Copies at most QCOM_NV_ITEM_MAX bytes of NV item `id` to `out` (which
  // holds at least that many) and returns how many; 0 when nothing was read.
  int qcom_nv_read(int id, unsigned char* out);
  // Writes the `len` bytes of `data` as NV item `id`; the service's answer,
  // false when it is unavailable.
  bool qcom_nv_write(int id, unsigned char* data, int len);
  std::string getModemInfo();
};

extern qcom_nv qcomNv;

// Makes sure the process-wide handle holds the service; true when it does.
bool getQcriNvOptService();

class rildDeath : public android::hardware::hidl_death_recipient {
 public:
  void serviceDied(uint64_t cookie, const android::wp<android::hidl::base::V1_0::IBase>& who) override;
};
