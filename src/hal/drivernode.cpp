#include "hal/drivernode.h"

#include <cutils/properties.h>
#include <string.h>

#include <optional>

#include "conf/conf_value.h"
#include "hal/drivernode_io.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/proc_utils.h"
#include "utils/stored_file.h"
#include "utils/string_utils.h"

namespace {

using drivernode_io::readFirstWord;

// Factory files live on the factory partitions; the prefix goes on even
// when the key is missing, so these paths are never empty.
struct Prefix {
  // A pointer to member, so that one table serves any object and the constructor can apply it in a
  // loop.
  std::string drivernode::*field;
  const char* prefix;
};
// A configured path for these fields is relative to its partition: "a/sn" for prod_sn_file becomes
// "/efs/a/sn". Only wifi_file uses the longer mount path.
const Prefix kPrefixes[] = {
    {&drivernode::wifi_file, "/mnt/vendor/efs/"},
    {&drivernode::bt_file, "/efs/"},
    {&drivernode::prod_sn_file, "/efs/"},
    {&drivernode::pba_sn_file, "/efs/"},
    {&drivernode::sku_file, "/efs/"},
    {&drivernode::mps_file, "/efs/"},
    {&drivernode::assemble_file, "/efs/"},
    {&drivernode::countryiso_code_file, "/efs/"},
    {&drivernode::hw_file, "/efs/"},
    {&drivernode::copr_file, "/efs/"},
    {&drivernode::cali_file, "/efs/"},
    {&drivernode::omitData, "/efs/"},
};

// Octal: read, write and search permission for owner, group and others.
constexpr int kFactoryDirMode = 0777;

// The counterpart of word that reads through readFile. An empty message leaves out the log line
// for an unconfigured path, as get_VibImpedance and get_VibCalf0 do.
std::string whole(const std::string& path, const char* message) {
  if (path.empty()) {
    if (*message != '\0') MMI_LOGI("%s", message);
    return std::string();
  }
  return readFile(path);
}

// Existence check and first word as a decimal number of the int range.
int checkedNumber(const std::string& path, int missing) {
  // `missing` stands for every failure alike: no word read, a text that is not a number, or a
  // number outside the int range. With -1 as `missing`, "12" gives 12 and "ok" gives -1.
  return parse_int_in_range(readAndCheckFile(path)).value_or(missing);
}

// Looks for the character anywhere, not for the number 1: "1", "10" and "state:1" all count, "0"
// and an empty text do not.
bool holdsOne(const std::string& text) { return text.find('1') != std::string::npos; }

bool writeConfigured(const std::string& path, const std::string& text, const char* message) {
  return drivernode_io::writeText(path, text, message);
}

bool writeFactoryFile(const std::string& path, const std::string& text, const char* message) {
  return drivernode_io::storeText(path, text, message, kFactoryDirMode);
}

}  // namespace

namespace drivernode_io {

std::string readFirstWord(const std::string& path, const char* message) {
  if (path.empty()) {
    if (*message != '\0') MMI_LOGI("%s", message);
    return std::string();
  }
  return read_file(path);
}

bool writeText(const std::string& path, const std::string& text, const char* message) {
  if (path.empty()) {
    MMI_LOGI("%s", message);
    return false;
  }
  return write_file(path, text) > 0;
}

bool storeText(const std::string& path, const std::string& text, const char* message,
               int dirMode) {
  if (path.empty()) {
    MMI_LOGI("%s", message);
    return false;
  }
  // Nothing to store is a failure, and must not cost the value stored.
  if (text.empty()) return false;
  check_and_create(path, dirMode);
  return replace_file(path, text) > 0;
}

}  // namespace drivernode_io

