#pragma once
// The modem NV back-end: serial numbers in NV item 2497, the factory test
// mode in 453, the calibration flags in 6853, and byte ranges of configured
// items, all through the radio NV client.
#include <string>

#include "baseFactoryNv.h"

constexpr int NV_ITEM_SN = 2497;          // serial number at byte 0, phone SN at 30
constexpr int NV_ITEM_FTM_MODE = 453;     // byte 0: 1 factory test mode, 0 online
constexpr int NV_ITEM_CALI_FLAG = 6853;   // 16-bit little-endian words, 1000 = passed
constexpr int NV_PHONE_SN_OFFSET = 30;
constexpr unsigned NV_CALI_PASSED = 1000;

class factoryNv_qcom : public baseFactoryNv {
 public:
  bool get_SN(std::string& out) override;
  bool get_PhoneSN(std::string& out) override;
  std::string get_EFS() override;
  std::string get_FactoryTestMode() override;
  // Read-modify-write of the whole NV item, refused when the range does not
  // lie inside what the read delivered.
  bool saveValueToNvItem(nvItem* item, int off, unsigned char* data, int len) override;
  bool getValueFromNvItem(nvItem* item, unsigned char* out, int len) override;
  bool get_qen_cali_flag(QEN_CALI_FLAG& out) override;
  bool set_qen_cali_flag(const QEN_CALI_FLAG& in) override;
  // No reserved flag area on this platform: false, `out` untouched.
  bool set_fac_flag_for_custor_reserved(int index, unsigned char value, int arg) override;
  bool getValueFromFacFlag(int index, unsigned char* out, int len) override;
};
