// The named factory data of factoryNv: test results, mark bits, sensor and
// NFC flags, byte data, calibration values, numbers and texts. Every read and
// write goes through the store's virtual item accessors, so a derived store
// that replaces them changes these too.
#include <stddef.h>

#include "factorynv/factoryNv.h"
#include "utils/mmi_log.h"

namespace {

constexpr unsigned char kFlagSet = 'd';  // set, passed or calibrated; 0 clear

// Android sensor type to its calibration item.
struct CaliItem {
  int sensorType;
  nvItem* factoryNv::*item;
};
constexpr CaliItem kCaliItems[] = {
    {1, &factoryNv::flag_Acc_calibration},
    {4, &factoryNv::flag_Gyro_calibration},
    {5, &factoryNv::flag_optical_calibration},
    {8, &factoryNv::flag_proximity_calibration},
};

// Mark mode to its mark byte.
struct MarkItem {
  int mode;
  nvItem* factoryNv::*item;
};
constexpr MarkItem kMarkItems[] = {
    {1, &factoryNv::flag_mmi_current_bit},
    {3, &factoryNv::flag_pcba_current_bit},
};

}  // namespace

bool factoryNv::writeFlag(nvItem* item, bool set) {
  unsigned char flag = set ? kFlagSet : 0;
  return saveValueToNvItem(item, 0, &flag, 1);
}

bool factoryNv::readFlag(nvItem* item) {
  unsigned char flag = 0;
  getValueFromNvItem(item, &flag, 1);
  return flag == kFlagSet;
}

bool factoryNv::readSizedFlag(nvItem* item) {
  std::vector<unsigned char> bytes;
  if (!getValueFromNvItem(item, bytes) || bytes.empty()) return false;
  return bytes[0] == kFlagSet;
}

// Little-endian 32-bit number in the first four bytes; bytes the read did
// not deliver count as zero.
uint32_t factoryNv::readU32(nvItem* item) {
  std::vector<unsigned char> bytes;
  getValueFromNvItem(item, bytes);
  uint32_t value = 0;
  for (size_t i = 0; i < 4 && i < bytes.size(); ++i) value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return value;
}

bool factoryNv::setTestResultToNV(int mode, bool pass) {
  nvItem* item = getNvOffset(mode);
  if (item == nullptr) return false;
  return writeFlag(item, pass);
}

bool factoryNv::getTestResultFromNV(int mode) {
  nvItem* item = getNvOffset(mode);
  if (item == nullptr) return false;
  return readFlag(item);
}

bool factoryNv::writeCurrentMarkBitToNV(int mode, bool set) {
  MMI_LOGI("writeCurrentMarkBitToNV");
  for (const MarkItem& m : kMarkItems) {
    if (m.mode == mode) return writeFlag(this->*m.item, set);
  }
  MMI_LOGE("writeCurrentMarkBitToNV error,unknown mode:%d", mode);
  return false;
}

bool factoryNv::getCurrentMarkBitFormNV(int mode) {
  for (const MarkItem& m : kMarkItems) {
    if (m.mode == mode) return readFlag(this->*m.item);
  }
  MMI_LOGE("getCurrentMarkBitFormNV error,unknown mode:%d", mode);
  return false;
}

bool factoryNv::setPlSensorCalibFlag(bool set) { return writeFlag(tq_plsensor_calibflag, set); }
bool factoryNv::getPlSensorCalibFlag() { return readSizedFlag(tq_plsensor_calibflag); }
bool factoryNv::setPlSensorTestFlag(bool set) { return writeFlag(tq_plsensor_testflag, set); }
bool factoryNv::getPlSensorTestFlag() { return readSizedFlag(tq_plsensor_testflag); }
bool factoryNv::setNfcTestFlag(bool set) { return writeFlag(tq_nfc_testflag, set); }
bool factoryNv::getNfcTestFlag() { return readSizedFlag(tq_nfc_testflag); }

bool factoryNv::setRunInFlag(std::vector<unsigned char>& data) {
  return saveValueToNvItem(flag_runin, data);
}

std::vector<unsigned char> factoryNv::getRunInFlag() {
  std::vector<unsigned char> bytes;
  getValueFromNvItem(flag_runin, bytes);
  return bytes;
}

std::vector<unsigned char> factoryNv::getIMEIFlag() {
  std::vector<unsigned char> bytes;
  getValueFromNvItem(flag_imei, bytes);
  return bytes;
}

std::vector<unsigned char> factoryNv::getCustorNv() {
  std::vector<unsigned char> bytes;
  getValueFromNvItem(flag_custornv, bytes);
  return bytes;
}

bool factoryNv::setCustorNv(int off, std::vector<unsigned char>& data) {
  nvItem* item = flag_custornv;
  if (item == nullptr) return saveValueToNvItem(item, off, data);
  if (item->size == -1) {
    MMI_LOGE("json config error,please config size..");
    return false;
  }
  // The customer bytes are the datum only: a range past it would land in a
  // neighbour's bytes of the same NV item.
  const long long end = static_cast<long long>(off) + static_cast<long long>(data.size());
  if (off < 0 || end > item->size) {
    MMI_LOGE("custor nv range %d..%lld outside size %d", off, end, item->size);
    return false;
  }
  return saveValueToNvItem(item, off, data);
}

bool factoryNv::getCountry_code(std::vector<unsigned char>& out) {
  return getValueFromNvItem(country_code, out);
}

bool factoryNv::saveCalibrationValueToNv(int type, const std::vector<unsigned char>& data) {
  for (const CaliItem& c : kCaliItems) {
    if (c.sensorType == type) return saveValueToNvItem(this->*c.item, data);
  }
  MMI_LOGE("not find type = %d", type);
  return false;
}

std::string factoryNv::get_cali_date() { return std::to_string(readU32(cali_date)); }

uint32_t factoryNv::get_tq_sim_flag() { return readU32(tq_sim_flag); }

std::string factoryNv::get_carrierId() { return getValueFromNvItem(carrierId); }

bool factoryNv::set_carrierId(std::string text) { return saveValueToNvItem(carrierId, text); }

std::string factoryNv::get_hardwareVer() { return getValueFromNvItem(hardwareVer); }

bool factoryNv::set_hardwareVer(std::string text) { return saveValueToNvItem(hardwareVer, text); }

std::string factoryNv::get_coupling_state() { return getValueFromNvItem(coupling_state); }
