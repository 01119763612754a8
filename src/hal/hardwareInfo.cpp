#include "hal/hardwareInfo.h"

#include <math.h>
#include <string.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <vector>

#include "common/hardwareinfo_dev.h"
#include "conf/conf_value.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/proc_utils.h"

namespace {

// The flash-name table's key, built with the library's other load-time texts.
const std::string kCidTabKey = "cid_tab";

// First word of a configured file; "" without reading when not configured.
std::string firstWord(const std::string& path) { return path.empty() ? "" : read_file(path); }

// Whole gigabytes of RAM as the flash description counts them: mebibytes
// over 1000, rounded up.
int memoryGigabytes() {
  // 7,600 MiB gives 7.6 and so 8; 8,000 gives exactly 8 and 8,001 gives 9. If sysinfo fails the
  // result is 0, which the flash description shows as ",mem:0GB".
  struct sysinfo info = {};
  if (sysinfo(&info) != 0) return 0;
  // totalram counts units of mem_unit bytes; a unit of 0 is taken as 1. Widening before the
  // multiplication avoids overflow where unsigned long has 32 bits.
  const unsigned long long bytes =
      static_cast<unsigned long long>(info.totalram) * (info.mem_unit ? info.mem_unit : 1);
  const int mebibytes = static_cast<int>(std::min<unsigned long long>(bytes >> 20, 0x7fffffff));
  const float asFloat = static_cast<float>(mebibytes);
  return static_cast<int>(ceil(static_cast<double>(asFloat) / 1000.0));
}

// A cid_tab name's display text; numbers and booleans as their text, any
// other value as "".
std::string displayName(const Json::Value& value) {
  // The type test comes first because asString raises an error on arrays and objects; a malformed
  // table entry thus costs only its name.
  if (value.isString() || value.isNumeric() || value.isBool()) return value.asString();
  return std::string();
}

}  // namespace

hardwareInfo::hardwareInfo(interfaceConf* conf) : halBase(conf) {
  config = conf->getPlatformConfig("hardwareinfo");
  const Json::Value* table = conf::member(config, kCidTabKey);
  // A missing table becomes a string value, which fails the isObject test in get_FlashInfo and is
  // reported there.
  cid_tab = table != nullptr ? *table : Json::Value("");
  // Each pair ties a key to the member that receives it. All members are strings, so a key paired
  // with the wrong one still compiles and misdirects a getter.
  conf::readTexts(config,
                  {{"flash_name", &flash_name},
                   {"fw_version_file", &fw_version_file},
                   {"cid_file", &cid_file},
                   {"vendor_name", &vendor_name},
                   {"manufactureData", &manufactureData},
                   {"serial_num_file", &serial_num_file},
                   {"emmcid_prop", &emmcid_prop},
                   {"ufs_id", &ufs_id},
                   {"chip_id", &chip_id},
                   {"tp_lockdown_node", &tp_lockdown_node},
                   {"sec_dat_node", &sec_dat_node},
                   {"cpu_feature_id_node", &cpu_feature_id_node},
                   {"flash_life_a", &flash_life_a},
                   {"flash_life_b", &flash_life_b},
                   {"flash_life", &flash_life},
                   {"un_prop", &un_prop},
                   {"main_board_temp", &main_board_temp}},
                  __FUNCTION__);
}

hardwareInfo::~hardwareInfo() {}

// One line per device item: getter, item.
#define HWINFO_GETTER(getter, item) \
  std::string hardwareInfo::getter() { return gethwInfo(hwinfo_request(hwinfo_item::item)); }

