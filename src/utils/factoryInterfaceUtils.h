#pragma once
// Client of the factory-interface service, the library's way to the device
// operations from a process that does not own the hardware. One wrapper per
// service operation; a missing service logs "factoryInterface is null" under
// the wrapper's name and answers false, -1, "" or leaves its outputs alone.
// All instances share one service handle and one death recipient.
#include <stdint.h>

#include <string>
#include <vector>

#include <hidl/HidlSupport.h>
#include <interfaces/factoryInterface/1.0/IFactoryInterface.h>
#include <utils/RefBase.h>

// Empties the shared handle when the service dies, so the next call looks
// the service up again.
class factoryInterfaceDeath : public android::hardware::hidl_death_recipient {
 public:
  // HIDL delivers this on one of its own threads, so it can run while another thread is inside a
  // wrapper. `who` is a weak pointer and must be promoted before use.
  void serviceDied(uint64_t cookie,
                   const android::wp<android::hidl::base::V1_0::IBase>& who) override;
};

class factoryInterfaceUtils {
 public:
  using QEN_CALI_FLAG = ::interfaces::factoryInterface::V1_0::QEN_CALI_FLAG;

  // Looks the service up once.
  factoryInterfaceUtils();

  // Makes sure the shared handle holds the service: one lookup of "default"
  // while it is empty, no retry; links the death recipient to a new handle.
  static bool getFactoryInterfaceService();

  // Position in the service's method list after each wrapper.
  std::string getBatteryId();  // 0
  std::string getChargeIC();  // 1
  std::string getChargeIC_Info(int32_t value);  // 2
  int32_t getChargerCurrent();  // 3
  int32_t getChargerVoltage();  // 4
  int32_t get_battery_temp();  // 5
  int32_t get_battery_capacity();  // 6
  int32_t get_battery_voltage();  // 7
  std::string get_battery_status();  // 8
  std::string get_battery_health();  // 9
  int32_t get_battery_impedance();  // 10
  int32_t get_wireless_current_now();  // 12
  int32_t get_wireless_voltage_now();  // 13
  std::string get_wireless_real_type();  // 14
  int32_t get_battery_afc_flag();  // 15
  int32_t get_battery_charge_full();  // 16
  int32_t get_usb_voltage_now();  // 17
  int32_t get_battery_cycle_count();  // 18
  bool get_SN(std::string& out);  // 19
  bool set_SN(std::string& value);  // 20
  bool get_PhoneSN(std::string& out);  // 21
  bool set_PhoneSN(std::string& value);  // 22
  bool get_CustomerSN(std::string& out);  // 23
  bool set_CustomerSN(std::string& value);  // 24
  bool get_OemPhoneSn(std::string& out);  // 25
  bool set_OemPhoneSn(std::string& value);  // 26
  bool get_OemCountryCode(std::string& out);  // 27
  bool set_OemCountryCode(std::string& value);  // 28
  bool get_cid_string(std::string& out);  // 29
  bool set_cid_string(std::string& value);  // 30
  bool get_mid_string(std::string& out);  // 31
  bool set_mid_string(std::string& value);  // 32
  bool get_oem_color(std::string& out);  // 33
  bool set_oem_color(std::string& value);  // 34
  bool get_oem_sku_99h(std::string& out);  // 35
  bool set_oem_sku_99h(std::string& value);  // 36
  bool get_oem_sku_80h(std::string& out);  // 37
  bool set_oem_sku_80h(std::string& value);  // 38
  bool get_oem_sku_51h(std::string& out);  // 39
  bool set_oem_sku_51h(std::string& value);  // 40
  bool get_ram_num_string(std::string& out);  // 41
  bool set_ram_num_string(std::string& value);  // 42
  std::string get_BoardID();  // 45
  std::string get_SecDat();  // 46
  std::string get_CpuFeatureId();  // 47
  std::string get_hall_sensor_model();  // 53
  std::string get_nfc_sensor_model();  // 54
  std::string get_pressure_sensor_model();  // 55
  std::string get_cpuid();  // 56
  std::string get_emmcid();  // 57
  std::string get_chipid();  // 58
  std::string get_LcdInfo();  // 59
  std::string get_TPInfo();  // 60
  std::string get_subLcdInfo();  // 61
  std::string get_subTPInfo();  // 62
  std::string getTP_LockDown();  // 63
  std::string get_SarInfo();  // 64
  bool get_MainCameraInfo(std::string& info, std::string& id, std::string& efuseId, std::string& sensorId);  // 66
  bool get_SubCameraInfo(std::string& info, std::string& id, std::string& efuseId, std::string& sensorId);  // 67
  bool get_MainCameraInfo2(std::string& info, std::string& id, std::string& efuseId, std::string& sensorId);  // 68
  bool get_SubCameraInfo2(std::string& info, std::string& id, std::string& efuseId, std::string& sensorId);  // 69
  bool get_WideAngleCameraInfo(std::string& info, std::string& id, std::string& efuseId, std::string& sensorId);  // 70
  bool get_IRCameraInfo(std::string& info, std::string& id, std::string& efuseId, std::string& sensorId);  // 71
  bool get_MacroCameraInfo(std::string& info, std::string& id, std::string& efuseId, std::string& sensorId);  // 72
  bool get_FontWideCameraInfo(std::string& info, std::string& id, std::string& efuseId, std::string& sensorId);  // 73
  std::string get_FMInfo();  // 76
  std::string get_hardwareId();  // 80
  int32_t getSize(std::string path);  // 81
  int32_t getRomSize();  // 82
  std::string get_Flash_fw();  // 88
  std::string get_FlashInfo();  // 89
  std::string get_ufsId();  // 90
  std::string getSensorName(int32_t sensorType);  // 92
  bool ctrl_led(int32_t led, int32_t value);  // 98
  bool open_node_led(bool on, int32_t led);  // 99
  bool lcd_led(int32_t value);  // 101
  int32_t get_backlight();  // 102
  bool set_hbm(int32_t value);  // 103
  bool set_doze(int32_t value);  // 104
  bool opt_back_flashLight(bool on, bool cold);  // 107
  bool opt_backlight(int32_t type, int32_t value);  // 108
  std::string getCpuFreq();  // 116
  std::string get_cpuname();  // 117
  std::string get_pdaf_state();  // 118
  std::string get_vibrator();  // 119
  int32_t getRamSize();  // 120
  std::string getMemType();  // 121
  bool start_charge();  // 122
  bool stop_charge();  // 123
  bool setTestResultToNV(int32_t id, bool result);  // 124
  bool getTestResultFromNV(int32_t id);  // 125
  bool writeCurrentMarkBitToNV(int32_t id, bool mark);  // 126
  bool getCurrentMarkBitFormNV(int32_t id);  // 127
  bool simtrayIsOk();  // 134
  bool simtray2IsOk();  // 135
  int32_t simtrayCard();  // 136
  bool getRFCableStatus();  // 137
  int32_t flashlightCali();  // 138
  int32_t cameraCali();  // 139
  int32_t cameraVerify();  // 140
  bool ctrModem(bool on);  // 141
  bool getSimCardStatus(int32_t slot);  // 146
  bool set_qen_cali_flag(const QEN_CALI_FLAG& flag);  // 161
  bool set_wifi_address(const std::string& value);  // 162
  std::string get_wifi_address();  // 163
  bool set_bt_address(const std::string& value);  // 164
  std::string get_bt_address();  // 165
  std::string get_carrierId();  // 167
  bool set_carrierId(std::string value);  // 168
  std::string get_coupling_state();  // 169
  std::string get_hardwareVer();  // 170
  bool set_hardwareVer(std::string value);  // 171
  std::string get_un();  // 172
  std::string get_main_board_temp();  // 173
  std::string get_copr();  // 178
  bool set_copr(std::string value);  // 179
  std::string ctrl_wechat_key(int32_t value);  // 181
  int32_t get_keybox_flag();  // 182
  bool set_ntc_disable_file(std::string value);  // 186
  bool set_mtk_rtc_file(std::string value);  // 187
  std::string get_cali_date();  // 189
  bool set_cali_date(std::string value);  // 190
  int32_t get_moisture_detected_status();  // 191
  int32_t get_moisture_detected_value();  // 192
  int32_t get_moisture_detected_threshold();  // 193
  int32_t vibrator_cali();  // 198
  int32_t vibrator_cali_cal();  // 199
  int32_t vibrator_cali_receive();  // 200
  std::string getVibImpedance();  // 201
  std::string getVibCalf0();  // 202
  std::string getVibOscCal();  // 203
  std::string getVibVendor();  // 204
  int32_t vibrator_cali_receive_cal();  // 207
  std::string get_smartpa_IC();  // 209
  bool setPlSensorCalibFlag(bool flag);  // 211
  bool setPlSensorTestFlag(bool flag);  // 212
  bool setNfcTestFlag(bool flag);  // 213
  bool getPlSensorCalibFlag();  // 214
  bool getPlSensorTestFlag();  // 215
  bool getNfcTestFlag();  // 216
  bool get_smartpa_cali_data(std::vector<std::string>& out);  // 218
  std::string get_sar_sensor_id();  // 219
  bool is_usb_3_0();  // 220

