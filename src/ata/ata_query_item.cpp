// Query words that take an item: the item selects a test case, a file, a
// reading, a sensor, a camera text or a calibration value.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ata/ata_query_words.h"
#include "sensor_type.h"
#include "utils/factoryInterfaceUtils.h"
#include "utils/file_utils.h"
#include "utils/mmi_log.h"
#include "utils/string_utils.h"

namespace query_words {

namespace {

using FI = factoryInterfaceUtils;

constexpr const char* kFtmDir = "/data/vendor/fac_sources/FTM_AP/";

// Fixed point with six digits, as the station's parsers expect ("25.300000").
std::string fixedPoint(double value) {
  char text[64];
  snprintf(text, sizeof(text), "%f", value);
  return text;
}

// Only a name inside the FTM directory may be read.
bool plainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

struct BatteryItem {
  const char* item;
  std::string (*read)(FI&);
};

const BatteryItem kBatteryItems[] = {
    {"id", [](FI& u) { return u.getBatteryId(); }},
    {"current", [](FI& u) { return std::to_string(u.getChargerCurrent()); }},
    {"voltage", [](FI& u) { return std::to_string(u.get_battery_voltage()); }},
    {"capacity", [](FI& u) { return std::to_string(u.get_battery_capacity()); }},
    // tenths of a degree
    {"temp", [](FI& u) { return fixedPoint(u.get_battery_temp() / 10.0); }},
    {"status", [](FI& u) { return u.get_battery_status(); }},
    {"health", [](FI& u) { return u.get_battery_health(); }},
};

// First substring found decides; "sar2" is tried before "sar".
struct SensorItem {
  const char* part;
  std::optional<SensorType> type;  // none: the hall sensor, which has a model text of its own
};

const SensorItem kSensorItems[] = {
    {"acc", SensorType::kAccelerometer},
    {"pro", SensorType::kProximity},
    {"mag", SensorType::kMagneticField},
    {"gyro", SensorType::kGyroscope},
    {"hall", std::nullopt},
    {"sar2", SensorType::kSar2},
    {"sar", SensorType::kSar},
    {"optical", SensorType::kLight},
    {"pressure", SensorType::kPressure},
};

using CameraOp = bool (FI::*)(std::string&, std::string&, std::string&, std::string&);

struct CameraItem {
  const char* prefix;
  const char* tail;  // "2" for the second camera of a side
  CameraOp op;
};

const CameraItem kCameras[] = {
    {"back", "", &FI::get_MainCameraInfo},
    {"back", "2", &FI::get_MainCameraInfo2},
    {"front", "", &FI::get_SubCameraInfo},
    {"front", "2", &FI::get_SubCameraInfo2},
    {"wide", "", &FI::get_WideAngleCameraInfo},
    {"ir", "", &FI::get_IRCameraInfo},
    {"macro", "", &FI::get_MacroCameraInfo},
};

// The four texts a camera operation fills, in its order.
const char* const kCameraFields[] = {"_info", "_id", "_efuseid", "_sensorid"};

// The smartpa items, by their place in the calibration list.
const char* const kSmartpaItems[] = {"rel", "f0l", "rer", "f0r"};

// "key=value" node texts: the value, or the whole text without "=".
std::string valueOf(std::string text) {
  trim(text);
  std::vector<std::string> pieces = split(text, "=");
  if (pieces.size() >= 2) return pieces[1];
  return text;
}

}  // namespace

// An item that holds no usable number is refused without asking the device.
bool mode(FI& u, ATParameter& p) {
  const std::optional<int> n = parse_int_in_range(paramItem(p));
  if (!n) {
    p.rtMsg = "fail";
    return false;
  }
  MMI_LOGI("mode:%d", *n);
  const bool ok = u.getTestResultFromNV(*n);
  p.rtMsg = ok ? "pass" : "fail";
  return ok;
}

bool simIsOk(FI& u, ATParameter& p) {
  const std::optional<int> n = parse_int_in_range(paramItem(p));
  if (!n) {
    p.rtMsg = "fail";
    return false;
  }
  const bool ok = u.getSimCardStatus(*n);
  p.rtMsg = ok ? "pass" : "fail";
  return ok;
}

bool wechatKeyInstall(FI& u, ATParameter& p) {
  const std::optional<int> n = parse_int_in_range(paramItem(p));
  if (!n) return false;
  p.rtMsg = u.ctrl_wechat_key(*n);
  return true;
}

bool resfile(FI&, ATParameter& p) {
  const std::string& name = paramItem(p);
  if (plainFileName(name)) p.rtMsg = readFile(std::string(kFtmDir) + name);
  MMI_LOGI("file name = %s, rsp size = %d", name.c_str(), static_cast<int>(p.rtMsg.size()));
  return true;
}

bool battery(FI& u, ATParameter& p) {
  for (const BatteryItem& b : kBatteryItems) {
    if (paramItem(p) != b.item) continue;
    p.rtMsg = b.read(u);
    return !p.rtMsg.empty();
  }
  MMI_LOGE("unkonwn battery info");
  return false;
}

bool mainboard(FI& u, ATParameter& p) {
  if (paramItem(p) != "temp") {
    MMI_LOGE("unkonwn mainboard info");
    return false;
  }
  // millidegrees; a text without a number gives no reading
  const std::optional<int> milli = parse_int_in_range(u.get_main_board_temp());
  if (milli) p.rtMsg = fixedPoint(*milli / 1000.0);
  return !p.rtMsg.empty();
}

bool sensor(FI& u, ATParameter& p) {
  for (const SensorItem& s : kSensorItems) {
    if (paramItem(p).find(s.part) == std::string::npos) continue;
    const std::string name =
        s.type ? u.getSensorName(sensor_type_number(*s.type)) : u.get_hall_sensor_model();
    MMI_LOGI("sensorName:%s", name.c_str());
    p.rtMsg = name;
    return !p.rtMsg.empty();
  }
  MMI_LOGE("unkonwn sensor type");
  return false;
}

bool camera(FI& u, ATParameter& p) {
  for (const CameraItem& c : kCameras) {
    for (size_t field = 0; field < 4; ++field) {
      if (paramItem(p) != std::string(c.prefix) + kCameraFields[field] + c.tail) continue;
      std::string texts[4];
      (u.*c.op)(texts[0], texts[1], texts[2], texts[3]);
      p.rtMsg = texts[field];
      return true;
    }
  }
  MMI_LOGE("unkonwn camera type");
  return false;
}

bool smartpa(FI& u, ATParameter& p) {
  std::vector<std::string> values;
  if (!u.get_smartpa_cali_data(values) || values.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    if (paramItem(p) == kSmartpaItems[i]) p.rtMsg = values[i];
  }
  return !p.rtMsg.empty();
}

bool vibCal(FI& u, ATParameter& p) {
  const std::string& which = paramItem(p);
  if (which == "-z") {
    p.rtMsg = valueOf(u.getVibImpedance());
  } else if (which == "-f") {
    std::string value = valueOf(u.getVibCalf0());
    trim(value);
    p.rtMsg = value;
  } else if (which == "-o") {
    const std::string osc = u.getVibOscCal();
    constexpr const char* kData = "lra_calib_data=";
    const size_t data = osc.find(kData);
    if (osc.find("lra_calib_flag=0") != std::string::npos) {
      p.rtMsg = "fail";
    } else if (data != std::string::npos) {
      p.rtMsg = osc.substr(data + strlen(kData));
    }
  } else {
    MMI_LOGE("unkonwn vib_cal info");
    return false;
  }
  return !p.rtMsg.empty();
}

}  // namespace query_words
