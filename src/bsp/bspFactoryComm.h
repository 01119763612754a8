#pragma once
// The device facade: owns one object of every hardware class, the factory
// NV store and the configuration they were built from, and offers every
// device operation of the factory tests as a member function. Most forward
// to one owned object unchanged; the few conversions are noted below.
//
// bspFactoryComm.cpp: life cycle, lights, flash, backlight, amplifier,
//   touch, system information and sensors;
// bsp_forward_nv.cpp: the factory NV store and the custom-NV product fields;
// bsp_forward_device.cpp: hardware information, battery and driver nodes;
// bsp_own.cpp, bsp_camera.cpp: the operations the facade does itself.
#include <stdint.h>

#include <string>
#include <vector>

#include <interfaces/factoryInterface/1.0/types.h>

class light;
class flashLight;
class backlight;
class hardwareInfo;
class smartpa;
class systemInfo;
class touchext;
class batteryInfo;
class drivernode;
class Sensors;
class interfaceConf;
class factoryNv;

class bspFactoryComm {
 public:
  using QEN_CALI_FLAG = ::interfaces::factoryInterface::V1_0::QEN_CALI_FLAG;
  using DDRTestResult = ::interfaces::factoryInterface::V1_0::DDRTestResult;

  // Records itself as the instance first, then loads the configuration and
  // builds the NV store and the hardware objects over it.
  bspFactoryComm();
  ~bspFactoryComm();
  bspFactoryComm(const bspFactoryComm&) = delete;
  bspFactoryComm& operator=(const bspFactoryComm&) = delete;

  // The facade last constructed, null before the first one; never creates one.
  static bspFactoryComm* getInstance();
  bool initBspComm();  // always true

  // Hardware information ("" when the item is not available).
  std::string get_Flash_fw();
  std::string get_FlashInfo();
  std::string get_ufsId();
  std::string get_LcdInfo();
  std::string get_TPInfo();
  std::string get_subLcdInfo();
  std::string get_subTPInfo();
  std::string getTP_LockDown();
  std::string get_WifiInfo();
  std::string get_BTInfo();
  std::string get_FMInfo();
  std::string get_smartpa_IC();
  std::string get_GPSInfo();
  std::string get_BatteryID();
  std::string get_ChargeIC();
  std::string get_ChargeIC_Info(int selector);
  std::string get_BoardID();
  std::string get_SecDat();
  std::string get_CpuFeatureId();
  std::string get_hall_sensor_model();
  std::string get_nfc();
  std::string get_pressure();
  std::string get_hardwareId();
  std::string get_cpuid();
  std::string get_emmcid();
  std::string get_chipid();
  std::string get_flash_cid();
  std::string get_vendor_name();

  // Battery.
  int getChargerCurrent();
  int getChargerVoltage();
  int get_wireless_current_now();
  int get_wireless_voltage_now();
  std::string get_wireless_real_type();
  int get_battery_charge_full();
  int get_usb_voltage_now();
  int get_battery_cycle_count();
  int get_battery_temp();
  int get_battery_capacity();
  int get_battery_voltage();
  std::string get_battery_status();
  std::string get_battery_health();
  int get_battery_impedance();
  int get_battery_afc_flag();

  // Sensors.
  std::string getSensorName(int type);
  std::vector<int32_t> getSensorData(int type);
  int32_t read_als_calibration_coef();
  int32_t read_als_leak_calibration_coef();
  std::string get_SarInfo();   // the first SAR sensor's name
  std::string get_Sar2Info();  // the second SAR sensor's name
  bool sensor_do_calibration(int type, std::vector<int> params);
  bool writeProxSensorData(int value);  // always false
  bool do_reset_sensor_cali(int type);  // always true

  // Lights, flash and backlight.
  bool OpenLed(int color);
  bool node_Led(bool on, int color);  // always true
  bool battery_led(bool on);
  bool keypad_led(bool on);
  bool lcd_led(int level);
  int get_backlight();
  bool opt_front_flashLight(bool on, bool unused);
  bool opt_back_flashLight(bool on, bool cold);
  bool opt_backlight(int which, int level);

  // Amplifier, touch panel, system information.
  bool smartpa_calibration();
  std::string smartpa_getImpedance();
  bool smartpa_calibration_clear();  // always true
  bool tpTest();
  int get_DCameraCalFlag();
  int get_keybox_flag();  // always -1

  // Driver nodes: memory, storage, processor, SIM tray, SAR, test nodes.
  int getRomSize();
  int getRamSize();
  int getRealRomSize();
  int getSize(std::string path);
  std::string getMemType();
  std::string getCpuFreq();
  std::string get_cpuname();
  std::string get_pdaf_state();
  std::string get_vibrator();
  std::string getVendorName();
  bool simtrayIsOk();
  int simtrayCard();
  bool simtray2IsOk();
  bool getRFCableStatus();
  int getPogoPingStatus();
  int flashlightCali();
  int cameraCali();
  int cameraVerify();
  bool ctlRTC(bool on);
  void getSarStatus(int* wifi, int* tel);
  bool set_Prox_NearOrFar(bool near);
  // Write the node object's address files; the getters below read the
  // custom-NV product record instead.
  bool set_wifi_address(const std::string& addr);
  bool set_bt_address(const std::string& addr);
  std::string get_Sar_Cali();
  std::string get_Sar_Firmware();
  std::string get_Sar_Data();
  bool start_charge();
  bool stop_charge();
  bool set_hbm(int level);
  bool set_doze(int level);
  bool write_read_sdcard(const std::string& dir);
  std::string get_Iris_Camera();
  std::string get_Iris_InfraredLed();
  std::string get_Iris_register();
  std::string get_Iris_recognition();
  std::string get_typec_status();
  std::string get_sar_rf_values();
  std::string get_sar_ch0_values();
  bool sar_Enable(bool enable);

