// The facade's own operations that need no hardware object: properties,
// the modem service, SIM status, shell commands, whole files and the tone
// analysis.
#include "bsp/bspFactoryComm.h"

#include <cutils/properties.h>
#include <string.h>

#include <algorithm>
#include <cstdint>

#include "common/fft.h"
#include "hal/systemInfo.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/proc_utils.h"

namespace {

// The analysis reads this many samples from the offset on.
constexpr size_t kFftWindow = 4096;
constexpr size_t kFftBuffer = 8192;

}  // namespace

std::string bspFactoryComm::getFactoryHWVersion() { return "3.0"; }

bool bspFactoryComm::ctrModem(bool open) {
  const char* service = open ? "muxreport.open" : "muxreport.close";
  MMI_LOGI("cmd:%s", service);
  return property_set("ctl.start", service) == 0;
}

bool bspFactoryComm::getSimCardStatus(int slot) {
  static const char* const kSlotProperty[] = {"odm.ril.radio.status.sim1",
                                              "odm.ril.radio.status.sim2"};
  if (slot != 0 && slot != 1) {
    MMI_LOGE("id:%d is error.", slot);
    return false;
  }
  char value[PROPERTY_VALUE_MAX] = {};
  property_get(kSlotProperty[slot], value, "");
  return std::string(value) == "true";
}

bool bspFactoryComm::setFactoryProp(const std::string& key, const std::string& value) {
  return property_set(key.c_str(), value.c_str()) == 0;
}

std::string bspFactoryComm::getFactoryProp(const std::string& key, const std::string& def) {
  // The default is the caller's own text, returned whole: through
  // property_get it would be cut to a property value's size.
  char value[PROPERTY_VALUE_MAX] = {};
  if (property_get(key.c_str(), value, "") <= 0) return def;
  return std::string(value, strnlen(value, sizeof(value)));
}

std::string bspFactoryComm::run_sh_cmd(std::string command) { return exe_sh_cmd(command); }

std::string bspFactoryComm::get_string_content_from_file(std::string path) {
  return readFile(path);
}

bool bspFactoryComm::save_string_content_to_file(std::string path, std::string content) {
  return write_file(path, content) > 0;
}

std::string bspFactoryComm::ctrl_wechat_key(int n) {
  const std::string cmd = mSystemInfo->getWechatCmd() + " " + std::to_string(n);
  MMI_LOGI("ctrl_wechat_key exe_cmd:%s", cmd.c_str());
  return exe_sh_cmd(cmd);
}

// The work buffer always holds the whole window after the offset, zeros
// past the samples given; ApplyFFT256 serialises the analysis itself.
bool bspFactoryComm::appFFT256(int rate, std::vector<int>& samples, int offset,
                               std::vector<int>& frequencies, std::vector<int>& powers) {
  const uint16_t from = static_cast<uint16_t>(offset);
  std::vector<short> pcm(std::max(kFftBuffer, from + kFftWindow), 0);
  const size_t n = std::min(samples.size(), pcm.size());
  for (size_t i = 0; i < n; ++i) pcm[i] = static_cast<short>(samples[i]);
  unsigned int freq[3] = {0, 0, 0};
  unsigned int power[3] = {0, 0, 0};
  ApplyFFT256(static_cast<unsigned int>(rate), pcm.data(), from, freq, power);
  for (int i = 0; i < 3; ++i) {
    MMI_LOGI("freq %d:%d", i, static_cast<int>(freq[i]));
    MMI_LOGI("Data %d:%d", i, static_cast<int>(power[i]));
    frequencies.push_back(static_cast<int>(freq[i]));
    powers.push_back(static_cast<int>(power[i]));
  }
  return true;
}