// `conf` must not be null. The order of the three steps below matters: look up, prefix, then the
// last key.
drivernode::drivernode(interfaceConf* conf) : halBase(conf) {
  config = conf->getPlatformConfig("driver_node");
  // Looked up in this order: the section's order, except that the SAR
  // calibration keys follow the SAR state keys and "pdaf_state" follows
  // "vibrator_cali"; two keys are asked twice, repeating only their log line.
  // "prox_near_or_far_node" comes last, after the prefixes.
  conf::readTexts(config,
                  {{"sim_tray", &sim_tray},
                   {"sim_tray2", &sim_tray2},
                   {"rf_cable_status", &rf_cable_status},
                   {"rtc_node", &rtc_node},
                   {"sar_wifi_status", &sar_wifi_status},
                   {"sar_tel_status", &sar_tel_status},
                   {"sar_caliresult", &sar_caliresult},
                   {"sar_firmware", &sar_firmware},
                   {"sar_data", &sar_data},
                   {"flash_light_cali", &flash_light_cali},
                   {"camera_cali", &camera_cali},
                   {"camera_verify", &camera_verify},
                   {"sar_enable_node", &sar_enable_node},
                   {"sar_enable_value", &sar_enable_value},
                   {"iris_camera_node", &iris_camera_node},
                   {"iris_infrared_led_node", &iris_infrared_led_node},
                   {"iris_infrared_led_node", &iris_infrared_led_node},
                   {"iris_register_node", &iris_register_node},
                   {"iris_recognition_node", &iris_recognition_node},
                   {"typec_status", &typec_status},
                   {"wifi_file", &wifi_file},
                   {"bt_file", &bt_file},
                   {"prod_sn_file", &prod_sn_file},
                   {"pba_sn_file", &pba_sn_file},
                   {"rudaruro_node", &rudaruro_node},
                   {"sku_file", &sku_file},
                   {"mps_file", &mps_file},
                   {"assemble_file", &assemble_file},
                   {"countryiso_code_file", &countryiso_code_file},
                   {"hw_file", &hw_file},
                   {"copr_file", &copr_file},
                   {"cali_file", &cali_file},
                   {"pogoping_file", &pogoping_file},
                   {"moisture_detected_status", &moisture_detected_status},
                   {"moisture_detected_value", &moisture_detected_value},
                   {"moisture_detected_threshold", &moisture_detected_threshold},
                   {"sar_rf_values", &sar_rf_values},
                   {"sar_ch0_values", &sar_ch0_values},
                   {"omitData", &omitData},
                   {"sar_id", &sar_id},
                   {"ntc_disable_file", &ntc_disable_file},
                   {"mtk_rtc_file", &mtk_rtc_file},
                   {"vibrator_cali", &vibrator_cali},
                   {"pdaf_state", &pdaf_state},
                   {"vibrator_cali", &vibrator_cali},
                   {"vibrator_cali_cal", &vibrator_cali_cal},
                   {"vibrator_cali_receive", &vibrator_cali_receive},
                   {"vibrator_cali_receive_cal", &vibrator_cali_receive_cal},
                   {"vibrator_resistance_qz", &vibrator_resistance_qz},
                   {"vibrator_cali_qz", &vibrator_cali_qz},
                   {"vibrator_osc_cali_qz", &vibrator_osc_cali_qz},
                   {"vibrator_ic_vendor_qz", &vibrator_ic_vendor_qz},
                   {"batt_verify_chip", &batt_verify_chip},
                   {"batt_verify_authen", &batt_verify_authen},
                   {"elabel_path", &elabel_path},
                   {"elabel_file_name", &elabel_file_name},
                   {"usb_3_0", &usb_3_0},
                   {"start_charge", &start_charge},
                   {"stop_charge", &stop_charge},
                   {"lcd_hbm", &lcd_hbm},
                   {"doze_brightness", &doze_brightness}},
                  __FUNCTION__);
  // Must run after the lookups and only once, as it builds on the value already in the field: a
  // second pass would turn "/efs/a/sn" into "/efs//efs/a/sn".
  for (const Prefix& p : kPrefixes) this->*p.field = p.prefix + this->*p.field;
  conf::readTexts(config, {{"prox_near_or_far_node", &prox_near_or_far_node}}, __FUNCTION__);
}

drivernode::~drivernode() {}

