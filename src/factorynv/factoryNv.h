#pragma once
// The factory NV store: every factory datum named in the configuration
// section "factorynv" (an NV item number, a byte offset, a length, a test
// mode and a storage kind), read and written through an NV back-end. One
// instance belongs to the device facade.
#include <stdint.h>

#include <string>
#include <vector>

#include "baseFactoryNv.h"
#include "hal/halBase.h"

enum nvItemType : uint32_t {
  TYPE_NV = 0,
  TYPE_OEM = 1,
  TYPE_PERSIST = 2,
};

// One configured datum; -1 marks a number the configuration did not give.
struct nvItem {
  uint32_t type = TYPE_NV;
  int32_t base = -1;
  int32_t offset = -1;
  int32_t mode = -1;
  int32_t size = -1;
  baseFactoryNv* nv_opt = nullptr;  // not owned; null for the kinds nothing serves
};

// Logs the item's storage kind at level 3.
void print_nv_impl(nvItem* item);

// Exported empty text kept for the library's users.
extern std::string RunInFlag;

class factoryNv : public halBase {
 public:
  using DDRTestResult = baseFactoryNv::DDRTestResult;
  using QEN_CALI_FLAG = baseFactoryNv::QEN_CALI_FLAG;

  explicit factoryNv(interfaceConf* conf);
  ~factoryNv() override;
  // Owns its items.
  factoryNv(const factoryNv&) = delete;
  factoryNv& operator=(const factoryNv&) = delete;

  virtual std::string get_ModemInfo();
  virtual std::string get_MEID();
  virtual std::string get_IMEI();
  virtual std::string get_IMEI2();
  virtual bool get_SN(std::string& out);
  virtual bool set_SN(std::string& sn);
  virtual bool get_PhoneSN(std::string& out);
  virtual bool set_PhoneSN(std::string& sn);
  virtual DDRTestResult getDDRTestClass();
  virtual bool setDDRTestClass(const DDRTestResult& in);
  virtual std::string get_EFS();
  virtual std::string get_FactoryTestMode();
  virtual bool saveValueToNvItem(nvItem* item, int off, unsigned char* data, int len);
  virtual bool set_fac_flag_for_custor_reserved(int index, unsigned char value, int arg);
  virtual bool get_fac_flag_custor_reserved(int index, unsigned char value, int len);
  virtual bool getValueFromNvItem(nvItem* item, unsigned char* out, int len);
  virtual bool getValueFromFacFlag(int index, unsigned char* out, int len);
  virtual bool get_qen_cali_flag(QEN_CALI_FLAG& out);
  virtual bool set_qen_cali_flag(const QEN_CALI_FLAG& in);

  // Generic accessors over the virtual read and write above.
  bool getValueFromNvItem(nvItem* item, std::vector<unsigned char>& out, int size);
  bool getValueFromNvItem(nvItem* item, std::vector<unsigned char>& out);
  std::string getValueFromNvItem(nvItem* item);
  bool saveValueToNvItem(nvItem* item, int off, std::vector<unsigned char> data);
  bool saveValueToNvItem(nvItem* item, std::vector<unsigned char> data);
  bool saveValueToNvItem(nvItem* item, std::string& text);
  bool getValueFromFacFlag(int index, std::vector<unsigned char>& out, int len);
  // The "mode_nv" item of a test mode; the first one wins.
  nvItem* getNvOffset(int mode);

  // Test results, mark bits, flags ('d' set, 0 clear).
  bool setTestResultToNV(int mode, bool pass);
  bool getTestResultFromNV(int mode);
  bool writeCurrentMarkBitToNV(int mode, bool set);
  bool getCurrentMarkBitFormNV(int mode);
  bool setPlSensorCalibFlag(bool set);
  bool getPlSensorCalibFlag();
  bool setPlSensorTestFlag(bool set);
  bool getPlSensorTestFlag();
  bool setNfcTestFlag(bool set);
  bool getNfcTestFlag();

  // Byte data, calibration values, numbers and texts.
  bool setRunInFlag(std::vector<unsigned char>& data);
  std::vector<unsigned char> getRunInFlag();
  std::vector<unsigned char> getIMEIFlag();
  std::vector<unsigned char> getCustorNv();
  bool setCustorNv(int off, std::vector<unsigned char>& data);
  bool getCountry_code(std::vector<unsigned char>& out);
  // Android sensor type: 1 accelerometer, 4 gyroscope, 5 light, 8 proximity.
  bool saveCalibrationValueToNv(int type, const std::vector<unsigned char>& data);
  std::string get_cali_date();
  uint32_t get_tq_sim_flag();
  std::string get_carrierId();
  bool set_carrierId(std::string text);
  std::string get_hardwareVer();
  bool set_hardwareVer(std::string text);
  std::string get_coupling_state();

  // One item per key of the section, null when the key is absent or not an
  // object.
  nvItem* flag_runin = nullptr;
  nvItem* flag_imei = nullptr;
  nvItem* flag_mmi_current_bit = nullptr;
  nvItem* flag_pcba_current_bit = nullptr;
  nvItem* flag_optical_calibration = nullptr;
  nvItem* flag_proximity_calibration = nullptr;
  nvItem* flag_GyroAcc_calibration = nullptr;
  nvItem* flag_custornv = nullptr;
  nvItem* country_code = nullptr;
  nvItem* carrierId = nullptr;
  nvItem* hardwareVer = nullptr;
  nvItem* cali_date = nullptr;
  nvItem* flag_Gyro_calibration = nullptr;
  nvItem* flag_Acc_calibration = nullptr;
  nvItem* tq_sim_flag = nullptr;
  nvItem* coupling_state = nullptr;
  nvItem* tq_plsensor_calibflag = nullptr;
  nvItem* tq_plsensor_testflag = nullptr;
  nvItem* tq_nfc_testflag = nullptr;
  std::vector<nvItem*> nv_modes;  // test-mode items in "mode_nv" order
  // Chosen by "sn_type", "phone_sn_type" and "qen_cali_type"; not owned.
  baseFactoryNv* sn_nv_opt = nullptr;
  baseFactoryNv* phone_sn_nv_opt = nullptr;
  baseFactoryNv* cali_nv_opt = nullptr;

 private:
  nvItem* __nvItemJsonConf(std::string key);
  void __initNvItemObj(nvItem* item, Json::Value obj, std::string name);
  void mode_nv_config();
  baseFactoryNv* get_nv_type(std::string kind);
  bool writeFlag(nvItem* item, bool set);
  bool readFlag(nvItem* item);
  bool readSizedFlag(nvItem* item);
  uint32_t readU32(nvItem* item);
};