// The item, not the getter's name, decides what is asked. A wrong but existing item compiles, and
// the getter then returns another component's text.
HWINFO_GETTER(get_LcdInfo, lcd)
HWINFO_GETTER(get_subLcdInfo, sub_lcd)
HWINFO_GETTER(get_TPInfo, tp)
HWINFO_GETTER(get_subTPInfo, sub_tp)
HWINFO_GETTER(get_BTInfo, bt)
HWINFO_GETTER(get_WifiInfo, wifi)
HWINFO_GETTER(get_GPSInfo, gps)
HWINFO_GETTER(get_FMInfo, fm)
HWINFO_GETTER(get_BatteryID, battery_id)
HWINFO_GETTER(get_BoardID, board_id)
HWINFO_GETTER(get_hall_sensor_model, hall_sensor)
HWINFO_GETTER(get_pressure, pressure)
HWINFO_GETTER(get_nfc, nfc)
HWINFO_GETTER(get_hardwareId, hardware_id)
HWINFO_GETTER(get_SarInfo, sar)
HWINFO_GETTER(get_Sar2Info, sar2)
HWINFO_GETTER(get_smartpa_IC, smartpa)
HWINFO_GETTER(get_bms_gauge, bms_gauge)
HWINFO_GETTER(get_ChargeIC, charge_ic)
HWINFO_GETTER(get_MainCameraInfo, main_camera)
HWINFO_GETTER(get_MainCameraID, main_camera_id)
HWINFO_GETTER(get_MainCameraSensorID, main_camera_sensor_id)
HWINFO_GETTER(get_SubCameraInfo, sub_camera)
HWINFO_GETTER(get_SubCameraID, sub_camera_id)
HWINFO_GETTER(get_SubCameraSensorID, sub_camera_sensor_id)
HWINFO_GETTER(get_MainCameraInfo2, main_camera2)
HWINFO_GETTER(get_MainCameraID2, main_camera2_id)
HWINFO_GETTER(get_MainCameraefuseID2, main_camera2_efuse_id)
HWINFO_GETTER(get_MainCameraSensorID2, main_camera2_sensor_id)
HWINFO_GETTER(get_SubCameraInfo2, sub_camera2)
HWINFO_GETTER(get_SubCameraID2, sub_camera2_id)
HWINFO_GETTER(get_SubCameraefuseID2, sub_camera2_efuse_id)
HWINFO_GETTER(get_SubCameraSensorID2, sub_camera2_sensor_id)
HWINFO_GETTER(get_WideAngleCameraInfo, wide_camera)
HWINFO_GETTER(get_WideAngleCameraID, wide_camera_id)
HWINFO_GETTER(get_WideAngleCameraSensorID, wide_camera_sensor_id)
HWINFO_GETTER(get_IRCameraInfo, ir_camera)
HWINFO_GETTER(get_IRCameraID, ir_camera_id)
HWINFO_GETTER(get_IRCameraefuseID, ir_camera_efuse_id)
HWINFO_GETTER(get_IRCameraSensorID, ir_camera_sensor_id)
HWINFO_GETTER(get_MacroCameraInfo, macro_camera)
HWINFO_GETTER(get_MacroCameraID, macro_camera_id)
HWINFO_GETTER(get_MacroCameraSensorID, macro_camera_sensor_id)
HWINFO_GETTER(get_FontWideCameraInfo, front_wide_camera)
HWINFO_GETTER(get_FontWideCameraID, front_wide_camera_id)
HWINFO_GETTER(get_FontWideCameraefuseID, front_wide_camera_efuse_id)
HWINFO_GETTER(get_FontWideCameraSensorID, front_wide_camera_sensor_id)
HWINFO_GETTER(get_fish_back_CameraInfo, fish_back_camera)
HWINFO_GETTER(get_fish_back_CameraID, fish_back_camera_id)
HWINFO_GETTER(get_fish_front_CameraInfo, fish_front_camera)
HWINFO_GETTER(get_fish_front_CameraID, fish_front_camera_id)

#undef HWINFO_GETTER

std::string hardwareInfo::get_ChargeIC_Info(int selector) {
  switch (selector) {
    case 2: return gethwInfo(hwinfo_request(hwinfo_item::charge_ic_info2));
    case 3: return gethwInfo(hwinfo_request(hwinfo_item::charge_ic_info3));
    case 4: return gethwInfo(hwinfo_request(hwinfo_item::charge_ic_info4));
    default: return gethwInfo(hwinfo_request(hwinfo_item::charge_ic));
  }
}

