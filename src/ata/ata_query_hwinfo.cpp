// "hwinfo": one hardware-information text chosen by its item, or for the item
// "check" the 25-line device check report built from "checkdeviceinfo".
#include <cutils/properties.h>

#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

#include "ata/ata_query.h"
#include "conf/conf_value.h"
#include "conf/interfaceConf.h"
#include "sensor_type.h"
#include "utils/factoryInterfaceUtils.h"
#include "utils/mmi_log.h"
#include "utils/proc_utils.h"

namespace {

using FI = factoryInterfaceUtils;

constexpr const char* kFpVendor = "persist.vendor.sys.fp.vendor";

// First substring found decides, so the longer names come before their stems.
struct HwItem {
  const char* part;
  std::string (*read)(FI&);
};

const HwItem kHwItems[] = {
    {"finger", [](FI&) { return property_text(kFpVendor, "fail"); }},
    {"tp_sub", [](FI& u) { return u.get_subTPInfo(); }},
    {"tp", [](FI& u) { return u.get_TPInfo(); }},
    {"lcd_sub", [](FI& u) { return u.get_subLcdInfo(); }},
    {"lcd", [](FI& u) { return u.get_LcdInfo(); }},
    {"flash_fw", [](FI& u) { return u.get_Flash_fw(); }},
    {"flash", [](FI& u) { return u.get_FlashInfo(); }},
    {"pmicrevision3", [](FI& u) { return u.getChargeIC_Info(3); }},
    {"pmicrevision2", [](FI& u) { return u.getChargeIC_Info(2); }},
    {"pmicrevision", [](FI& u) { return u.getChargeIC(); }},
    {"nfc", [](FI& u) { return u.get_nfc_sensor_model(); }},
    {"ufs_id", [](FI& u) { return u.get_ufsId(); }},
};

using CameraOp = bool (FI::*)(std::string&, std::string&, std::string&, std::string&);

std::string cameraInfo(FI& u, CameraOp op) {
  std::string info, id, efuse, sensorId;
  (u.*op)(info, id, efuse, sensorId);
  return info;
}

template <CameraOp op>
std::string camera(FI& u) {
  return cameraInfo(u, op);
}

template <SensorType type>
std::string sensorName(FI& u) {
  return u.getSensorName(sensor_type_number(type));
}

std::string sizeText(int gigabytes) { return std::to_string(gigabytes) + "G"; }

enum : unsigned {
  kAskAlways = 1,  // the device is asked whatever the key says
  kIgnoreKey = 2,  // the line shows the device whatever the key says
};

// A debug line written before a row is read: the format and the key whose
// cached text it shows.
struct Note {
  const char* format;
  int key;
};

// One line of the device check report per row, in report order; the row's
// key of "checkdeviceinfo" is cached at the row's index. A key that says
// "support" shows what the device reports ("null" for nothing), any other
// text shows itself.
struct ReportRow {
  const char* key;
  const char* label;
  std::string (*read)(FI&);
  unsigned flags;
  Note before[2];
  const char* valueLog;  // written with what the device reported
};

constexpr int kLcdKey = 0;
constexpr int kSubLcdKey = 1;

const ReportRow kReport[] = {
    {"lcd", "lcd:", [](FI& u) { return u.get_LcdInfo(); }, 0,
     {{"lcd ----1--:%s", kLcdKey}, {"sub_lcd ------:%s", kSubLcdKey}}, nullptr},
    {"sub_lcd", "sub_lcd:", [](FI& u) { return u.get_subLcdInfo(); }, 0, {}, nullptr},
    {"tp", "tp:", [](FI& u) { return u.get_TPInfo(); }, 0, {{"lcd ---2---:%s", kLcdKey}}, nullptr},
    {"sub_tp", "sub_tp:", [](FI& u) { return u.get_subTPInfo(); }, 0,
     {{"lcd ---22---:%s", kLcdKey}}, nullptr},
    {"rom", "ROM:", [](FI& u) { return sizeText(u.getRomSize()); }, 0,
     {{"lcd ---3---:%s", kLcdKey}}, nullptr},
    {"ram", "RAM:", [](FI& u) { return sizeText(u.getRamSize()); }, 0, {}, nullptr},
    {"mainCam", "mainCam:", camera<&FI::get_MainCameraInfo>, kAskAlways,
     {{"lcd ---4---:%s", kLcdKey}, {"lcd ----5--:%s", kLcdKey}}, nullptr},
    {"mainCam2", "depCam:", camera<&FI::get_MainCameraInfo2>, kAskAlways, {}, nullptr},
    {"macroCam", "macroCam:", camera<&FI::get_MacroCameraInfo>, kAskAlways, {}, nullptr},
    {"wideCam", "wideCam:", camera<&FI::get_WideAngleCameraInfo>, kAskAlways, {}, nullptr},
    {"irCam", "irCam:", camera<&FI::get_IRCameraInfo>, kAskAlways,
     {{"lcd ---6---:%s", kLcdKey}}, nullptr},
    {"frontCam", "frontCam:", camera<&FI::get_SubCameraInfo>, kAskAlways, {}, nullptr},
    {"sub_FrontCam", "sub_front:", camera<&FI::get_SubCameraInfo2>, kAskAlways, {}, nullptr},
    {"smartpa", "smartpa:", [](FI& u) { return u.get_smartpa_IC(); }, 0, {}, nullptr},
    {"short_distance", "short_distance:", [](FI& u) { return u.get_FMInfo(); }, 0, {}, nullptr},
    {"nfc", "nfc:", [](FI& u) { return u.get_nfc_sensor_model(); }, 0, {}, nullptr},
    {"gravity", "gravity:", sensorName<SensorType::kAccelerometer>, 0,
     {{"lcd --7----:%s", kLcdKey}}, nullptr},
    {"proxity", "proxity:", sensorName<SensorType::kProximity>, 0, {}, nullptr},
    {"magnetic", "magnetic:", sensorName<SensorType::kMagneticField>, 0, {}, nullptr},
    {"gyro", "gyro:", sensorName<SensorType::kGyroscope>, 0, {{"lcd ----8--:%s", kLcdKey}},
     nullptr},
    {"hall", "hall:", [](FI& u) { return u.get_hall_sensor_model(); }, 0, {}, nullptr},
    {"pressure", "pressure:", sensorName<SensorType::kPressure>, 0, {}, nullptr},
    // An unset property already reads "null".
    {"fingerprint", "fingerPrint:", [](FI&) { return property_text(kFpVendor, "null"); },
     kAskAlways, {}, "fp_info ------:%s"},
    {"sar", "sar:", [](FI& u) { return u.get_SarInfo(); }, 0, {}, nullptr},
    {"batteryId", "batteryId:", [](FI& u) { return u.getBatteryId(); }, kAskAlways | kIgnoreKey,
     {}, nullptr},
};
static_assert(std::size(kReport) == ata_query::kDeviceKeys, "one cached text per row");

std::string orNull(std::string text) { return text.empty() ? "null" : text; }

}  // namespace