  // Run-in flags: single bytes of the service's run-in vector (read at
  // position 129, written whole at 130). Offsets outside the vector, or a
  // vector shorter than mRuninFlagSize, are refused.
  int getOffsetRuninFalg(int offset);
  // A value of 300 (0x12C) is kept as 44 (0x2C) and -1 as 255, so only 0 to 255 read back
  // unchanged. As the vector is written whole, the new content depends on the bytes read before
  // it, and concurrent writers have to be kept apart.
  bool setOffsetRuninFlag(int offset, int value);  // stores the low 8 bits
  int getRuninTestResult();
  // Both codes differ from 0, so a byte still at 0 reads as neither pass nor fail.
  bool setRuninTestResult(bool pass);  // 100 pass, 101 fail
  int getRuninTestTimes();
  bool setRuninTestTimes(int times);
  int getRuninTestTime();
  bool setRuninTestTime(int time);
  // The argument is the opposite of the stored sense: true writes 0, so a byte still at 0 already
  // counts as disabled.
  bool setRuninBootStartDisable(bool disable);  // 0 disabled, 100 start at boot
  bool RuninIsStart();

  // Index into the run-in vector, as are the three offsets below. They are public and per
  // instance, so changing one moves the byte for that object alone.
  int32_t mRuninStartOffset;
  int32_t mRuninTimeOffset;
  int32_t mRuninResultOffset;
  int32_t mRuninTimesOffset;
  // Shortest vector length accepted. An offset kept below this number fits every accepted vector.
  int32_t mRuninFlagSize;
};

// One shared object for the whole program. Its constructor looks the service up during static
// initialisation, and C++ leaves the order across source files open, so other static initialisers
// must not rely on it.
extern factoryInterfaceUtils interfaceUtils;