// This and the next three fuse IDs come from properties with fixed names, so they need neither the
// device nor a configuration key; the other fuse-ID getters go through ask.
std::string hardwareInfo::get_MainCameraefuseID() {
  return property_text("vendor.camera.sensor.rearMain.fuseID", "");
}
std::string hardwareInfo::get_SubCameraefuseID() {
  return property_text("vendor.camera.sensor.frontMain.fuseID", "");
}
std::string hardwareInfo::get_WideAngleCameraefuseID() {
  return property_text("vendor.camera.sensor.rearUltra.fuseID", "");
}
std::string hardwareInfo::get_MacroCameraefuseID() {
  return property_text("vendor.camera.sensor.rearMacro.fuseID", "");
}

std::string hardwareInfo::get_cpuid() { return firstWord(serial_num_file); }
// emmcid_prop holds the name of a property, not the ID itself; the test avoids a lookup under an
// empty name. get_chipid and get_un follow the same pattern.
std::string hardwareInfo::get_emmcid() {
  return emmcid_prop.empty() ? "" : property_text(emmcid_prop.c_str(), "");
}
std::string hardwareInfo::get_chipid() {
  return chip_id.empty() ? "" : property_text(chip_id.c_str(), "");
}
std::string hardwareInfo::get_un() {
  return un_prop.empty() ? "" : property_text(un_prop.c_str(), "");
}
std::string hardwareInfo::get_Flash_fw() {
  return fw_version_file.empty() ? "" : Read_multiLine(fw_version_file);
}
std::string hardwareInfo::getTP_LockDown() { return firstWord(tp_lockdown_node); }
std::string hardwareInfo::get_SecDat() { return firstWord(sec_dat_node); }
std::string hardwareInfo::get_CpuFeatureId() { return firstWord(cpu_feature_id_node); }

// Same result as firstWord, except that a missing path is logged. The text is returned as read,
// with no conversion to a number or unit.
std::string hardwareInfo::get_main_board_temp() {
  if (main_board_temp.empty()) {
    MMI_LOGE("get_main_board_temp has no file");
    return std::string();
  }
  return read_file(main_board_temp);
}

std::string hardwareInfo::get_flash_cid() { return readAndCheckFile(cid_file); }
std::string hardwareInfo::get_vendor_name() { return readAndCheckFile(vendor_name); }
std::string hardwareInfo::get_ufsId() { return readAndCheckFile(ufs_id); }
std::string hardwareInfo::get_flash_life_a() { return readAndCheckFile(flash_life_a); }
std::string hardwareInfo::get_flash_life_b() { return readAndCheckFile(flash_life_b); }
std::string hardwareInfo::get_manufactureData() { return readFile(manufactureData); }
std::string hardwareInfo::get_flash_life() { return readFile(flash_life); }

std::string hardwareInfo::get_FlashInfo() {
  // A configured flash_name takes precedence: its first word is returned without the memory
  // suffix, and an empty read does not fall back to the CID.
  if (!flash_name.empty()) return read_file(flash_name);
  if (cid_file.empty()) return std::string();
  const std::string cid = read_file(cid_file);
  if (!cid_tab.isObject()) {
    MMI_LOGE("cid_tab config is error.");
    return std::string();
  }
  const std::string memory = ",mem:" + std::to_string(memoryGigabytes()) + "GB";
  std::vector<std::string> names = cid_tab.getMemberNames();
  std::sort(names.begin(), names.end());  // byte order: the first match wins
  // A CID containing "A1B" also contains "A1", and "A1" sorts first, so with both names in the
  // table the longer one is never chosen.
  for (const std::string& name : names) {
    if (cid.find(name) != std::string::npos) return displayName(cid_tab[name]) + memory;
  }
  // A CID that matches no name is shown raw, for example "A1B2,mem:8GB"; an empty one leaves just
  // ",mem:8GB".
  return cid + memory;
}
