#pragma once
// The configured command lines of the factory key-provisioning steps and of
// the payment-key control, and the dual-camera calibration flag file
// (configuration section "systemInfo"). The command lines are run by their
// users; this class runs nothing.
#include <string>

#include "hal/halBase.h"

class systemInfo : public halBase {
 public:
  explicit systemInfo(interfaceConf* conf);
  ~systemInfo() override;

  // The two low bits of the flag file's first byte; 0 when the file is
  // missing or empty (not calibrated).
  int getDCameraCalFlag();
  std::string getWechatCmd();
  // Always -1.
  int get_keybox_flag();

  std::string attastation_key;  // attestation-key step
  std::string widewine_key;     // DRM key step
  std::string voucher_key;      // voucher key step
  std::string camera_flag;      // path of the dual-camera calibration flag file
  std::string wechat_cmd;       // ctrl_wechat_key appends its argument to it
};
