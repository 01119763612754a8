#pragma once
// Identification answers of the production line: component names and IDs
// from the hardware-information device, the camera fuse-ID properties, the
// files and properties named in section "hardwareinfo", and the flash
// description composed from the flash CID and `cid_tab`. Every getter asks
// anew and answers "" when the item is not available.
#include <json/json.h>

#include <string>

#include "hal/halBase.h"

class hardwareInfo : public halBase {
 public:
  explicit hardwareInfo(interfaceConf* conf);
  ~hardwareInfo() override;

  // Device items, one request each.
  std::string get_LcdInfo();
  std::string get_subLcdInfo();
  std::string get_TPInfo();
  std::string get_subTPInfo();
  std::string get_BTInfo();
  std::string get_WifiInfo();
  std::string get_GPSInfo();
  std::string get_FMInfo();
  std::string get_BatteryID();
  std::string get_BoardID();
  std::string get_hall_sensor_model();
  std::string get_pressure();
  std::string get_nfc();
  std::string get_hardwareId();
  std::string get_SarInfo();
  std::string get_Sar2Info();
  std::string get_smartpa_IC();
  std::string get_bms_gauge();
  std::string get_ChargeIC();
  // Selector 2, 3 or 4 asks the charge IC's information 2, 3 or 4; any other
  // selector the charge IC itself.
  std::string get_ChargeIC_Info(int selector);

  // Cameras: information, ID, fuse ID (a property for four of them), sensor ID.
  std::string get_MainCameraInfo();
  std::string get_MainCameraID();
  std::string get_MainCameraefuseID();
  std::string get_MainCameraSensorID();
  std::string get_SubCameraInfo();
  std::string get_SubCameraID();
  std::string get_SubCameraefuseID();
  std::string get_SubCameraSensorID();
  std::string get_MainCameraInfo2();
  std::string get_MainCameraID2();
  std::string get_MainCameraefuseID2();
  std::string get_MainCameraSensorID2();
  std::string get_SubCameraInfo2();
  std::string get_SubCameraID2();
  std::string get_SubCameraefuseID2();
  std::string get_SubCameraSensorID2();
  std::string get_WideAngleCameraInfo();
  std::string get_WideAngleCameraID();
  std::string get_WideAngleCameraefuseID();
  std::string get_WideAngleCameraSensorID();
  std::string get_IRCameraInfo();
  std::string get_IRCameraID();
  std::string get_IRCameraefuseID();
  std::string get_IRCameraSensorID();
  std::string get_MacroCameraInfo();
  std::string get_MacroCameraID();
  std::string get_MacroCameraefuseID();
  std::string get_MacroCameraSensorID();
  std::string get_FontWideCameraInfo();
  std::string get_FontWideCameraID();
  std::string get_FontWideCameraefuseID();
  std::string get_FontWideCameraSensorID();
  std::string get_fish_back_CameraInfo();
  std::string get_fish_back_CameraID();
  std::string get_fish_front_CameraInfo();
  std::string get_fish_front_CameraID();

  // Configured files and properties.
  std::string get_cpuid();
  std::string get_emmcid();
  std::string get_chipid();
  std::string get_un();
  std::string get_Flash_fw();
  std::string getTP_LockDown();
  std::string get_SecDat();
  std::string get_CpuFeatureId();
  std::string get_main_board_temp();
  std::string get_flash_cid();
  std::string get_vendor_name();
  std::string get_ufsId();
  std::string get_flash_life_a();
  std::string get_flash_life_b();
  std::string get_manufactureData();
  std::string get_flash_life();
  // The "flash_name" file's first word, or "<vendor>,mem:<GB>GB" from the
  // CID and `cid_tab`.
  std::string get_FlashInfo();

  Json::Value cid_tab;  // CID substring -> display name; "" when not configured
  std::string flash_name;
  std::string fw_version_file;
  std::string cid_file;
  std::string vendor_name;
  std::string manufactureData;
  std::string serial_num_file;
  std::string emmcid_prop;
  std::string ufs_id;
  std::string chip_id;
  std::string tp_lockdown_node;
  std::string sec_dat_node;
  std::string cpu_feature_id_node;
  std::string flash_life_a;
  std::string flash_life_b;
  std::string flash_life;
  std::string un_prop;
  std::string main_board_temp;
};
