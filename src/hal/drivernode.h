#pragma once
// The many small kernel nodes and factory files the production line reads
// and writes one value at a time, their paths from section "driver_node".
// drivernode.cpp: construction and the one-value accessors;
// drivernode_probes.cpp: memory, storage and processor probes (fixed paths);
// drivernode_ops.cpp: charging, SAR, vibrator, SD card and address files;
// drivernode_records.cpp: the e-label upload and the omitted-item record.
#include <string>

#include "hal/halBase.h"

class drivernode : public halBase {
 public:
  explicit drivernode(interfaceConf* conf);
  ~drivernode() override;

  // Texts of one node; "" when not configured or unreadable.
  std::string get_pdaf_state();
  std::string get_Iris_Camera();
  std::string get_Iris_InfraredLed();
  std::string get_Iris_register();
  std::string get_Iris_recognition();
  std::string get_typec_status();
  std::string get_Sar_Firmware();
  std::string get_Sar_Data();
  std::string get_sar_rf_values();
  std::string get_sar_ch0_values();
  std::string get_sar_sensor_id();
  std::string get_VibImpedance();
  std::string get_VibCalf0();
  std::string get_VibVendor();
  std::string get_prod_sn();
  std::string get_pba_sn();
  std::string get_sku_code();
  std::string get_mps_code();
  std::string get_assemble();
  std::string get_hw_ver();
  std::string get_copr();
  std::string get_cali_date();

  // Decimal readings; -1 (simtrayCard, getPogoPingStatus: 0) when the node
  // is missing, empty or holds no number of the int range.
  int flashlightCali();
  int cameraVerify();
  int get_moisture_detected_status();
  int get_moisture_detected_value();
  int get_moisture_detected_threshold();
  int do_vibrator_cali();
  int do_vibrator_cali_cal();
  int do_vibrator_cali_receive();
  int do_vibrator_cali_receive_cal();
  int simtrayCard();
  int getPogoPingStatus();

  bool simtrayIsOk();
  bool simtray2IsOk();
  bool get_BatAuth();
  bool is_usb_3_0();
  // True when no country code is stored.
  bool get_countryiso_code();

  // Writers: true when at least one byte was written.
  bool set_drm_hbm(int level);
  bool set_doze_brightness(int level);
  bool set_Prox_NearOrFar(bool near);
  bool ctlRTC(bool on);
  bool ctr_RudarUro(std::string cmd);  // "open", "send" or "close"
  bool set_ntc_disable_file(std::string text);
  bool set_mtk_rtc_file(std::string text);
  bool set_prod_sn(std::string text);
  bool set_pba_sn(std::string text);
  bool set_sku_code(std::string text);
  bool set_mps_code(std::string text);
  bool set_assemble(std::string text);
  bool set_hw_ver(std::string text);
  bool set_copr(std::string text);
  bool set_cali_date(std::string text);
  bool set_clean_countryiso_code();

  // Property-backed.
  int cameraCali();  // 1 calibrated, 0 failed, -1 otherwise
  bool set_pressure_Data(std::string value);
  bool getRFCableStatus();  // false when a cable piece reads 1

  // Memory, storage and processor.
  int getRamSize();      // nominal GB, -1 when no size fits
  int getRomSize();      // nominal GB, -1 when no size fits
  int getRealRomSize();  // 512-byte sectors, 0 when unreadable
  int _getRealROMSize();
  std::string get_MemType();   // "UFS" or "EMMC"
  std::string getcpuFreq();    // "" on failure
  std::string get_cpuname();   // "" or "erro" on failure
  std::string getVendorName(); // "err" when the CID cannot be opened
  int getSize(const char* path);  // free KiB of the path's file system, 0 on failure

  // Test operations.
  bool startCharg();
  bool stopCharg();
  void getSarStatus(int* wifi, int* tel);
  bool sar_Enable(bool enable);
  std::string get_Sar_Cali();
  std::string get_VibOscCal();
  std::string get_vibrator();  // "err" when the node cannot be opened
  bool write_read_sdcard(const std::string& dir);
  bool set_wifi_address(const std::string& addr);
  bool set_bt_address(const std::string& addr);
  std::string get_wifi_address();
  std::string get_bt_address();

  // E-label upload steps ("start", hexadecimal chunks, "md5=<digest>") and
  // the 500-item omitted-item record.
  bool set_elable(std::string text);
  bool init_omitData();
  bool set_omitData(std::string data, int index);  // index -1: the whole record
  std::string get_omitData(int index);             // index 0 or below: all items

  // Paths and texts of the section, in its key order; the factory files carry
  // their "/efs/" ("/mnt/vendor/efs/" for wifi_file) prefix.
  std::string sim_tray;
  std::string sim_tray2;
  std::string rf_cable_status;
  std::string rtc_node;
  std::string sar_wifi_status;
  std::string sar_tel_status;
  std::string flash_light_cali;
  std::string camera_cali;
  std::string camera_verify;
  std::string sar_enable_node;
  std::string sar_enable_value;
  std::string iris_camera_node;
  std::string iris_infrared_led_node;
  std::string iris_register_node;
  std::string iris_recognition_node;
  std::string typec_status;
  std::string wifi_file;
  std::string bt_file;
  std::string prod_sn_file;
  std::string pba_sn_file;
  std::string rudaruro_node;
  std::string sku_file;
  std::string mps_file;
  std::string assemble_file;
  std::string countryiso_code_file;
  std::string hw_file;
  std::string copr_file;
  std::string sar_caliresult;
  std::string cali_file;
  std::string sar_firmware;
  std::string sar_data;
  std::string pogoping_file;
  std::string prox_near_or_far_node;
  std::string moisture_detected_status;
  std::string moisture_detected_value;
  std::string moisture_detected_threshold;
  std::string sar_rf_values;
  std::string sar_ch0_values;
  std::string omitData;
  std::string pdaf_state;
  std::string sar_id;
  std::string ntc_disable_file;
  std::string mtk_rtc_file;
  std::string vibrator_cali;
  std::string vibrator_cali_cal;
  std::string vibrator_cali_receive;
  std::string vibrator_cali_receive_cal;
  std::string vibrator_resistance_qz;
  std::string vibrator_cali_qz;
  std::string vibrator_osc_cali_qz;
  std::string vibrator_ic_vendor_qz;
  std::string batt_verify_chip;
  std::string batt_verify_authen;
  std::string elabel_path;
  std::string elabel_file_name;
  std::string usb_3_0;
  std::string start_charge;
  std::string stop_charge;
  std::string lcd_hbm;
  std::string doze_brightness;
};
