// "hwinfo": one hardware-information text chosen by its item, or for the item
// "check" the 25-line device check report built from "checkdeviceinfo".
#include <cutils/properties.h>

#include <cstring>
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

// Keys of "checkdeviceinfo", in the order they are read and cached.
enum DeviceKey {
  kLcd, kSubLcd, kTp, kSubTp, kRom, kRam, kMainCam, kMainCam2, kMacroCam, kWideCam,
  kIrCam, kFrontCam, kSubFrontCam, kSmartpa, kShortDistance, kNfc, kGravity, kProxity,
  kMagnetic, kGyro, kHall, kPressure, kFingerprint, kSar, kBatteryId, kKeyCount
};

const char* const kKeyNames[] = {
    "lcd", "sub_lcd", "tp", "sub_tp", "rom", "ram", "mainCam", "mainCam2", "macroCam",
    "wideCam", "irCam", "frontCam", "sub_FrontCam", "smartpa", "short_distance", "nfc",
    "gravity", "proxity", "magnetic", "gyro", "hall", "pressure", "fingerprint", "sar",
    "batteryId",
};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == kKeyCount, "one name per key");
static_assert(kKeyCount == ata_query::kDeviceKeys, "one cached text per key");

using CameraOp = bool (FI::*)(std::string&, std::string&, std::string&, std::string&);

std::string cameraInfo(FI& u, CameraOp op) {
  std::string info, id, efuse, sensorId;
  (u.*op)(info, id, efuse, sensorId);
  return info;
}

std::string orNull(std::string text) { return text.empty() ? "null" : text; }

std::string sizeText(int gigabytes) { return std::to_string(gigabytes) + "G"; }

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
    for (int key = 0; key < kKeyCount; ++key) {
      const std::optional<std::string> value = conf::text(section, kKeyNames[key]);
      if (!value) {
        MMI_LOGE("%s config err.", kKeyNames[key]);
        continue;
      }
      devCache[key] = *value;
    }
  }

  const std::string* cache = devCache;
  auto supported = [cache](int key) { return cache[key] == "support"; };
  std::string report;
  auto line = [&report](const char* label, const std::string& value) {
    report += label;
    report += value;
    report += "\r";
  };
  // A key that says "support" shows what the device reports, "null" for nothing.
  auto device = [&](const char* label, int key, std::string (*read)(FI&)) {
    line(label, supported(key) ? orNull(read(u)) : cache[key]);
  };
  auto camera = [&](const char* label, int key, CameraOp op) {
    const std::string info = cameraInfo(u, op);  // asked whatever the key says
    line(label, supported(key) ? orNull(info) : cache[key]);
  };
  auto sensorName = [&](const char* label, int key, SensorType type) {
    line(label, supported(key) ? orNull(u.getSensorName(sensor_type_number(type))) : cache[key]);
  };

  MMI_LOGI("lcd ----1--:%s", cache[kLcd].c_str());
  MMI_LOGI("sub_lcd ------:%s", cache[kSubLcd].c_str());
  device("lcd:", kLcd, [](FI& f) { return f.get_LcdInfo(); });
  device("sub_lcd:", kSubLcd, [](FI& f) { return f.get_subLcdInfo(); });
  MMI_LOGI("lcd ---2---:%s", cache[kLcd].c_str());
  device("tp:", kTp, [](FI& f) { return f.get_TPInfo(); });
  MMI_LOGI("lcd ---22---:%s", cache[kLcd].c_str());
  device("sub_tp:", kSubTp, [](FI& f) { return f.get_subTPInfo(); });
  MMI_LOGI("lcd ---3---:%s", cache[kLcd].c_str());
  // The size text is never empty, so these two never read "null".
  line("ROM:", supported(kRom) ? sizeText(u.getRomSize()) : cache[kRom]);
  line("RAM:", supported(kRam) ? sizeText(u.getRamSize()) : cache[kRam]);
  MMI_LOGI("lcd ---4---:%s", cache[kLcd].c_str());
  MMI_LOGI("lcd ----5--:%s", cache[kLcd].c_str());
  camera("mainCam:", kMainCam, &FI::get_MainCameraInfo);
  camera("depCam:", kMainCam2, &FI::get_MainCameraInfo2);
  camera("macroCam:", kMacroCam, &FI::get_MacroCameraInfo);
  camera("wideCam:", kWideCam, &FI::get_WideAngleCameraInfo);
  MMI_LOGI("lcd ---6---:%s", cache[kLcd].c_str());
  camera("irCam:", kIrCam, &FI::get_IRCameraInfo);
  camera("frontCam:", kFrontCam, &FI::get_SubCameraInfo);
  camera("sub_front:", kSubFrontCam, &FI::get_SubCameraInfo2);
  device("smartpa:", kSmartpa, [](FI& f) { return f.get_smartpa_IC(); });
  device("short_distance:", kShortDistance, [](FI& f) { return f.get_FMInfo(); });
  device("nfc:", kNfc, [](FI& f) { return f.get_nfc_sensor_model(); });
  MMI_LOGI("lcd --7----:%s", cache[kLcd].c_str());
  sensorName("gravity:", kGravity, SensorType::kAccelerometer);
  sensorName("proxity:", kProxity, SensorType::kProximity);
  sensorName("magnetic:", kMagnetic, SensorType::kMagneticField);
  MMI_LOGI("lcd ----8--:%s", cache[kLcd].c_str());
  sensorName("gyro:", kGyro, SensorType::kGyroscope);
  device("hall:", kHall, [](FI& f) { return f.get_hall_sensor_model(); });
  sensorName("pressure:", kPressure, SensorType::kPressure);
  // Read whatever the key says; an unset property already reads "null".
  const std::string fp = property_text(kFpVendor, "null");
  MMI_LOGI("fp_info ------:%s", fp.c_str());
  line("fingerPrint:", supported(kFingerprint) ? fp : cache[kFingerprint]);
  device("sar:", kSar, [](FI& f) { return f.get_SarInfo(); });
  // The battery line always shows the device, whatever its key says.
  line("batteryId:", orNull(u.getBatteryId()));

  MMI_LOGI("combine devices str:%s", report.c_str());
  return report;
}
