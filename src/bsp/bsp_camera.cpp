// The facade's own reports over the hardware-information object: the camera
// groups and the values cut out of the flash health texts.
#include "bsp/bspFactoryComm.h"

#include "hal/hardwareInfo.h"
#include "utils/mmi_log.h"

namespace {

// What follows `key` up to the end of its line ("" when the key is absent);
// a blank after "=" is kept.
std::string valueAfter(const std::string& text, const char* key) {
  const std::string k(key);
  const size_t at = text.find(k);
  if (at == std::string::npos) return "";
  const size_t from = at + k.size();
  const size_t end = text.find('\n', from);
  return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

}  // namespace

// The getters of one camera: <camera>ID<n>, <camera>efuseID<n>, <camera>SensorID<n>,
// where only the second main and sub cameras carry a number.
#define BSP_CAMERA_GROUP(group, camera, n)                                                   \
  bool bspFactoryComm::group(std::string& info, std::string& id, std::string& fuseId,        \
                             std::string& sensorId) {                                        \
    info = mHardwareInfo->group();                                                           \
    id = mHardwareInfo->get_##camera##ID##n();                                               \
    fuseId = mHardwareInfo->get_##camera##efuseID##n();                                      \
    sensorId = mHardwareInfo->get_##camera##SensorID##n();                                   \
    return true;                                                                             \
  }

BSP_CAMERA_GROUP(get_MainCameraInfo, MainCamera, )
BSP_CAMERA_GROUP(get_SubCameraInfo, SubCamera, )
BSP_CAMERA_GROUP(get_MainCameraInfo2, MainCamera, 2)
BSP_CAMERA_GROUP(get_SubCameraInfo2, SubCamera, 2)
BSP_CAMERA_GROUP(get_WideAngleCameraInfo, WideAngleCamera, )
BSP_CAMERA_GROUP(get_IRCameraInfo, IRCamera, )
BSP_CAMERA_GROUP(get_MacroCameraInfo, MacroCamera, )
BSP_CAMERA_GROUP(get_FontWideCameraInfo, FontWideCamera, )

#undef BSP_CAMERA_GROUP

bool bspFactoryComm::get_fish_back_CameraInfo(std::string& info, std::string& id) {
  info = mHardwareInfo->get_fish_back_CameraInfo();
  id = mHardwareInfo->get_fish_back_CameraID();
  return true;
}

bool bspFactoryComm::get_fish_front_CameraInfo(std::string& info, std::string& id) {
  info = mHardwareInfo->get_fish_front_CameraInfo();
  id = mHardwareInfo->get_fish_front_CameraID();
  return true;
}

std::string bspFactoryComm::get_manufactureData() {
  const std::string value = valueAfter(mHardwareInfo->get_manufactureData(), "wManufactureDate =");
  MMI_LOGE("get_manufactureData:%s\n", value.c_str());
  return value;
}

std::string bspFactoryComm::get_flash_life_a() {
  return valueAfter(mHardwareInfo->get_flash_life(), "bDeviceLifeTimeEstA =");
}

std::string bspFactoryComm::get_flash_life_b() {
  return valueAfter(mHardwareInfo->get_flash_life(), "bDeviceLifeTimeEstB =");
}
