// drivernode operations of more than one step: the charger test's charge
// nodes, SAR state, enable and calibration, the vibrator calibrations, the
// SD card write test and the Wi-Fi and Bluetooth address files.
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "fd_util.h"
#include "hal/drivernode.h"
#include "hal/drivernode_io.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/proc_utils.h"
#include "utils/string_utils.h"

namespace {

// The charger test reads the charge node; the read itself is the request.
struct ChargeStep {
  const char* title;
  const char* testNode;  // preferred over the configured node when present
  // A pointer to member lets one constant step serve every drivernode object: the path is looked
  // up in the object passed to chargeStep, with the value the field has at that time.
  std::string drivernode::*configured;
  const char* openFailed;
  const char* readFailed;
  const char* done;
};
const ChargeStep kStartCharge = {
    "StartCharger", "/sys/class/power_supply/battery/StartCharging_Test",
    &drivernode::start_charge, "Open startcharger fail\n", "read startcharger fail\n",
    "StartCharger:%s\n"};
const ChargeStep kStopCharge = {
    "StopCharger", "/sys/class/power_supply/battery/StopCharging_Test",
    &drivernode::stop_charge, "Open stopcharger fail\n", "read stopcharger fail\n",
    "StopCharger:%s\n"};

bool chargeStep(const drivernode& node, const ChargeStep& step) {
  MMI_LOGI("%s", step.title);
  // With no test node and an empty configured path, the open below fails, so an unconfigured
  // charger ends in the step's openFailed message and false.
  const std::string path =
      checkFileExist(const_cast<char*>(step.testNode)) ? step.testNode : node.*step.configured;
  MMI_LOGI("path = %s", path.c_str());
  unique_fd fd(open_cloexec(path.c_str(), O_RDONLY));
  if (!fd.ok()) {
    MMI_LOGE("%s", step.openFailed);
    return false;
  }
  char text[11] = {};
  const ssize_t n = retry_eintr([&] { return read(fd.get(), text, 10); });
  // An empty node counts as a failure just like a read error, since the result is true only when
  // at least one byte came back.
  if (n <= 0) {
    MMI_LOGE("%s", step.readFailed);
    return false;
  }
  // At most nine characters are kept, then trailing newlines go: "1\n" gives n = 2 and ends as
  // "1". The text is only logged and does not affect the result.
  size_t len = n < 9 ? static_cast<size_t>(n) : 9;
  while (len > 0 && text[len - 1] == '\n') --len;
  text[len] = '\0';
  fd.reset();
  MMI_LOGI(step.done, text);
  return true;
}

// A longer test path is refused rather than cut.
constexpr size_t kMaxSdTestPath = 127;
constexpr const char* kSdTestData = "cat /dev/random | head -n 10 | md5sum | head -c 10";

// Together with the pause, 50 polls bound the wait in get_VibOscCal to about ten seconds.
constexpr int kOscPolls = 50;
constexpr unsigned kOscPause = 200 * 1000;
constexpr int kAddressDirMode = 0770;

}  // namespace

bool drivernode::startCharg() { return chargeStep(*this, kStartCharge); }
bool drivernode::stopCharg() { return chargeStep(*this, kStopCharge); }

// Both nodes must be configured, otherwise both states are reported as 0. An unparsable reading
// also gives 0, so callers cannot tell it from a real 0. Either pointer may be null.
void drivernode::getSarStatus(int* wifi, int* tel) {
  int wifiState = 0;
  int telState = 0;
  if (sar_wifi_status.empty() || sar_tel_status.empty()) {
    MMI_LOGE("sar_wifi  sar_tel is empty");
  } else {
    wifiState = parse_int_in_range(readAndCheckFile(sar_wifi_status)).value_or(0);
    telState = parse_int_in_range(readAndCheckFile(sar_tel_status)).value_or(0);
  }
  if (wifi != nullptr) *wifi = wifiState;
  if (tel != nullptr) *tel = telState;
}

bool drivernode::sar_Enable(bool enable) {
  if (sar_enable_node.empty()) {
    MMI_LOGI("sar_enable_node is empty");
    return false;
  }
  // An empty value means the device needs no enabling, so even a disable request stops here and
  // writes nothing.
  if (sar_enable_value.empty()) {
    MMI_LOGI("sar_enable_value is empty, not need sar_enable.");
    return false;
  }
  const std::string text = enable ? sar_enable_value : "0";
  MMI_LOGI("sar_enable_node = %s, sar_enable_value = %s, enable =  %d ", sar_enable_node.c_str(),
           text.c_str(), enable);
  return write_file(sar_enable_node, text) > 0;
}

