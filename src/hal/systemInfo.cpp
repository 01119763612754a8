/*
 * Copies the command lines and the flag file's path from the configuration into members and
 * derives the camera calibration flag from one byte of that file.
 */
#include "hal/systemInfo.h"

#include "conf/conf_value.h"
#include "fd_util.h"
#include "utils/mmi_log.h"

namespace {

// Masks the two low bits, so the flag lies between 0 and 3: a byte 0x31, the character '1', gives
// 1, and 0x06 gives 2.
constexpr int kFlagBits = 3;

}  // namespace

systemInfo::systemInfo(interfaceConf* conf) : halBase(conf) {
  config = conf->getPlatformConfig("systemInfo");
  conf::readTexts(config,
                  {{"camera_flag", &camera_flag},
                   {"attastation_key", &attastation_key},
                   {"wechat_cmd", &wechat_cmd},
                   {"widewine_key", &widewine_key},
                   {"voucher_key", &voucher_key}},
                  __FUNCTION__);
}

systemInfo::~systemInfo() {}

int systemInfo::getDCameraCalFlag() {
  // The descriptor is owned by `fd` and closed on both returns.
  unique_fd fd(open_cloexec(camera_flag.c_str(), O_RDONLY));
  if (!fd.ok()) {
    MMI_LOGE("open %s fali", camera_flag.c_str());
    return 0;
  }
  unsigned char first = 0;
  // An empty file is an uncalibrated phone: no byte, flag 0.
  const int flag = read_fully(fd.get(), &first, 1) == 1 ? first & kFlagBits : 0;
  MMI_LOGI("DCameraCalFlag = %d", flag);
  return flag;
}

std::string systemInfo::getWechatCmd() { return wechat_cmd; }

int systemInfo::get_keybox_flag() { return -1; }