bool ata_query::hwinfo(ATParameter& p) {
  if (p.params.size() < 2) return false;
  const std::string& item = p.params[1];
  std::string answer;
  bool known = false;
  for (const HwItem& h : kHwItems) {
    if (item.find(h.part) == std::string::npos) continue;
    answer = h.read(*utils);
    known = true;
    break;
  }
  if (!known && item.find("check") != std::string::npos) {
    answer = checkDevices();
    known = true;
  }
  if (!known) {
    MMI_LOGE("unkonwn hw type");
    return false;
  }
  MMI_LOGI("hwinfo:%s", answer.c_str());
  p.rtMsg = answer;
  return !p.rtMsg.empty();
}

std::string ata_query::checkDevices() {
  // The cached texts are shared by every caller of this table.
  std::lock_guard<std::mutex> hold(reportLock);
  FI& u = *utils;

  {
    // Read afresh for every report, so a station can change the file between runs.
    interfaceConf conf;
    const Json::Value section = conf.getPlatformConfig("checkdeviceinfo");
    for (const ReportRow& row : kReport) {
      const std::optional<std::string> value = conf::text(section, row.key);
      if (!value) {
        MMI_LOGE("%s config err.", row.key);
        continue;
      }
      devCache[&row - kReport] = *value;
    }
  }

  std::string report;
  for (const ReportRow& row : kReport) {
    for (const Note& note : row.before) {
      if (note.format != nullptr) MMI_LOGI(note.format, devCache[note.key].c_str());
    }
    const std::string& cached = devCache[&row - kReport];
    const bool shown = (row.flags & kIgnoreKey) || cached == "support";
    std::string value;
    if (shown || (row.flags & kAskAlways)) value = row.read(u);
    if (row.valueLog != nullptr) MMI_LOGI(row.valueLog, value.c_str());
    report += row.label;
    report += shown ? orNull(value) : cached;
    report += "\r";
  }

  MMI_LOGI("combine devices str:%s", report.c_str());
  return report;
}