std::string drivernode::get_Sar_Cali() {
  if (sar_enable_node.empty()) {
    MMI_LOGI("sar_enable_node is empty");
    return std::string();
  }
  if (sar_caliresult.empty()) {
    MMI_LOGI("sar_caliresult is empty");
    return std::string();
  }
  // The enable node is written before the result node, both with the same value, and the first
  // failed write ends the calibration with an empty text. The enable value is left in place
  // afterwards; sar_Enable(false) writes the "0".
  for (const std::string* node : {&sar_enable_node, &sar_caliresult}) {
    if (write_file(*node, sar_enable_value) <= 0) {
      MMI_LOGI("write %s to %s fail", sar_enable_value.c_str(), node->c_str());
      return std::string();
    }
  }
  sleep(1);
  const std::string result = read_file(sar_caliresult);
  MMI_LOGI("read_file:%s   result=%s", sar_caliresult.c_str(), result.c_str());
  return result;
}

// Starts the calibration by writing "1", then polls the same node for the finished flag. After the
// last poll the latest text is returned even without the flag, so a caller has to look for it. If
// the flag shows up on the third read, two pauses have passed, about 400 ms.
std::string drivernode::get_VibOscCal() {
  if (vibrator_osc_cali_qz.empty()) {
    MMI_LOGI("vibrator_osc is empty");
    return std::string();
  }
  if (write_file(vibrator_osc_cali_qz, "1") <= 0) {
    MMI_LOGI("write 1 to %s fail", vibrator_osc_cali_qz.c_str());
    return std::string();
  }
  std::string text = read_file(vibrator_osc_cali_qz);
  for (int poll = 0; poll < kOscPolls && text.find("lra_calib_flag=1") == std::string::npos;
       ++poll) {
    f_usleep(kOscPause);
    MMI_LOGI("read vibrator_osc is sleeping...200ms\n");
    text = read_file(vibrator_osc_cali_qz);
  }
  return text;
}

std::string drivernode::get_vibrator() {
  unique_fd fd(open_cloexec(vibrator_cali.c_str(), O_RDONLY));
  if (!fd.ok()) {
    MMI_LOGE("%s:open vibrator file fail: %s", "get_vibrator", strerror(errno));
    return "err";
  }
  // Zero filling and reading one byte less than the buffer keep the text terminated even when the
  // read fails, which then gives an empty result rather than "err".
  char text[256] = {};
  const ssize_t n = retry_eintr([&] { return read(fd.get(), text, sizeof(text) - 1); });
  MMI_LOGI("_getVibrator:%s----\n", text);
  if (n > 0 && text[n - 1] == '\n') text[n - 1] = '\0';
  fd.reset();
  const std::string result(text, strnlen(text, sizeof(text)));
  if (result.empty()) MMI_LOGE("%s:==test error==get_vibrator is null,", "get_vibrator");
  return result;
}

bool drivernode::write_read_sdcard(const std::string& dir) {
  MMI_LOGI("drivernode write_read_sdcard");
  const std::string path = dir + "/SDCard_test.txt";
  MMI_LOGI("drivernode str = %s", path.c_str());
  // Checked before the card is touched, so a refused path leaves no file behind.
  if (path.size() > kMaxSdTestPath) return false;
  if (checkFileExist(const_cast<char*>(path.c_str()))) {
    // A file left by an earlier run is removed first, so the write has to create a new one; a
    // leftover that cannot be deleted already fails the test.
    if (unlink(path.c_str()) != 0) {
      MMI_LOGI("1--delete fail!");
      return false;
    }
    MMI_LOGI("1--delete success!");
  }
  const std::string data = exe_sh_cmd(kSdTestData);
  if (write_file(path, data) <= 0) {
    MMI_LOGI("--write_file  fail");
    return false;
  }
  MMI_LOGI("--write_file success! buf=%s", data.c_str());
  // The test file must also be deletable for the test to pass, and a successful run leaves nothing
  // on the card.
  if (unlink(path.c_str()) != 0) {
    MMI_LOGI("2--delete fail!");
    return false;
  }
  MMI_LOGI("2--delete success!");
  return true;
}

bool drivernode::set_wifi_address(const std::string& addr) {
  return drivernode_io::storeText(wifi_file, addr, "wifi_file is empty", kAddressDirMode);
}
bool drivernode::set_bt_address(const std::string& addr) {
  return drivernode_io::storeText(bt_file, addr, "bt_file is empty", kAddressDirMode);
}
std::string drivernode::get_wifi_address() {
  return drivernode_io::readFirstWord(wifi_file, "wifi_file is empty");
}
std::string drivernode::get_bt_address() {
  return drivernode_io::readFirstWord(bt_file, "bt_file is empty");
}