std::string drivernode::get_pdaf_state() {
  return readFirstWord(pdaf_state, "pdaf_state is empty");
}
std::string drivernode::get_Iris_Camera() {
  return readFirstWord(iris_camera_node, "iris_camera_node is empty");
}
std::string drivernode::get_Iris_InfraredLed() {
  return readFirstWord(iris_infrared_led_node, "iris_infrared_led_node is empty");
}
std::string drivernode::get_Iris_register() {
  return readFirstWord(iris_register_node, "iris_register_node is empty");
}
std::string drivernode::get_Iris_recognition() {
  return readFirstWord(iris_recognition_node, "iris_recognition_node is empty");
}
std::string drivernode::get_typec_status() {
  return readFirstWord(typec_status, "typec_status is empty");
}
std::string drivernode::get_Sar_Firmware() {
  return readFirstWord(sar_firmware, "sar_firmware is empty");
}
std::string drivernode::get_Sar_Data() {
  if (sar_data.empty()) {
    MMI_LOGI("sar_data is empty");
    return std::string();
  }
  return Read_multiLine(sar_data);
}
std::string drivernode::get_sar_rf_values() {
  return readFirstWord(sar_rf_values, "sar_rf_values is empty");
}
std::string drivernode::get_sar_ch0_values() {
  return readFirstWord(sar_ch0_values, "sar_ch0_values is empty");
}
std::string drivernode::get_sar_sensor_id() { return whole(sar_id, "sar_id is empty"); }
std::string drivernode::get_VibImpedance() { return whole(vibrator_resistance_qz, ""); }
std::string drivernode::get_VibCalf0() { return whole(vibrator_cali_qz, ""); }
std::string drivernode::get_VibVendor() {
  return readFirstWord(vibrator_ic_vendor_qz, "VibVendor is empty");
}
std::string drivernode::get_prod_sn() {
  return readFirstWord(prod_sn_file, "prod_sn_file is empty");
}
std::string drivernode::get_pba_sn() { return readFirstWord(pba_sn_file, "pba_sn_file is empty"); }
std::string drivernode::get_sku_code() { return readFirstWord(sku_file, "sku_file is empty"); }
std::string drivernode::get_mps_code() { return readFirstWord(mps_file, "mps_file is empty"); }
std::string drivernode::get_assemble() {
  return readFirstWord(assemble_file, "assemble_file is empty");
}
std::string drivernode::get_hw_ver() { return readFirstWord(hw_file, "hw_file is empty"); }
std::string drivernode::get_copr() { return readFirstWord(copr_file, "copr_file is empty"); }
std::string drivernode::get_cali_date() { return readFirstWord(cali_file, "cali_file is empty"); }

// In this group -1 means that no number could be read, so a node that itself holds -1 looks the
// same.
int drivernode::flashlightCali() { return checkedNumber(flash_light_cali, -1); }
int drivernode::cameraVerify() { return checkedNumber(camera_verify, -1); }
int drivernode::get_moisture_detected_status() {
  return checkedNumber(moisture_detected_status, -1);
}
int drivernode::get_moisture_detected_value() {
  return checkedNumber(moisture_detected_value, -1);
}
int drivernode::get_moisture_detected_threshold() {
  return checkedNumber(moisture_detected_threshold, -1);
}
// This and the three methods after it only read a number from their nodes; they write no command
// first.
int drivernode::do_vibrator_cali() { return checkedNumber(vibrator_cali, -1); }
int drivernode::do_vibrator_cali_cal() { return checkedNumber(vibrator_cali_cal, -1); }
int drivernode::do_vibrator_cali_receive() { return checkedNumber(vibrator_cali_receive, -1); }
int drivernode::do_vibrator_cali_receive_cal() {
  return checkedNumber(vibrator_cali_receive_cal, -1);
}
// Falls back to 0 instead of -1, so a missing node and a node that holds 0 look the same.
int drivernode::simtrayCard() { return checkedNumber(sim_tray, 0); }

// Gives 0 both for a status of 0 and for a failed read; the log line appears only when a number
// was read, which tells the two apart.
int drivernode::getPogoPingStatus() {
  const std::optional<int> status = parse_int_in_range(readAndCheckFile(pogoping_file));
  if (!status) return 0;
  MMI_LOGI("pogo_status= %d", *status);
  return *status;
}

// Reads the same node as simtrayCard but answers another question: for the text "2" simtrayCard
// returns 2 and this returns false.
bool drivernode::simtrayIsOk() { return holdsOne(readAndCheckFile(sim_tray)); }
bool drivernode::simtray2IsOk() { return holdsOne(readAndCheckFile(sim_tray2)); }

// Both paths must be configured and both nodes must contain a '1'. One of them alone, such as chip
// "1" with authen "0", gives false.
bool drivernode::get_BatAuth() {
  if (batt_verify_chip.empty() || batt_verify_authen.empty()) {
    MMI_LOGI("batt_verify is empty");
    return false;
  }
  const std::string chip = read_file(batt_verify_chip);
  const std::string authen = read_file(batt_verify_authen);
  MMI_LOGI("get_BatAuth:chip is %s----authen is %s\n", chip.c_str(), authen.c_str());
  return holdsOne(chip) && holdsOne(authen);
}

// Tests only that the configured path exists; what the node holds is not read.
bool drivernode::is_usb_3_0() { return check_file_exits(usb_3_0); }

// True means that no country code is stored: the file is absent or reads empty. False means that a
// code is there, or that no path is configured. This matches set_clean_countryiso_code, after
// which the answer is true.
bool drivernode::get_countryiso_code() {
  if (countryiso_code_file.empty()) {
    MMI_LOGI("countryiso_code_file is empty");
    return false;
  }
  if (!checkFileExist(&countryiso_code_file[0])) return true;
  return read_file(countryiso_code_file).empty();
}