  // Factory NV store.
  bool get_SN(std::string& out);
  bool set_SN(std::string& sn);
  bool get_PhoneSN(std::string& out);
  bool set_PhoneSN(std::string& sn);
  std::string get_EFS();
  std::string get_FactoryTestMode();
  bool setTestResultToNV(int id, bool pass);
  bool getTestResultFromNV(int id);
  bool writeCurrentMarkBitToNV(int mode, bool set);
  bool getCurrentMarkBitFormNV(int mode);
  std::vector<unsigned char> getRunInFlag();
  std::vector<unsigned char> getIMEIFlag();
  bool setRunInFlag(std::vector<unsigned char>& data);
  std::vector<unsigned char> getCustorNv();
  bool setCustorNv(int off, std::vector<unsigned char>& data);
  bool saveCalibrationValueToNv(int type, std::vector<unsigned char> data);
  bool setPlSensorCalibFlag(bool set);
  bool setPlSensorTestFlag(bool set);
  bool setNfcTestFlag(bool set);
  bool getPlSensorCalibFlag();
  bool getPlSensorTestFlag();
  bool getNfcTestFlag();
  bool set_fac_flag_for_custor_reserved(int index, unsigned char value, int arg);
  bool get_fac_flag_for_custor_reserved(int mode);
  bool get_qen_cali_flag(QEN_CALI_FLAG& out);
  bool set_qen_cali_flag(const QEN_CALI_FLAG& in);
  DDRTestResult getDDRTestClass();             // all zero
  bool setDDRTestClass(const DDRTestResult&);  // stores nothing, false

  // Custom-NV product fields: a getter leaves the field's whole text in
  // `out` ("" when the record cannot be read) and is always true.
  bool get_CustomerSN(std::string& out);
  bool set_CustomerSN(std::string& value);
  bool get_OemPhoneSn(std::string& out);
  bool set_OemPhoneSn(std::string& value);
  bool get_OemCountryCode(std::string& out);
  bool set_OemCountryCode(std::string& value);
  bool get_cid_string(std::string& out);
  bool set_cid_string(std::string& value);
  bool get_mid_string(std::string& out);
  bool set_mid_string(std::string& value);
  bool get_oem_color(std::string& out);
  bool set_oem_color(std::string& value);
  bool get_oem_sku_99h(std::string& out);
  bool set_oem_sku_99h(std::string& value);
  bool get_oem_sku_80h(std::string& out);
  bool set_oem_sku_80h(std::string& value);
  bool get_oem_sku_51h(std::string& out);
  bool set_oem_sku_51h(std::string& value);
  bool get_ram_num_string(std::string& out);
  bool set_ram_num_string(std::string& value);
  std::string get_wifi_address();
  std::string get_bt_address();

  // The facade's own operations.
  std::string getFactoryHWVersion();  // "3.0"
  // Camera groups: info, id, fuse ID, sensor ID of one camera; a failed
  // query leaves "" and the group is still true.
  bool get_MainCameraInfo(std::string& info, std::string& id, std::string& fuseId,
                          std::string& sensorId);
  bool get_SubCameraInfo(std::string& info, std::string& id, std::string& fuseId,
                         std::string& sensorId);
  bool get_MainCameraInfo2(std::string& info, std::string& id, std::string& fuseId,
                           std::string& sensorId);
  bool get_SubCameraInfo2(std::string& info, std::string& id, std::string& fuseId,
                          std::string& sensorId);
  bool get_WideAngleCameraInfo(std::string& info, std::string& id, std::string& fuseId,
                               std::string& sensorId);
  bool get_IRCameraInfo(std::string& info, std::string& id, std::string& fuseId,
                        std::string& sensorId);
  bool get_MacroCameraInfo(std::string& info, std::string& id, std::string& fuseId,
                           std::string& sensorId);
  bool get_FontWideCameraInfo(std::string& info, std::string& id, std::string& fuseId,
                              std::string& sensorId);
  bool get_fish_back_CameraInfo(std::string& info, std::string& id);
  bool get_fish_front_CameraInfo(std::string& info, std::string& id);
  // Values of the flash health texts: what follows the key on its line.
  std::string get_manufactureData();
  std::string get_flash_life_a();
  std::string get_flash_life_b();
  bool ctrModem(bool open);
  bool getSimCardStatus(int slot);  // slot 0 or 1
  bool setFactoryProp(const std::string& key, const std::string& value);
  std::string getFactoryProp(const std::string& key, const std::string& def);
  // Runs `command` as given: callers quote what came from outside.
  std::string run_sh_cmd(std::string command);
  std::string get_string_content_from_file(std::string path);
  bool save_string_content_to_file(std::string path, std::string content);
  // The configured payment-key command with `n` appended; its output.
  std::string ctrl_wechat_key(int n);
  // Tone analysis of the samples from `offset`: appends the fundamental and
  // its two harmonics and their powers to the vectors. Always true.
  bool appFFT256(int rate, std::vector<int>& samples, int offset, std::vector<int>& frequencies,
                 std::vector<int>& powers);

  // Owned, never null while the facade exists; each hardware object and the
  // store point at mConf.
  light* mLight;
  flashLight* mFlashLight;
  backlight* mBacklight;
  hardwareInfo* mHardwareInfo;
  smartpa* mSmartpa;
  systemInfo* mSystemInfo;
  touchext* mTouchext;
  batteryInfo* mBatteryInfo;
  drivernode* mDrivernode;
  Sensors* mSensors;
  interfaceConf* mConf;
  factoryNv* mFactoryNv;
};