bool drivernode::set_drm_hbm(int level) {
  return writeConfigured(lcd_hbm, std::to_string(level), "lcd_hbm is empty");
}
bool drivernode::set_doze_brightness(int level) {
  return writeConfigured(doze_brightness, std::to_string(level), "doze_brightness is empty");
}
bool drivernode::set_Prox_NearOrFar(bool near) {
  return writeConfigured(prox_near_or_far_node, near ? "1" : "0",
                         "prox_near_or_far_node is empty");
}
bool drivernode::ctlRTC(bool on) { return write_file(rtc_node, on ? "alarm 1" : "alarm 0") > 0; }

// The command must match a table word exactly, including case. Any other text is logged and fails
// without anything being written.
bool drivernode::ctr_RudarUro(std::string cmd) {
  struct Word {
    const char* cmd;
    const char* code;
  };
  static const Word kWords[] = {{"open", "30"}, {"send", "34"}, {"close", "31"}};
  MMI_LOGI("cmd:%s", cmd.c_str());
  for (const Word& w : kWords) {
    if (cmd == w.cmd) return write_file(rudaruro_node, w.code) > 0;
  }
  MMI_LOGW("RudarUro other cmd");
  return false;
}

bool drivernode::set_ntc_disable_file(std::string text) {
  return writeConfigured(ntc_disable_file, text, "ntc_disable_file is empty");
}
bool drivernode::set_mtk_rtc_file(std::string text) {
  return writeConfigured(mtk_rtc_file, text, "mtk_rtc_file is empty");
}

// This setter and the ones after it up to set_cali_date share one path: refuse an empty path, call
// check_and_create, write the text, and report whether bytes were written.
bool drivernode::set_prod_sn(std::string text) {
  return writeFactoryFile(prod_sn_file, text, "prod_sn_file is empty");
}
bool drivernode::set_pba_sn(std::string text) {
  return writeFactoryFile(pba_sn_file, text, "pba_sn_file is empty");
}
bool drivernode::set_sku_code(std::string text) {
  return writeFactoryFile(sku_file, text, "sku_file is empty");
}
bool drivernode::set_mps_code(std::string text) {
  return writeFactoryFile(mps_file, text, "mps_file is empty");
}
bool drivernode::set_assemble(std::string text) {
  return writeFactoryFile(assemble_file, text, "assemble_file is empty");
}
bool drivernode::set_hw_ver(std::string text) {
  return writeFactoryFile(hw_file, text, "hw_file is empty");
}
bool drivernode::set_copr(std::string text) {
  return writeFactoryFile(copr_file, text, "copr_file is empty");
}
bool drivernode::set_cali_date(std::string text) {
  return writeFactoryFile(cali_file, text, "cali_file is empty");
}

bool drivernode::set_clean_countryiso_code() {
  if (countryiso_code_file.empty()) {
    MMI_LOGI("countryiso_code_file is empty");
    return false;
  }
  replace_file(countryiso_code_file, "");
  return read_file_check_exist(countryiso_code_file).empty();
}

// Translates the property instead of passing it on, and the numbers cross over: state 0 returns 1
// and state 2 returns 0. Any other state returns -1, as does an unset property, through the
// default.
int drivernode::cameraCali() {
  switch (property_get_int32("persist.vendor.camera.jeb.dualcal.state", -1)) {
    case 0: return 1;
    case 2: return 0;
    default: return -1;
  }
}

bool drivernode::set_pressure_Data(std::string value) {
  // property_set returns 0 on success, so the comparison turns that into true. The "persist."
  // prefix makes Android keep the value across reboots.
  return property_set("persist.vendor.pressure.standard_data", value.c_str()) == 0;
}

// Reads a comma-separated list of states and returns true when none of them is 1: "0,0" gives true
// and "0,1" gives false. An empty or unset property gives false, since there is nothing to judge
// by.
bool drivernode::getRFCableStatus() {
  const std::string state = property_text("persist.vendor.radio.gstate", "");
  MMI_LOGI("readIntoProResult:%s", state.c_str());
  if (state.empty()) return false;
  bool connected = true;
  for (const std::string& piece : split(state, ",")) {
    // A piece that is not a number counts as 0 and so does not change the answer.
    const int value = parse_int_in_range(piece).value_or(0);
    MMI_LOGI("gstate piece:%d", value);
    // The loop does not stop at the first 1, so every piece still reaches the log.
    if (value == 1) connected = false;
  }
  return connected;
}
